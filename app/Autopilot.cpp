#include "app/Autopilot.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "app/Session.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectLayout.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/Names.hpp"
#include "game/level/FinishArea.hpp"
#include "game/level/GateObstacle.hpp"
#include "game/level/PlusBodyPart.hpp"
#include "game/progress/MoneyManager.hpp"
#include "game/progress/UpgradablesManager.hpp"
#include "game/snake/SnakeController.hpp"
#include "sdk/desktop/DesktopServices.hpp"

namespace app {

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kLookAhead = 11.0f; // units ahead the autopilot reads the track
constexpr float kHalfWidth = 0.6f;  // of the head, with a little margin
constexpr float kHeadLength = 0.7f; // from the head's centre to its tail end
constexpr float kMaxDrag = 3.0f;    // "Mouse X" a hand gives in one frame
constexpr float kDodge = 2.0f;      // units before a hazard by which the head must be out of its lane

bool Visible(const engine::Component& c) {
    return !c.IsDestroyed() && c.Object().ActiveInHierarchy();
}

int ParseInt(const std::string& s, int fallback) {
    int v = fallback;
    const char* b = s.data();
    while (b < s.data() + s.size() && (*b < '0' || *b > '9') && *b != '-') ++b;
    std::from_chars(b, s.data() + s.size(), v);
    return v;
}

// Extent in x of an object's collider, in world units.
std::pair<float, float> XExtent(const engine::SceneObject& o) {
    const engine::Transform& t = o.GetTransform();
    float half = 0.5f * std::abs(t.LossyScale().x);
    if (auto* box = o.GetComponent<engine::BoxCollider>())
        half = 0.5f * box->size.x * std::abs(t.LossyScale().x);
    else if (auto* s = o.GetComponent<engine::SphereCollider>())
        half = s->radius * std::abs(t.LossyScale().x);
    float x = t.Position().x;
    return {x - half, x + half};
}

} // namespace

Autopilot::Autopilot(Session& session, float dt, engine::Screen screen)
    : session_(session), overlay_(session.StandIns()), dt_(dt), screen_(screen) {}

FrameSample Autopilot::Press(Vec2 point) {
    FrameSample s;
    s.dt = dt_;
    s.screen = screen_;
    s.input.pointerHeld = true;
    s.input.pointer = point;
    releaseNext_ = true;
    steering_ = false;
    return s;
}

std::optional<Vec2> Autopilot::OverlayControl() {
    sdk::DesktopServices& services = session_.StandIns();
    std::string wanted;
    if (services.GetDesktopConsent().DialogOpen()) {
        wanted = "Accept";
    } else if (auto fs = services.GetDesktopAds().FullScreen()) {
        ++fullScreenFrames_;
        // A rewarded ad is watched to the end; others are closed after a look.
        if (fs->format == sdk::AdFormat::Rewarded ? (!fs->rewardGranted && fs->framesLeft > 0)
                                                  : fullScreenFrames_ < 40)
            return std::nullopt;
        wanted = "X";
    } else {
        fullScreenFrames_ = 0;
        return std::nullopt;
    }
    for (const auto& el : overlay_.Layout(screen_))
        if (el.text == wanted) return el.rect.Center();
    return std::nullopt;
}

engine::Button* Autopilot::ScreenButton() {
    engine::Engine& e = session_.GetEngine();
    engine::Button* multiplier = nullptr;
    engine::Button* proceed = nullptr;
    engine::Button* upgrade = nullptr;
    int upgradePrice = INT32_MAX;
    for (engine::Button* b : e.FindObjectsOfType<engine::Button>()) {
        if (!Visible(*b) || !b->interactable) continue;
        const std::string& op = b->operation;
        if (op == "ClickedMultiplier")
            multiplier = b;
        else if (op == "ClickedContinue" || op == "ClickedRetry")
            proceed = b;
        else if (op == "TryToUpgrade") {
            auto* ups = game::UpgradablesManager::Instance;
            auto* money = game::MoneyManager::Instance;
            const auto index = static_cast<size_t>(b->argument);
            if (!ups || !money || index >= ups->priceTexts.size() || !ups->priceTexts[index]) continue;
            // The cheaper of the two it can afford, so both upgrades keep coming.
            const int price = ParseInt(ups->priceTexts[index]->text, INT32_MAX);
            if (price <= money->tempMoney && price < upgradePrice) {
                upgrade = b;
                upgradePrice = price;
            }
        }
    }
    // Every other level the rewarded multiplier, once; otherwise take the offer.
    if (multiplier && levelsSeen_ % 2 == 0 && !triedMultiplier_) {
        triedMultiplier_ = true;
        return multiplier;
    }
    if (proceed) return proceed;
    auto* player = game::SnakeController::Player;
    if (upgrade && player && !player->IsDestroyed() && !player->canMove) return upgrade;
    return nullptr;
}

