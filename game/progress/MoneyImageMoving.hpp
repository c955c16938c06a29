#pragma once
// One coin of the level-complete payout. Shown with its siblings when the player
// has chosen, it drifts to a random scatter point, turns to the money icon after
// a stagger by its place among its siblings, and on arrival counts its share into
// the balance shown (the screen has stored the whole amount already).
//
// The shares are fixed when the payout starts: each coin counts in the amount
// divided by the number of coins then, and the last coin to arrive also counts in
// the remainder and, 0.7 s later, has the next scene loaded. So the balance shown
// ends on the stored one even when coins arrive out of order or are removed early.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"

namespace game {

class MoneyImageMoving : public engine::Component {
public:
    float speed = 10;     // distance per second; 4.7 times faster once it turns to the icon
    float distance = 100; // half-width of the square the scatter point is drawn in
    engine::Ref<engine::Transform> moneyTargetTransform; // the money icon
    int totalMoneyAmount = 0;                            // what all the coins pay together; set by the screen

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void Start() override;
    void Update() override;

    // Turns the coin to where the money icon is now.
    void MoveTowardsMoneyIcon();

private:
    void StartLoadingNewLevel();
    void Arrive();
    // True while another coin of this payout has yet to arrive.
    bool OthersStillFlying() const;

    engine::Vec3 targetPos{0, 0, 0};
    bool canMove = true;
    int coinsAtPayout = 1; // the active coins beside and including this one when the payout began
};

} // namespace game
