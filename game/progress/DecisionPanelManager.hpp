#pragma once
// The decision screen: two texts picked by the stored "Level" from two authored
// lists, and a count-down timer brought up after a delay. What shows the screen
// and what its choices do are authored in the level.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace engine {
class TextWidget;
} // namespace engine

namespace game {

class DecisionPanelManager : public engine::Component {
public:
    static DecisionPanelManager* Instance;

    engine::SceneObject* timer = nullptr; // carries the CountDownTimer
    float enableTimerAfterSeconds = 0;
    engine::TextWidget* decisionText1 = nullptr;
    engine::TextWidget* decisionText2 = nullptr;
    std::vector<std::string> firstDecisions;  // entry n - 1 for level n
    std::vector<std::string> secondDecisions; // entry n - 1 for level n

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void OnCreate() override;
    void OnDestroy() override;
    // Hides the timer, schedules it, then sets the texts; a list too short for the level stops there.
    void Start() override;

private:
    void EnableTimer();
};

} // namespace game
