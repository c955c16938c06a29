/*
 * Shows a signed value on the gate at start and applies it when the player's head enters: 1 or
 * more grows the snake one segment at a time, anything else puts an invisible obstacle at a
 * segment counted from the tail. Label, material and effect all come from the same value, so it
 * must be set before Start. A pass that takes effect ends by destroying the gate's parent object.
 */
#include "game/level/GateObstacle.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Format.hpp"
#include "engine/core/Resources.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/TextLabel3D.hpp"
#include "game/shared/GameSounds.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/Names.hpp"
#include "game/snake/SnakeController.hpp"

namespace game {

const engine::AutoRegistration GateObstacle::registration{
    [](engine::ComponentRegistry& r) { r.Register<GateObstacle>("GateObstacle").Listed(); }};

void GateObstacle::Fields(engine::FieldVisitor& v) {
    v.Visit("valueText", valueText);
    v.Visit("value", value);
    v.Visit("gateMesh", gateMesh);
    v.Visit("gateMesh2", gateMesh2);
    v.Visit("gateGoodMat", gateGoodMat);
    v.Visit("gateBadMat", gateBadMat);
}

void GateObstacle::Start() {
    // FormatInt brings the minus sign itself, so only a positive value gets one added: 3 reads
    // "+3", -3 reads "-3" and 0 reads "0".
    if (valueText) valueText->text = std::string(value > 0 ? "+" : "").append(engine::FormatInt(value));
    const engine::MaterialRef& m = value < 0 ? gateBadMat : gateGoodMat;
    if (gateMesh2) gateMesh2->SetSharedMaterial(m);
    if (gateMesh) gateMesh->SetSharedMaterial(m);
}

void GateObstacle::OnTriggerEnter(engine::Collider& other) {
    SnakeController* player = links::Player;
    if (!names::IsPlayerHead(other.Object()) || !player) return;
    engine::Engine& e = GetEngine();
    if (value >= 1) {
        for (int i = 0; i < value; ++i) player->Grow();
    } else {
        // A cut names a segment from the tail; a value that names none leaves the gate as it is.
        auto at = player->GetPositionOfSegmentFromBehind(-value);
        if (!at) return;
        engine::SceneObject& cut =
            e.Instantiate(e.GetResources().Load(names::kInvisibleObstacle), *at, engine::IdentityQuat());
        // The obstacle is not part of the group destroyed below, so it needs a removal of its own.
        e.Destroy(cut, 2.0f);
    }
    GetAudio().Play(value >= 1 ? sounds::kGoodGate : sounds::kBadGate);
    e.Instantiate(e.GetResources().Load(names::kHitParticle), other.ClosestPoint(GetTransform().Position()),
                  engine::IdentityQuat());
    // The other gates of the group go too, so one pass cannot take two of them; a gate without a
    // parent destroys just itself.
    engine::Transform* group = GetTransform().Parent();
    e.Destroy(group ? group->Object() : Object());
}

} // namespace game
