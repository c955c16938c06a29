#include "game/progress/CompletedPanelManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Format.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/progress/LoadingController.hpp"
#include "game/progress/MoneyImageMoving.hpp"
#include "game/progress/MoneyManager.hpp"
#include "game/services/AdsManager.hpp"
#include "game/shared/GameSounds.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/StoredProgress.hpp"

namespace game {

namespace {
// This is the factor that pays. The button's text comes from multiplierValue instead, so a change
// to one needs the same change to the other.
constexpr int kRewardFactor = 5;
constexpr float kEnablePanelAfter = 2.0f;
} // namespace

const engine::AutoRegistration CompletedPanelManager::registration{[](engine::ComponentRegistry& r) {
    r.Register<CompletedPanelManager>("CompletedPanelManager")
        .Op("EnablePanel", &CompletedPanelManager::EnablePanel)
        .Op("ClickedMultiplier", &CompletedPanelManager::ClickedMultiplier)
        .Op("HandleReward", &CompletedPanelManager::HandleReward)
        .Op("ClickedContinue", &CompletedPanelManager::ClickedContinue)
        .Op("LoadNewLevel", &CompletedPanelManager::LoadNewLevel);
}};

void CompletedPanelManager::Fields(engine::FieldVisitor& v) {
    v.Visit("moneySpawnerUI", moneySpawnerUI);
    v.Visit("tempMoneyText", tempMoneyText);
    v.Visit("offerMoneyText", offerMoneyText);
    v.Visit("levelCompletedText", levelCompletedText);
    v.Visit("multiplierText", multiplierText);
    v.Visit("groundMultiplierText", groundMultiplierText);
    v.Visit("multiplierValue", multiplierValue);
    v.Visit("offerMoneyAmount", offerMoneyAmount);
    v.Visit("offerMoneyAmountMulitplierGround", groundMultiplier);
    v.Visit("canChoose", canChoose);
    v.Visit("offerMoneyCurve", offerMoneyCurve);
}

void CompletedPanelManager::OnCreate() {
    links::CompletedPanel = this;
}

void CompletedPanelManager::OnEnable() {
    Invoke("EnablePanel", kEnablePanelAfter);
    ShowBalance();
}

void CompletedPanelManager::LateUpdate() {
    // After the frame's coins have counted in.
    ShowBalance();
}

void CompletedPanelManager::ShowBalance() {
    if (!tempMoneyText) return;
    const int balance = links::Money
                            ? links::Money->tempMoney
                            : StoredProgress::Read(engine::Settings(GetEngine()), StoredProgress::kMoney);
    tempMoneyText->text = engine::FormatInt(balance);
}

void CompletedPanelManager::Start() {
    // The win has set the ground multiplier by now: it shows the screen and sets it in one call.
    engine::SettingsStore& store = engine::Settings(GetEngine());
    // The level just completed names the screen and sets the offer.
    const int level = StoredProgress::Read(store, StoredProgress::kLevel);
    {
        // Both counters count the win in one commit, so no kill can leave them apart.
        engine::SettingsStore::Transaction won(store);
        StoredProgress::Increment(store, StoredProgress::kCurrentLevel);
        StoredProgress::Increment(store, StoredProgress::kLevel);
    }
    if (levelCompletedText) levelCompletedText->text = "Level " + engine::FormatInt(level) + "\nCompleted!";
    if (multiplierText) multiplierText->text = "GET X" + engine::FormatInt(multiplierValue);
    if (groundMultiplierText)
        groundMultiplierText->text = "LANDED IN X" + engine::FormatInt(groundMultiplier);
    ShowBalance();

    offerMoneyAmount =
        engine::SaturatingAdd(StoredProgress::Read(store, StoredProgress::kIncome), BaseReward(level));
    GetLog().Info("OFFERING MONEY: " + engine::FormatInt(offerMoneyAmount) + " * " +
                  engine::FormatInt(groundMultiplier));
    offerMoneyAmount = engine::SaturatingMultiply(offerMoneyAmount, groundMultiplier);
    if (offerMoneyText) offerMoneyText->text = engine::FormatInt(offerMoneyAmount);
}

int CompletedPanelManager::BaseReward(int level) const {
    return engine::TruncateToInt(offerMoneyCurve.Evaluate(level));
}

void CompletedPanelManager::EnablePanel() {
    if (engine::Transform* content = GetTransform().Child(0)) content->Object().SetActive(true);
    GetAudio().Play(sounds::kMultiplierReveal);
}

void CompletedPanelManager::ClickedMultiplier() {
    if (!canChoose || !links::Ads) return;
    // canChoose stays: with no ad ready nothing happens and both buttons still work.
    links::Ads->ShowRewardAdWithDelegate({*this, &CompletedPanelManager::HandleReward}, "Paisaa");
}

void CompletedPanelManager::HandleReward() {
    // A reward earned after continue has paid must not pay again.
    if (!canChoose) return;
    canChoose = false;
    const int amount = engine::SaturatingMultiply(kRewardFactor, offerMoneyAmount);
    // Stored at the reward, while the ad may still be up; the coins wait for the player.
    if (links::Money) links::Money->Deposit(amount);
    StartRoutine(FlyCoinsAfterAd(amount));
}

void CompletedPanelManager::ClickedContinue() {
    if (!canChoose) return;
    canChoose = false;
    GetLog().Info("Money To Add Is: " + engine::FormatInt(offerMoneyAmount));
    PayOut(offerMoneyAmount);
}

void CompletedPanelManager::PayOut(int amount) {
    // Stored whole at the choice; the coins only show it coming in.
    if (links::Money) links::Money->Deposit(amount);
    FlyCoins(amount);
}

engine::Routine CompletedPanelManager::FlyCoinsAfterAd(int amount) {
    // A reward comes while its ad is up: coins flown behind it, and the level loaded after them,
    // would never be seen.
    while (links::Ads && links::Ads->RewardedAdOnScreen()) co_await engine::NextFrame{};
    FlyCoins(amount);
}

void CompletedPanelManager::FlyCoins(int amount) {
    if (!moneySpawnerUI) return;
    moneySpawnerUI->SetActive(true);
    for (MoneyImageMoving* coin : moneySpawnerUI->GetComponentsInChildren<MoneyImageMoving>())
        coin->totalMoneyAmount = amount;
}

// The loading scene picks the level from the stored counter, which Start has already advanced, so
// this leads to the next level and not to the one just won.
void CompletedPanelManager::LoadNewLevel() {
    GetScenes().LoadScene(LoadingController::kSceneName);
}

} // namespace game
