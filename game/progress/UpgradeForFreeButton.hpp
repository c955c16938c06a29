#pragma once
// A button that grants one upgrade for a rewarded ad. It shows on about half of
// the scene loads and hides once it has paid out, until the scene loads again,
// and whenever its upgrade is at the top of its range (an ad would buy nothing).
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace game {

class UpgradeForFreeButton : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override { v.Visit("tempUpgradeIndex", tempUpgradeIndex); }
    static const engine::AutoRegistration registration;
    // Hides the button on a coin toss.
    void Start() override;
    // Hides the button once its upgrade can rise no more.
    void Update() override;

    // The button, bound with 0 (length) or 1 (income): asks for a rewarded ad; at the top of the
    // upgrade's range it is refused instead, as a purchase there is.
    void PressedButtonForUpgrade(int upgradeIndex);
    // The earned reward: the pending upgrade goes through for free and the button hides.
    void HandleReward();

private:
    // The upgrade the button is bound to offer: the argument of its press, else the pending index.
    int OfferedIndex() const;
    // The rewarded ad's callbacks; both name the reward "Length".
    void Length();
    void Income();

    int tempUpgradeIndex = 0;
};

} // namespace game
