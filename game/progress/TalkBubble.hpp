#pragma once
// A speaker's name and a speech text, set by authored bindings.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Ref.hpp"

namespace engine {
class TextWidget;
}

namespace game {

class TalkBubble : public engine::Component {
public:
    // May stay unset; UpdateNameText then does nothing.
    engine::Ref<engine::TextWidget> nameText;
    engine::Ref<engine::TextWidget> bubbleText;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void OnCreate() override;

    void UpdateNameText(const std::string& newName);
    void UpdateBubbleText(const std::string& newBubbleText);
};

} // namespace game
