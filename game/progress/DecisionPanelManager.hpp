#pragma once
// The decision screen: two texts picked by the stored "Level" from two authored
// lists, and a count-down timer brought up after a delay. What shows the screen
// and what its choices do are authored in the level.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Ref.hpp"

namespace engine {
class TextWidget;
} // namespace engine

namespace game {

class DecisionPanelManager : public engine::Component {
public:
    engine::Ref<engine::SceneObject> timer; // carries the CountDownTimer
    float enableTimerAfterSeconds = 0;
    engine::Ref<engine::TextWidget> decisionText1;
    engine::Ref<engine::TextWidget> decisionText2;
    std::vector<std::string> firstDecisions;  // entry n - 1 for level n
    std::vector<std::string> secondDecisions; // entry n - 1 for level n

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void OnCreate() override;
    // Hides the timer, schedules it, then sets the texts; a list too short for the level stops there.
    void Start() override;

private:
    void EnableTimer();
};

} // namespace game
