#pragma once
// The bar that fills as the player's head nears the finish line, with the
// numbers of the level being played and the next one. The head is taken once,
// 0.2 s into the level; the bar follows it until its z reaches the line's.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Routine.hpp"

namespace engine {
class ImageWidget;
class TextWidget;
} // namespace engine

namespace game {

class ProgressBar : public engine::Component {
public:
    engine::Ref<engine::TextWidget> NextLevelText;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void OnCreate() override;
    void Start() override;

    void ChangeFillAmount(float value);

private:
    engine::Routine Follow();
    void ShowProgress();

    engine::Ref<engine::Transform> playerTransform;
    engine::Ref<engine::ImageWidget> im;
    engine::Ref<engine::Transform> finishLineTransform;
    engine::Vec3 startPosOfPlayer{0, 0, 0};
    float startDistanceOfFinishLine = 0;
};

} // namespace game
