/*
 * Offers one upgrade in exchange for watching a rewarded ad. A press remembers the index and hands
 * AdsManager a callback; when the reward is earned, the callback reaches HandleReward, which calls
 * TryToUpgrade with isFree and hides the button. Nothing here shows the button again once it is
 * hidden.
 */
#include "game/progress/UpgradeForFreeButton.hpp"

#include "engine/core/Random.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "game/progress/UpgradablesManager.hpp"
#include "game/services/AdsManager.hpp"
#include "game/services/VibrationManager.hpp"
#include "game/shared/Links.hpp"

namespace game {

const engine::AutoRegistration UpgradeForFreeButton::registration{[](engine::ComponentRegistry& r) {
    r.Register<UpgradeForFreeButton>("UpgradeForFreeButton")
        .Op("PressedButtonForUpgrade", &UpgradeForFreeButton::PressedButtonForUpgrade)
        .Op("HandleReward", &UpgradeForFreeButton::HandleReward);
}};

void UpgradeForFreeButton::Start() {
    // The toss gives 0 or 1, and 0 hides the button.
    if (GetRandom().Range(0, 2) == 0) Object().SetActive(false);
}

void UpgradeForFreeButton::Update() {
    if (links::Upgrades && links::Upgrades->IsAtTop(OfferedIndex())) Object().SetActive(false);
}

int UpgradeForFreeButton::OfferedIndex() const {
    const auto* press = GetComponent<engine::Button>();
    // The bound argument is preferred because tempUpgradeIndex does not hold the offered index
    // until the button has been pressed.
    return press && press->operation == "PressedButtonForUpgrade" ? press->argument : tempUpgradeIndex;
}

void UpgradeForFreeButton::PressedButtonForUpgrade(int upgradeIndex) {
    // Stored before the ad is asked for, since the reward arrives later and HandleReward has only
    // this field to tell it which upgrade to grant.
    tempUpgradeIndex = upgradeIndex;
    if (UpgradablesManager* ups = links::Upgrades; ups && ups->IsAtTop(upgradeIndex)) {
        ups->Refuse(nullptr);
        // Update would hide the button too; this covers a press that comes before it has run.
        Object().SetActive(false);
        return;
    }
    if (!links::Ads) return;
    AdsManager::RewardUserDelegate notify =
        upgradeIndex != 0 ? AdsManager::RewardUserDelegate(*this, &UpgradeForFreeButton::Income)
                          : AdsManager::RewardUserDelegate(*this, &UpgradeForFreeButton::Length);
    links::Ads->ShowRewardAdWithDelegate(std::move(notify), "Length");
}

void UpgradeForFreeButton::Length() {
    if (auto* button = GetComponent<UpgradeForFreeButton>()) button->HandleReward();
    VibrationManager::SoftImpact();
}

void UpgradeForFreeButton::Income() {
    // The same as Length(): the pending index says which upgrade it is.
    Length();
}

void UpgradeForFreeButton::HandleReward() {
    if (links::Upgrades) links::Upgrades->TryToUpgrade(tempUpgradeIndex, true);
    // Hides even when there is no upgrades manager to grant the upgrade.
    Object().SetActive(false);
}

} // namespace game
