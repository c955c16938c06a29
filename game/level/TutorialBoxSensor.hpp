#pragma once
// An invisible volume on the track that opens the hint box with its hint when
// the player's head enters it, and goes.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "game/level/TutorialBox.hpp"

namespace game {

class TutorialBoxSensor : public engine::Component {
public:
    TutorialType typeOfTutorialToShow = TutorialType::EatSnake;
    float tutorialShowDuration = 5;

    void Fields(engine::FieldVisitor& v) override {
        v.Visit("typeOfTutorialToShow", typeOfTutorialToShow);
        v.Visit("tutorialShowDuration", tutorialShowDuration);
    }
    static const engine::AutoRegistration registration;
    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
