#pragma once
// The number label above a snake's head.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Ref.hpp"
#include "engine/ui/TextWidget.hpp"

namespace game {

class BodyCountTextSnake : public engine::Component {
public:
    engine::Ref<engine::TextWidget> countText;

    void Fields(engine::FieldVisitor& v) override { v.Visit("countText", countText); }
    static const engine::AutoRegistration registration;
    // The label shows the decimal digits of count, nothing else.
    void UpdateBodyCountText(int count);
};

} // namespace game
