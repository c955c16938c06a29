#pragma once
// The money balance of a level scene: loaded from the store on creation, shown
// on the label this component sits on, changed by AddMoney, which stores it at
// once. A payout is stored whole by Deposit and then shown coming in, part by
// part, through CountIn. Key M adds 100 in every build.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Ref.hpp"

namespace engine {
class TextWidget;
}

namespace game {

class MoneyManager : public engine::Component {
public:
    int tempMoney = 0; // the balance shown; read by others, changed only through AddMoney and CountIn

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void OnCreate() override;
    void Update() override;

    // Changes the balance by countToAdd, held at the 32-bit limits so a rich player
    // never wraps to a negative balance; plays the soft impact and the label's clip
    // and stores "Money" (with any deposit still coming in). Callers keep deductions
    // within the balance.
    void AddMoney(int countToAdd);
    // Stores the balance with amount added, in one write, so that a kill keeps all of a payout or none;
    // the balance shown stays until CountIn brings it in.
    void Deposit(int amount);
    // Shows part of the deposits coming in: the balance shown moves by countToAdd, never past the stored
    // one, with the soft impact and the label's clip, and nothing is written.
    void CountIn(int countToAdd);

private:
    void ShowBalance();
    void Changed();

    engine::Ref<engine::TextWidget> moneyText;
    int stored_ = 0; // the balance as stored: ahead of tempMoney by what is deposited and not yet shown
};

} // namespace game