std::optional<Vec2> Autopilot::VisiblePoint(engine::Button& button, const engine::Rect& rect) const {
    // A person taps the part of a button that a banner does not hide.
    const auto elements = overlay_.Layout(screen_);
    for (float fy : {0.5f, 0.25f, 0.75f, 0.1f, 0.9f})
        for (float fx : {0.5f, 0.2f, 0.8f, 0.05f, 0.95f}) {
            Vec2 p(rect.min.x + (rect.max.x - rect.min.x) * fx, rect.min.y + (rect.max.y - rect.min.y) * fy);
            bool covered = false;
            for (const auto& el : elements)
                if (el.rect.Contains(p)) covered = true;
            if (!covered && engine::Button::FindAt(session_.GetEngine(), p) == &button) return p;
        }
    return std::nullopt;
}

std::optional<Vec2> Autopilot::FreeSpot() const {
    engine::Engine& e = session_.GetEngine();
    const Vec2 candidates[] = {{0.5f, 0.42f}, {0.5f, 0.55f}, {0.3f, 0.5f}, {0.7f, 0.5f}, {0.5f, 0.3f}};
    const auto elements = overlay_.Layout(screen_);
    for (Vec2 c : candidates) {
        Vec2 p(c.x * screen_.width, c.y * screen_.height);
        bool onOverlay = false;
        for (const auto& el : elements)
            if (el.rect.Contains(p)) onOverlay = true;
        if (!onOverlay && !engine::Button::FindAt(e, p)) return p;
    }
    return std::nullopt;
}

float Autopilot::ChooseLane() {
    engine::Engine& e = session_.GetEngine();
    game::SnakeController& player = *game::SnakeController::Player;
    const Vec3 head = player.head->GetTransform().Position();
    const float clamp = player.clampMovementOnX - 0.1f;
    const int mine = static_cast<int>(player.segments.size());

    struct Thing {
        float x0, x1, z, value;
        const void* group = nullptr; // the gates of one group: a person aims for one of them
        bool hazard = false;
    };
    std::vector<Thing> things, gates;
    auto ahead = [&](float z) { return z > head.z + 0.3f && z < head.z + kLookAhead; };
    for (game::GateObstacle* g : e.FindObjectsOfType<game::GateObstacle>()) {
        const Vec3 p = g->GetTransform().Position();
        if (!ahead(p.z)) continue;
        auto [x0, x1] = XExtent(g->Object());
        float v = g->value >= 1 ? 10.0f * static_cast<float>(g->value)
                                : (-g->value > mine ? -1.0f : -12.0f * static_cast<float>(-g->value) - 2.0f);
        things.push_back({x0 + 0.3f, x1 - 0.3f, p.z, v});
        gates.push_back({x0 - 0.1f, x1 + 0.1f, p.z, v, g->GetTransform().Parent()});
    }
    for (game::PlusBodyPart* p : e.FindObjectsOfType<game::PlusBodyPart>()) {
        auto* c = p->Object().GetComponent<engine::Collider>();
        const Vec3 at = p->GetTransform().Position();
        if (!c || !c->Enabled() || !ahead(at.z)) continue;
        things.push_back({at.x - 0.2f, at.x + 0.2f, at.z, 6});
    }
    for (game::SnakeController* c : e.FindObjectsOfType<game::SnakeController>()) {
        if (c == &player || !c->head) continue;
        const bool stronger = static_cast<int>(c->segments.size()) > mine;
        // What is to be eaten counts only where the head surely touches it; what is to be
        // avoided, wherever it might.
        const float reach = stronger ? 0.5f : 0.2f;
        auto add = [&](const engine::SceneObject& o, float v, bool hazard) {
            const Vec3 at = o.GetTransform().Position();
            if (ahead(at.z)) things.push_back({at.x - reach, at.x + reach, at.z, v, nullptr, hazard});
        };
        add(*c->head, stronger ? -400.0f : 8.0f, stronger);
        for (auto* s : c->segments) add(*s, stronger ? -400.0f : 3.0f, stronger);
    }
    // A pipe ride carries the snake over what lies below it.
    for (game::SnakeAnimPositioner* p : e.FindObjectsOfType<game::SnakeAnimPositioner>()) {
        const Vec3 at = p->GetTransform().Position();
        if (!ahead(at.z)) continue;
        auto [x0, x1] = XExtent(p->Object());
        things.push_back({x0 + 0.2f, x1 - 0.2f, at.z, 150});
    }
    // Obstacles, water and walls: anything with such a name and a collider.
    std::vector<Thing> behind; // obstacles the head has passed and the body has not
    const float bodyLength = static_cast<float>(mine) * player.segmentDistance;
    for (engine::Collider* c : e.FindObjectsOfType<engine::Collider>()) {
        const engine::SceneObject& o = c->Object();
        const bool obstacle = game::names::NameHas(o, game::names::kObstacle);
        const bool water = game::names::NameHas(o, game::names::kWater);
        const bool wall =
            o.CompareTag(game::names::kCannotGoThrough) && !o.GetComponentInParent<game::SnakeController>();
        if (!obstacle && !water && !wall) continue;
        const Vec3 at = o.GetTransform().Position();
        float depth = 0.5f * std::abs(o.GetTransform().LossyScale().z);
        if (auto* box = dynamic_cast<engine::BoxCollider*>(c))
            depth = 0.5f * box->size.z * std::abs(o.GetTransform().LossyScale().z);
        auto [x0, x1] = XExtent(o);
        // Segments chase the x of the part ahead faster than they travel, so the segment k
        // parts back crosses z where the head was at z + k / 2: after the head clears an
        // obstacle, its lane now decides how much of the tail that obstacle cuts.
        const float past = head.z - kHeadLength - (at.z + depth);
        if (past >= 0) {
            const float cut = bodyLength + 1.0f - 2.0f * past / player.segmentDistance;
            if (obstacle && !game::names::NameHas(o, game::names::kInvisibleObstacle) && cut > 0)
                behind.push_back(
                    {x0 - 0.1f, x1 + 0.1f, head.z, -40.0f * std::min(cut, 6.0f)}); // below any loss
            continue;
        }
        // A hazard counts until the whole head is past it. A hand crosses the track in a few
        // frames, so one further off only leans the choice: the lane is left as late as is safe,
        // which spares the tail of the obstacle just passed.
        const float dz = at.z - depth - head.z;
        if (dz > kLookAhead) continue;
        const float loss = water ? -300.0f : -1000.0f;
        things.push_back(
            {x0, x1, std::max(at.z - depth, head.z), dz < kDodge ? loss : -60.0f, nullptr, true});
    }

    // Only the nearest row of hazards decides: later ones are passed one at a time.
    float nearestHazard = 1e30f;
    for (const Thing& t : things)
        if (t.hazard) nearestHazard = std::min(nearestHazard, t.z);
    std::erase_if(things, [&](const Thing& t) { return t.hazard && t.z > nearestHazard + 2.0f; });
    things.insert(things.end(), behind.begin(), behind.end());

    float best = head.x, bestScore = -1e30f;
    for (float x = -clamp; x <= clamp + 1e-3f; x += 0.1f) {
        float score = -0.6f * std::abs(x - head.x) - 0.2f * std::abs(x); // stay put, and keep off the edges
        for (const Thing& t : things) {
            if (x + kHalfWidth < t.x0 || x - kHalfWidth > t.x1) continue;
            const float near = 1.0f + 2.0f * (1.0f - (t.z - head.z) / kLookAhead); // nearer weighs more
            score += t.value * near;
        }
        // Between two gates of a group the head would touch both.
        for (size_t i = 0; i < gates.size(); ++i)
            for (size_t j = i + 1; j < gates.size(); ++j)
                if (gates[i].group == gates[j].group && x + kHalfWidth >= gates[i].x0 &&
                    x - kHalfWidth <= gates[i].x1 && x + kHalfWidth >= gates[j].x0 &&
                    x - kHalfWidth <= gates[j].x1)
                    score -= 200;
        if (score > bestScore) {
            bestScore = score;
            best = x;
        }
    }
    return best;
}

