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
#include "game/level/GateObstacle.hpp"
#include "game/level/PlusBodyPart.hpp"
#include "game/level/SnakeAnimPositioner.hpp"
#include "game/progress/MoneyManager.hpp"
#include "game/progress/UpgradablesManager.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/Names.hpp"
#include "game/snake/SnakeController.hpp"
#include "sdk/desktop/DesktopServices.hpp"

namespace app {

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kMaxDrag = 3.0f; // "Mouse X" a hand gives in one frame
constexpr int kLookFrames = 40;  // a person looks at a full-screen ad this long before closing it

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
    std::string_view wanted; // the label of the control to press
    if (sdk::DesktopConsent& consent = services.GetDesktopConsent(); consent.DialogOpen()) {
        // Answered as the behaviour file says for this showing, by its control on screen.
        const sdk::ConsentAnswer answer = consent.ScriptedAnswer();
        wanted = answer == sdk::ConsentAnswer::Accept   ? "Accept"
                 : answer == sdk::ConsentAnswer::Reject ? "Reject"
                                                        : "Not now";
    } else if (auto fs = services.GetDesktopAds().FullScreen()) {
        ++fullScreenFrames_;
        // A rewarded ad is watched to the end and closed after a look at its reward; others after a look.
        if (fs->format == sdk::AdFormat::Rewarded) {
            if (!fs->rewardGranted && fs->framesLeft > 0) return std::nullopt;
            if (fs->rewardGranted && ++rewardFrames_ < kLookFrames) return std::nullopt;
        } else if (fullScreenFrames_ < kLookFrames) {
            return std::nullopt;
        }
        wanted = "X";
    } else {
        fullScreenFrames_ = 0;
        rewardFrames_ = 0;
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
    for (engine::Button* b : e.Lists().Of<engine::Button>().Items()) {
        if (!Visible(*b) || !b->interactable) continue;
        const std::string& op = b->operation;
        if (op == "ClickedMultiplier")
            multiplier = b;
        else if (op == "ClickedContinue" || op == "ClickedRetry")
            proceed = b;
        else if (op == "TryToUpgrade") {
            game::UpgradablesManager* ups = game::links::Upgrades;
            game::MoneyManager* money = game::links::Money;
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
    game::SnakeController* player = game::links::Player;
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

namespace {

// How the autopilot weighs the track ahead. A lane (a head position x) scores the value of each
// thing its head would touch, times a nearness factor, less what it costs to get there.
struct LaneWeights {
    // Reading the track.
    float lookAhead = 11.0f;   // units ahead the track is read: what lies further is not yet seen
    float notYetBehind = 0.3f; // a thing this close past the head's centre is already being touched
    float halfWidth = 0.6f;    // of the head, with a little margin: a lane touches what overlaps it
    float headLength = 0.7f;   // from the head's centre to its tail end: a hazard counts until it is past
    float laneStep = 0.1f;     // between the lanes tried, across the track
    float edgeMargin = 0.1f;   // inside the clamp, so the outermost lane is one the head can reach
    float nearBonus = 2.0f;    // nearness: 1 at the horizon, 1 + this at the head; nearer weighs more
    // Moving.
    float stayPut = 0.6f;      // per unit moved: a lane change is never free, ties keep the lane
    float keepOffEdges = 0.2f; // per unit off the centre: the edges leave no room to dodge
    // Gates: a person aims for the middle of a good one and clear of a bad one.
    float gateInset = 0.3f;           // inside each side of a gate its value surely counts
    float gateMargin = 0.1f;          // past each side of a gate the head surely misses it
    float addedPart = 10.0f;          // per part a gate adds
    float cutPart = 12.0f;            // per part a gate cuts: a cut costs more than the same growth gains
    float cutGate = 2.0f;             // on top, for any cut: even a gate of 0 is not worth the risk
    float harmlessCut = -1.0f;        // a cut longer than the snake leaves the gate as it is
    float bothGatesOfAGroup = 200.0f; // a lane between two gates of a group touches both, which no one means
    // Pickups and pipe rides.
    float pickupReach = 0.2f; // either side of a pickup's centre: only where the head surely takes it
    float pickup = 6.0f;      // one part, a little less sure than a gate's
    float pipeInset = 0.2f;   // inside each side of the ride's entrance
    float pipeRide = 150.0f;  // it carries the snake over the water below: worth more than any gate
    // Other snakes: what is to be eaten counts only where the head surely touches it, what is to be
    // avoided wherever it might.
    float eatReach = 0.2f;
    float avoidReach = 0.5f;
    float weakerHead = 8.0f;      // eating the head takes a part and ends that snake
    float weakerSegment = 3.0f;   // each segment eaten is a part
    float strongerPart = -400.0f; // a stronger snake blocks the way: worse than water, short of an obstacle
    // Obstacles, water and walls ahead.
    float dodge = 2.0f;        // units before a hazard by which the head must be out of its lane
    float obstacle = -1000.0f; // within dodge: the head ends the level there
    float water = -300.0f;     // within dodge: a loss too, but a pipe ride over it makes up for it
    float farHazard = -60.0f;  // further off it only leans the choice: the lane is left as late as is safe
    float hazardRow = 2.0f;    // only hazards this close behind the nearest count: later ones come later
    // Obstacles the head has passed and the body has not: its lane now decides how much of the tail they cut.
    float passedMargin = 0.1f; // past each side of the obstacle the tail surely misses it
    // Segments chase the x of the part ahead faster than they travel: segment k crosses z where the
    // head was at z + k / 2.
    float tailCatchUp = 2.0f;
    float cutSlack = 1.0f;        // one part more than the body, so the last segment still counts
    float passedCutPart = -40.0f; // per part it would cut, below any loss ahead
    float passedCutCap = 6.0f;    // parts counted at most: a deep cut is no worse than a few
};
constexpr LaneWeights kWeights{};

// Something on the track ahead: the lanes whose head would overlap [x0, x1] score its value.
struct Candidate {
    float x0, x1, z, value;
    const void* group = nullptr; // the gates of one group: a person aims for one of them
    bool hazard = false;
};

// What every kind of object is weighed against: the player's head and length.
struct TrackView {
    engine::Engine& e;
    const game::SnakeController& player;
    Vec3 head;
    int mine; // the player's segments

    bool Ahead(float z) const {
        return z > head.z + kWeights.notYetBehind && z < head.z + kWeights.lookAhead;
    }
};

void WeighGates(const TrackView& v, std::vector<Candidate>& out, std::vector<Candidate>& gates) {
    const LaneWeights& w = kWeights;
    for (game::GateObstacle* g : v.e.Lists().Of<game::GateObstacle>().Items()) {
        const Vec3 p = g->GetTransform().Position();
        if (!v.Ahead(p.z)) continue;
        auto [x0, x1] = XExtent(g->Object());
        float value = g->value >= 1
                          ? w.addedPart * static_cast<float>(g->value)
                          : (-g->value > v.mine ? w.harmlessCut
                                                : -w.cutPart * static_cast<float>(-g->value) - w.cutGate);
        out.push_back({x0 + w.gateInset, x1 - w.gateInset, p.z, value});
        gates.push_back({x0 - w.gateMargin, x1 + w.gateMargin, p.z, value, g->GetTransform().Parent()});
    }
}

void WeighPickups(const TrackView& v, std::vector<Candidate>& out) {
    const LaneWeights& w = kWeights;
    for (game::PlusBodyPart* p : v.e.Lists().Of<game::PlusBodyPart>().Items()) {
        auto* c = p->Object().GetComponent<engine::Collider>();
        const Vec3 at = p->GetTransform().Position();
        if (!c || !c->Enabled() || !v.Ahead(at.z)) continue;
        out.push_back({at.x - w.pickupReach, at.x + w.pickupReach, at.z, w.pickup});
    }
}

void WeighSnakes(const TrackView& v, std::vector<Candidate>& out) {
    const LaneWeights& w = kWeights;
    for (game::SnakeController* c : v.e.Lists().Of<game::SnakeController>().Items()) {
        if (c == &v.player || !c->head) continue;
        const bool stronger = static_cast<int>(c->segments.size()) > v.mine;
        const float reach = stronger ? w.avoidReach : w.eatReach;
        auto add = [&](const engine::SceneObject& o, float value) {
            const Vec3 at = o.GetTransform().Position();
            if (v.Ahead(at.z)) out.push_back({at.x - reach, at.x + reach, at.z, value, nullptr, stronger});
        };
        add(*c->head, stronger ? w.strongerPart : w.weakerHead);
        for (engine::SceneObject* s : c->segments) add(*s, stronger ? w.strongerPart : w.weakerSegment);
    }
}

void WeighPipeRides(const TrackView& v, std::vector<Candidate>& out) {
    const LaneWeights& w = kWeights;
    for (game::SnakeAnimPositioner* p : v.e.Lists().Of<game::SnakeAnimPositioner>().Items()) {
        const Vec3 at = p->GetTransform().Position();
        if (!v.Ahead(at.z)) continue;
        auto [x0, x1] = XExtent(p->Object());
        out.push_back({x0 + w.pipeInset, x1 - w.pipeInset, at.z, w.pipeRide});
    }
}

// Obstacles, water and walls: anything with such a name and a collider. Those ahead go to out as
// hazards; obstacles the head has passed and the body has not go to behind.
void WeighHazards(const TrackView& v, std::vector<Candidate>& out, std::vector<Candidate>& behind) {
    const LaneWeights& w = kWeights;
    const float bodyLength = static_cast<float>(v.mine) * v.player.segmentDistance;
    for (engine::Collider* c : v.e.Lists().Of<engine::Collider>().Items()) {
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
        const float past = v.head.z - w.headLength - (at.z + depth);
        if (past >= 0) {
            const float cut = bodyLength + w.cutSlack - w.tailCatchUp * past / v.player.segmentDistance;
            if (obstacle && !game::names::NameHas(o, game::names::kInvisibleObstacle) && cut > 0)
                behind.push_back({x0 - w.passedMargin, x1 + w.passedMargin, v.head.z,
                                  w.passedCutPart * std::min(cut, w.passedCutCap)});
            continue;
        }
        const float dz = at.z - depth - v.head.z;
        if (dz > w.lookAhead) continue;
        const float loss = water ? w.water : w.obstacle;
        out.push_back(
            {x0, x1, std::max(at.z - depth, v.head.z), dz < w.dodge ? loss : w.farHazard, nullptr, true});
    }
}

// Only the nearest row of hazards decides: later ones are passed one at a time.
void KeepNearestHazardRow(std::vector<Candidate>& things) {
    float nearestHazard = 1e30f;
    for (const Candidate& t : things)
        if (t.hazard) nearestHazard = std::min(nearestHazard, t.z);
    std::erase_if(things,
                  [&](const Candidate& t) { return t.hazard && t.z > nearestHazard + kWeights.hazardRow; });
}

bool Touches(float x, const Candidate& t) {
    return x + kWeights.halfWidth >= t.x0 && x - kWeights.halfWidth <= t.x1;
}

float LaneScore(const TrackView& v, float x, const std::vector<Candidate>& things,
                const std::vector<Candidate>& gates) {
    const LaneWeights& w = kWeights;
    float score = -w.stayPut * std::abs(x - v.head.x) - w.keepOffEdges * std::abs(x);
    for (const Candidate& t : things) {
        if (!Touches(x, t)) continue;
        const float near = 1.0f + w.nearBonus * (1.0f - (t.z - v.head.z) / w.lookAhead);
        score += t.value * near;
    }
    for (size_t i = 0; i < gates.size(); ++i)
        for (size_t j = i + 1; j < gates.size(); ++j)
            if (gates[i].group == gates[j].group && Touches(x, gates[i]) && Touches(x, gates[j]))
                score -= w.bothGatesOfAGroup;
    return score;
}

} // namespace

float Autopilot::ChooseLane() {
    const game::SnakeController& player = *game::links::Player;
    const TrackView view{session_.GetEngine(), player, player.head->GetTransform().Position(),
                         static_cast<int>(player.segments.size())};
    // The order of the things is the order their values add up in: kept, so that every choice stays as it
    // was.
    std::vector<Candidate> things, gates, behind;
    WeighGates(view, things, gates);
    WeighPickups(view, things);
    WeighSnakes(view, things);
    WeighPipeRides(view, things);
    WeighHazards(view, things, behind);
    KeepNearestHazardRow(things);
    things.insert(things.end(), behind.begin(), behind.end());

    const float clamp = player.clampMovementOnX - kWeights.edgeMargin;
    float best = view.head.x, bestScore = -1e30f;
    for (float x = -clamp; x <= clamp + 1e-3f; x += kWeights.laneStep) {
        const float score = LaneScore(view, x, things, gates);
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

    game::SnakeController* player = game::links::Player;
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
