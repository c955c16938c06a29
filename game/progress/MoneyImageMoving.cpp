/*
 * Flies a payout coin to a random point nearby and then to a target, where it adds its share to
 * the balance shown. Start fixes the shares and schedules the turn, Update moves the coin, and
 * Arrive pays in. The coins have no common controller: each looks at canMove on its siblings, and
 * the one that finds no other still moving closes the payout and schedules the next level.
 */
#include "game/progress/MoneyImageMoving.hpp"

#include <algorithm>

#include "engine/anim/Animation.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Format.hpp"
#include "engine/core/Random.hpp"
#include "game/progress/CompletedPanelManager.hpp"
#include "game/progress/MoneyManager.hpp"
#include "game/shared/GameSounds.hpp"
#include "game/shared/Links.hpp"

namespace game {

namespace {

constexpr float kFirstTurnAfter = 0.5f;
constexpr float kStaggerPerCoin = 0.1f;
constexpr float kSpeedUpToIcon = 4.7f;
constexpr float kArrivalDistance = 1.0f;
constexpr float kLoadAfterLastCoin = 0.7f;
constexpr float kRemoveAfterArrival = 1.5f;

// The coins of a payout are the active ones among a parent's children.
int ActiveCoinsUnder(const engine::Transform& parent) {
    int n = 0;
    for (engine::Transform* child : parent.Children())
        if (child->Object().ActiveInHierarchy() && child->Object().GetComponent<MoneyImageMoving>()) ++n;
    return n;
}

} // namespace

const engine::AutoRegistration MoneyImageMoving::registration{[](engine::ComponentRegistry& r) {
    r.Register<MoneyImageMoving>("MoneyImageMoving")
        .Op("MoveTowardsMoneyIcon", &MoneyImageMoving::MoveTowardsMoneyIcon)
        .Op("StartLoadingNewLevel", &MoneyImageMoving::StartLoadingNewLevel);
}};

void MoneyImageMoving::Fields(engine::FieldVisitor& v) {
    v.Visit("speed", speed);
    v.Visit("distance", distance);
    v.Visit("moneyTargetTransform", moneyTargetTransform);
    v.Visit("targetPos", targetPos);
    v.Visit("canMove", canMove);
    v.Visit("totalMoneyAmount", totalMoneyAmount);
    v.Visit("coinsAtPayout", coinsAtPayout);
}

void MoneyImageMoving::Start() {
    // Every coin starts in the frame the holder is shown, so all see the same count.
    engine::Transform& self = GetTransform();
    // At least 1, because Arrive divides by this count and takes a remainder with it. A coin
    // without a parent counts as alone.
    coinsAtPayout = self.Parent() ? std::max(1, ActiveCoinsUnder(*self.Parent())) : 1;
    // Sibling 3 turns after 0.5 + 0.1 * 3 = 0.8 s, so the coins leave one after another.
    Invoke("MoveTowardsMoneyIcon",
           kFirstTurnAfter + kStaggerPerCoin * static_cast<float>(self.SiblingIndex()));
    engine::Random& random = GetRandom();
    const float a = random.Range(-distance, distance);
    const float b = random.Range(-distance, distance);
    targetPos = self.Position() + engine::Vec3(a, b, 0);
    if (links::Money) GetLog().Info(engine::FormatInt(links::Money->tempMoney));
}

void MoneyImageMoving::MoveTowardsMoneyIcon() {
    if (links::Money)
        GetLog().Info(engine::FormatInt(engine::SaturatingAdd(links::Money->tempMoney, totalMoneyAmount)));
    if (moneyTargetTransform) targetPos = moneyTargetTransform->Position();
    // Changes the field in place, so this must run once per coin: 10 becomes 47, and a second call
    // would multiply again.
    speed *= kSpeedUpToIcon;
}

// Arrival is tested during the scatter phase too, so a coin that passes within 1 unit of the icon
// lands before its turn.
void MoneyImageMoving::Update() {
    if (!canMove) return;
    engine::Transform& self = GetTransform();
    const engine::Vec3 at = self.Position();
    const engine::Vec3 gap = targetPos - at;
    const float left = glm::length(gap);
    const float step = speed * GetTime().deltaTime;
    // The last step lands on targetPos instead of going past it. Before that, the coin covers step
    // / left of the gap: with 40 units left and a step of 4, a tenth.
    self.SetPosition(left <= step || left == 0.0f ? targetPos : at + gap * (step / left));
    // The icon may move: arrival is tested against where it is now.
    if (moneyTargetTransform &&
        glm::distance(self.Position(), moneyTargetTransform->Position()) < kArrivalDistance)
        Arrive();
}

void MoneyImageMoving::Arrive() {
    // Cleared first, because it stops Update from arriving again while the coin waits for its
    // removal, and tells the siblings that this coin is down.
    canMove = false;
    GetTransform().SetPosition(moneyTargetTransform->Position());
    if (auto* anim = GetComponent<engine::Animation>()) anim->Play();
    MoneyManager* money = links::Money;
    // An amount of 100 over 7 coins pays 14 each, 98 together; the last coin adds the remainder of
    // 2 below.
    if (money) money->CountIn(totalMoneyAmount / coinsAtPayout);
    GetAudio().Play(sounds::kCoinsPayIn);
    if (!OthersStillFlying()) {
        if (money) money->CountIn(totalMoneyAmount % coinsAtPayout);
        // This delay must stay shorter than kRemoveAfterArrival, so that the coin still exists
        // when the call is due.
        Invoke("StartLoadingNewLevel", kLoadAfterLastCoin);
    }
    GetEngine().Destroy(Object(), kRemoveAfterArrival);
}

bool MoneyImageMoving::OthersStillFlying() const {
    const engine::Transform* parent = GetTransform().Parent();
    if (!parent) return false;
    for (engine::Transform* child : parent->Children()) {
        if (&child->Object() == &Object() || !child->Object().ActiveInHierarchy()) continue;
        // Landed coins awaiting removal have canMove false and so do not hold the payout open.
        if (auto* coin = child->Object().GetComponent<MoneyImageMoving>(); coin && coin->canMove) return true;
    }
    return false;
}

void MoneyImageMoving::StartLoadingNewLevel() {
    if (links::CompletedPanel) links::CompletedPanel->LoadNewLevel();
}

} // namespace game
