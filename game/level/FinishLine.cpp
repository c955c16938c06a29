#include "game/level/FinishLine.hpp"

#include <optional>

#include "engine/anim/Animation.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Format.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/ui/TextLabel3D.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/Names.hpp"
#include "game/snake/SnakeController.hpp"

namespace game {

const engine::AutoRegistration FinishLine::registration{
    [](engine::ComponentRegistry& r) { r.Register<FinishLine>("FinishLine"); }};

void FinishLine::Fields(engine::FieldVisitor& v) {
    v.Visit("textAnim", textAnim);
    v.Visit("holes", holes);
    v.Visit("tempHoldeIndex", tempHoldeIndex);
}

void FinishLine::Start() {
    engine::Transform* piece = GetTransform().Parent();
    if (!piece) return;
    if (auto* label = piece->Object().GetComponentInChildren<engine::TextLabel3D>())
        textAnim = label->GetComponent<engine::Animation>();
    std::string group = std::string(names::kHoles) + engine::FormatInt(piece->SiblingIndex() + 1);
    holes = piece->Find(group);
    if (holes) holes->Object().SetActive(true);
}

void FinishLine::OnTriggerEnter(engine::Collider& other) {
    if (!names::IsPlayerHead(other.Object())) return;
    if (textAnim && !textAnim->IsPlaying()) textAnim->Play();
    if (!holes || !links::Player) return;
    const int count = static_cast<int>(holes->ChildCount());
    if (tempHoldeIndex >= count) {
        // A full piece lets the snake run on to the next one. The last piece takes every part
        // that is left: a snake longer than all the holes would otherwise run past the end and
        // the level would never finish.
        if (count == 0 || !IsLastPiece()) return;
        tempHoldeIndex = 0;
        if (shotsLeftOnceFull == 0) shotsLeftOnceFull = kShotsOnceFull;
    }
    int parts = 1;
    if (shotsLeftOnceFull > 0) {
        // A snake of thousands of parts would otherwise take minutes here, a part every seven frames.
        const int left = static_cast<int>(links::Player->segments.size()) + 1;
        parts = (left + shotsLeftOnceFull - 1) / shotsLeftOnceFull;
        if (shotsLeftOnceFull > 1) --shotsLeftOnceFull;
    }
    Shoot(parts);
}

void FinishLine::Shoot(int parts) {
    SnakeController& player = *links::Player;
    const int count = static_cast<int>(holes->ChildCount());
    const engine::Vec3 line = player.head->GetTransform().Position();
    const std::optional<engine::Vec3> firstSegment =
        player.segments.empty() ? std::nullopt
                                : std::optional(player.segments.front()->GetTransform().Position());
    for (int k = 0; k < parts; ++k) {
        if (tempHoldeIndex >= count) tempHoldeIndex = 0;
        // Each part of a volley leaves from the line, where the first met it, not from far down the chain.
        if (k > 0) player.head->GetTransform().SetPosition(line);
        const bool lastPart = player.segments.empty();
        engine::Transform* hole = holes->Child(static_cast<size_t>(tempHoldeIndex));
        const bool last = tempHoldeIndex + 1 >= count;
        ++tempHoldeIndex;
        player.ShootHead(hole, last);
        if (lastPart) return;
    }
    // The chain closes up behind the volley: the next shot comes at the pace of a single one.
    if (parts > 1 && firstSegment) player.head->GetTransform().SetPosition(*firstSegment);
}

int FinishLine::MultiplierOfHole(const engine::Transform& hole) {
    if (const engine::Transform* group = hole.Parent())
        if (const engine::Transform* piece = group->Parent())
            if (auto* label = piece->Object().GetComponentInChildren<engine::TextLabel3D>())
                return MultiplierOfLabel(label->text);
    return 1;
}

int FinishLine::MultiplierOfLabel(const std::string& label) {
    // Labels are "X" and one or two digits; anything else counts as 1.
    if (label.size() != 2 && label.size() != 3) return 1;
    int m = 0;
    for (size_t i = 1; i < label.size(); ++i) {
        if (label[i] < '0' || label[i] > '9') return 1;
        m = m * 10 + (label[i] - '0');
    }
    return m;
}

bool FinishLine::IsLastPiece() const {
    const engine::Transform* piece = GetTransform().Parent();
    const engine::Transform* spawner = piece ? piece->Parent() : nullptr;
    return !spawner || static_cast<size_t>(piece->SiblingIndex()) + 1 >= spawner->ChildCount();
}

} // namespace game
