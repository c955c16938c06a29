#pragma once
// The hint box that teaches eating a snake and eating a sphere: a sensor on the
// track shows it with one of the two pictures, and it hides again after a while.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Ref.hpp"

namespace engine {
class Animation;
}

namespace game {

enum class TutorialType : int { EatSnake = 0, EatSphere = 1 };

class TutorialBox : public engine::Component {
public:
    TutorialType tutorialType = TutorialType::EatSnake;

    void Fields(engine::FieldVisitor& v) override { v.Visit("tutorialType", tutorialType); }
    static const engine::AutoRegistration registration;
    void OnCreate() override;
    void Start() override;
    void ShowTutorialBox(TutorialType type, float hideAfterSeconds);
    void HideTutorialBox();

private:
    engine::Ref<engine::Animation> anim;
};

} // namespace game
