#pragma once
// A line of screen-space text, drawn in its object's RectLayout rectangle
// (centred on the object's position when it has none).
#include <string>

#include "engine/core/Color.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/ComponentList.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Tinted.hpp"
#include "engine/ui/TextAlignment.hpp"

namespace engine {

class TextWidget final : public Component, public Tinted {
public:
    static const AutoRegistration registration;
    std::string text;
    Color color = Color::White();
    float fontSize = 48; // reference pixels per line
    TextAlignment alignment = TextAlignment::Center;
    std::string font; // font resource name; empty for the default font

    void SetAlpha(float alpha) override { color.a = alpha; }

    void Fields(FieldVisitor& v) override {
        v.Visit("text", text);
        v.Visit("color", color);
        v.Visit("fontSize", fontSize);
        v.Visit("alignment", alignment);
        v.Visit("font", font);
    }
    // In the frame builder's list while enabled on an active object.
    void OnEnable() override { JoinList(*this); }
    void OnDisable() override { LeaveList(*this); }
};

} // namespace engine
