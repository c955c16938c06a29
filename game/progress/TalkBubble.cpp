/*
 * Publishes itself as links::Bubble on creation and puts a given name or speech into its text
 * widgets. A text whose widget is unbound is dropped.
 */
#include "game/progress/TalkBubble.hpp"

#include "engine/ui/TextWidget.hpp"
#include "game/shared/Links.hpp"

namespace game {

const engine::AutoRegistration TalkBubble::registration{
    [](engine::ComponentRegistry& r) { r.Register<TalkBubble>("TalkBubble"); }};

void TalkBubble::Fields(engine::FieldVisitor& v) {
    v.Visit("nameText", nameText);
    v.Visit("bubbleText", bubbleText);
}

void TalkBubble::OnCreate() {
    // A bubble created later takes the link over from an earlier one.
    links::Bubble = this;
}

void TalkBubble::UpdateNameText(const std::string& newName) {
    if (nameText) nameText->text = newName;
}

void TalkBubble::UpdateBubbleText(const std::string& newBubbleText) {
    if (bubbleText) bubbleText->text = newBubbleText;
}

} // namespace game
