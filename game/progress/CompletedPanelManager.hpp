#pragma once
// The level-complete screen. Shown by the winning shot, which then sets the
// ground multiplier. On its first frame it counts the level as won ("Current_Level"
// and "Level" together) and computes the offer; the player takes the offer
// (continue) or five times it for a rewarded ad (multiplier), and the first choice
// that goes through pays: the whole amount is stored at once, the coins fly into
// the balance shown (after a rewarded ad, once it has closed, so the player sees
// them) and the last to arrive loads "2-Loading". Its balance row reads as the
// money label does, rising with the coins.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Curve.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Routine.hpp"

namespace engine {
class TextWidget;
} // namespace engine

namespace game {

class CompletedPanelManager : public engine::Component {
public:
    engine::Ref<engine::SceneObject> moneySpawnerUI; // inactive holder of the coins
    engine::Ref<engine::TextWidget> tempMoneyText; // the balance shown: before the payout, then coin by coin
    engine::Ref<engine::TextWidget> offerMoneyText;
    engine::Ref<engine::TextWidget> levelCompletedText;
    engine::Ref<engine::TextWidget> multiplierText;
    engine::Ref<engine::TextWidget> groundMultiplierText; // names the piece the last part landed in
    int multiplierValue = 5; // only shown: the reward always pays five times the offer
    int offerMoneyAmount = 0;
    // The multiplier of the level-end piece that received the last part; set by the win.
    int groundMultiplier = 1;      // known to scenes as "offerMoneyAmountMulitplierGround"
    engine::Curve offerMoneyCurve; // base reward by "Level", the level just completed

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void OnCreate() override;
    void OnEnable() override;
    void Start() override;
    void LateUpdate() override;

    // The multiplier button: asks for a rewarded ad; nothing changes until it is earned.
    void ClickedMultiplier();
    // The earned reward: pays five times the offer, unless a choice was made already.
    void HandleReward();
    // The continue button: pays the offer once.
    void ClickedContinue();
    void LoadNewLevel();
    // The base reward of a level, before the income and the ground multiplier: the curve's value there
    // with its fraction dropped.
    int BaseReward(int level) const;

private:
    // Brings up the content under the first child (the buttons) 2 s after the screen shows.
    void EnablePanel();
    void PayOut(int amount);
    // Shows the coins bringing amount in once no rewarded ad is on screen.
    engine::Routine FlyCoinsAfterAd(int amount);
    void FlyCoins(int amount);
    // The money label's balance, or the stored one when the scene has none.
    void ShowBalance();

    bool canChoose = true;
};

} // namespace game
