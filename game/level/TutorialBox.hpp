#pragma once
// The hint box that teaches eating a snake and eating a sphere, the invisible
// sensors that open it, and two helpers of the track's look: a billboard for
// labels and a texture tiling that follows an object's length.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace engine {
class Animation;
}

namespace game {

enum class TutorialType : int { EatSnake = 0, EatSphere = 1 };

class TutorialBox : public engine::Component {
public:
    static TutorialBox* Instance;
    TutorialType tutorialType = TutorialType::EatSnake;

    void Fields(engine::FieldVisitor& v) override { v.Visit("tutorialType", tutorialType); }
    static const engine::AutoRegistration registration;
    void OnCreate() override;
    void OnDestroy() override;
    void Start() override;
    void ShowTutorialBox(TutorialType type, float hideAfterSeconds);
    void HideTutorialBox();

private:
    engine::Animation* anim = nullptr;
};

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

class LookAtMainCamera : public engine::Component {
public:
    static const engine::AutoRegistration registration;
    void Start() override;
    void LateUpdate() override;

private:
    engine::Transform* mainCam = nullptr;
};

class SetTextureSeamlessly : public engine::Component {
public:
    float fixTilingAmountOnX = 0.5f;
    float tilingOnY = 2;
    float textureOffsetOnY = 0;

    void Fields(engine::FieldVisitor& v) override {
        v.Visit("fixTilingAmountOnX", fixTilingAmountOnX);
        v.Visit("tilingOnY", tilingOnY);
        v.Visit("textureOffsetOnY", textureOffsetOnY);
    }
    static const engine::AutoRegistration registration;
    void Start() override;
};

} // namespace game
