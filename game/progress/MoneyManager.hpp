#pragma once
// The money balance of a level scene: loaded from the store on creation, shown
// on the label this component sits on, changed only by AddMoney, which stores it
// at once. Key M adds 100 in every build.
#include "engine/core/Component.hpp"

namespace engine {
class TextWidget;
}

namespace game {

class MoneyManager : public engine::Component {
public:
    // The manager of the scene on screen; the last one created wins.
    static MoneyManager* Instance;

    int tempMoney = 0; // the balance; read by others, changed only through AddMoney

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;

    // Changes the balance by countToAdd, held at the 32-bit limits so a rich player
    // never wraps to a negative balance; plays the soft impact and the label's clip
    // and stores "Money". Callers keep deductions within the balance.
    void AddMoney(int countToAdd);

private:
    void ShowBalance();

    engine::TextWidget* moneyText = nullptr;
};

} // namespace game
