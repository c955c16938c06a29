#pragma once
// A button that grants one upgrade for a rewarded ad. It shows on about half of
// the scene loads and hides once it has paid out, until the scene loads again.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace game {

class UpgradeForFreeButton : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override { v.Visit("tempUpgradeIndex", tempUpgradeIndex); }
    static const engine::AutoRegistration registration;
    // Hides the button on a coin toss.
    void Start() override;

    // The button, bound with 0 (length) or 1 (income): asks for a rewarded ad.
    void PressedButtonForUpgrade(int upgradeIndex);
    // The earned reward: the pending upgrade goes through for free and the button hides.
    void HandleReward();

private:
    // The rewarded ad's callbacks; both name the reward "Length".
    void Length();
    void Income();

    int tempUpgradeIndex = 0;
};

} // namespace game
