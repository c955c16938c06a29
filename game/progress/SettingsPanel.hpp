#pragma once
// The small panel the start screen's gear opens: a switch for sound and one for
// haptics, each showing its state, and a close control. The component sits on
// the panel's own object, which is hidden until the gear is pressed.
#include "engine/core/Color.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Ref.hpp"

namespace engine {
class ImageWidget;
class TextWidget;
} // namespace engine

namespace game {

class SettingsPanel : public engine::Component {
public:
    engine::Ref<engine::TextWidget> soundState; // "ON" or "OFF"
    engine::Ref<engine::TextWidget> vibrationState;
    engine::Ref<engine::ImageWidget> soundBack; // takes onColor or offColor
    engine::Ref<engine::ImageWidget> vibrationBack;
    engine::Color onColor = engine::Color::White();
    engine::Color offColor = engine::Color::White();

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    // Shows the stored switches each time the panel opens.
    void OnEnable() override;

    // The gear: opens the panel, or closes it when open.
    void ShowOrHide();
    void Close();
    // Each turns its switch over, stores it and shows it; turned on, it plays once so the player
    // hears or feels that it works.
    void SwitchSound();
    void SwitchVibration();

private:
    void Show();
};

} // namespace game
