#pragma once
// Counts down from startingTime, shows the whole seconds left, empties its image
// in step and colours it from the palette, and hides its object on the frame
// after the time is up. Nothing else is told.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Gradient.hpp"
#include "engine/core/Ref.hpp"

namespace engine {
class ImageWidget;
class TextWidget;
} // namespace engine

namespace game {

class CountDownTimer : public engine::Component {
public:
    float startingTime = 5; // seconds; must be above 0
    engine::Ref<engine::ImageWidget> timerFilledImage;
    engine::Gradient colorPalette; // the image's colour by its fill amount

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    bool isTimeUp = false;
    float currentTime = 0; // set once per lifetime: shown again after the end, it hides at once
    engine::Ref<engine::TextWidget> countDownText;
};

} // namespace game
