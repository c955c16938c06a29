#pragma once
// A speaker's name and a speech text, set by authored bindings.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace engine {
class TextWidget;
}

namespace game {

class TalkBubble : public engine::Component {
public:
    static TalkBubble* Instance;

    engine::TextWidget* nameText = nullptr;
    engine::TextWidget* bubbleText = nullptr;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void OnCreate() override;
    void OnDestroy() override;

    void UpdateNameText(const std::string& newName);
    void UpdateBubbleText(const std::string& newBubbleText);
};

} // namespace game
