#pragma once
// A screen-space picture or plain rectangle, tinted by its colour, drawn in its
// object's RectLayout rectangle. The image's name is its object's name. A fill
// method shows only the fill amount of it (a progress bar or a timer).
#include <string>

#include "engine/core/Color.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/ComponentList.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Tinted.hpp"

namespace engine {

enum class FillMethod {
    None,       // whole image
    Horizontal, // from the left edge
    Vertical,   // from the bottom edge
    Radial      // clockwise from the top
};

class ImageWidget final : public Component, public Tinted {
public:
    static const AutoRegistration registration;
    Color color = Color::White();
    std::string sprite; // texture resource name; empty draws the colour alone
    FillMethod fillMethod = FillMethod::None;

    void SetAlpha(float alpha) override { color.a = alpha; }

    void Fields(FieldVisitor& v) override {
        v.Visit("color", color);
        v.Visit("sprite", sprite);
        v.Visit("fillMethod", fillMethod);
        float f = fillAmount_;
        v.Visit("fillAmount", f);
        SetFillAmount(f);
    }
    // In the frame builder's list while enabled on an active object.
    void OnEnable() override { JoinList(*this); }
    void OnDisable() override { LeaveList(*this); }

    const std::string& Name() const { return Object().Name(); }
    // The shown fraction, in [0, 1].
    float FillAmount() const { return fillAmount_; }
    // Limits the value to [0, 1]; a NaN empties the image.
    void SetFillAmount(float amount) { fillAmount_ = amount == amount ? Clamp01(amount) : 0.0f; }

private:
    float fillAmount_ = 1;
};

} // namespace engine