std::optional<FrameSample> Autopilot::Next(uint64_t) {
    FrameSample s;
    s.dt = dt_;
    s.screen = screen_;
    if (releaseNext_) {
        releaseNext_ = false;
        return s;
    }
    engine::Engine& e = session_.GetEngine();
    const int scene = e.GetScenes().ActiveBuildIndex();
    if (scene != lastScene_) {
        if (lastScene_ >= 2) ++levelsSeen_;
        lastScene_ = scene;
        waitFrames_ = 20;
        triedMultiplier_ = false;
        steering_ = false;
    }
    if (auto control = OverlayControl()) return Press(*control);
    if (overlay_.CoversGame()) return s;
    if (waitFrames_ > 0) {
        --waitFrames_;
        return s;
    }
    if (engine::Button* b = ScreenButton())
        if (auto* layout = b->Object().GetComponent<engine::RectLayout>())
            if (auto at = VisiblePoint(*b, layout->ScreenRect())) {
                waitFrames_ = 12;
                return Press(*at);
            }

    auto* player = game::SnakeController::Player;
    if (!player || player->IsDestroyed() || !player->head) return s;
    auto spot = FreeSpot();
    if (!spot) return s;
    s.input.pointerHeld = true;
    s.input.pointer = *spot;
    if (!steering_) {
        steering_ = true; // the finger goes down this frame
        return s;
    }
    const float gain = game::SnakeController::kDragFrameTime * player->speedHorizontal;
    const float targetX = ChooseLane();
    const float x = player->head->GetTransform().Position().x;
    float drag = gain > 0 ? (targetX - x) / gain : 0.0f;
    if (!player->canMove) drag = targetX >= x ? 0.5f : -0.5f; // a clear first drag starts the run
    s.input.mouseX = std::clamp(drag, -kMaxDrag, kMaxDrag);
    return s;
}

} // namespace app
