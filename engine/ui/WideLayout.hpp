#pragma once
// Where a screen-space element sits instead on a screen wider than tall: the RectLayout values
// for a landscape screen, beside the same object's RectLayout, whose authored values stay those
// for an upright one. The canvas picks one set or the other each time it lays the screen out,
// so a layout can use the room a turned screen has at its sides.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Math.hpp"
#include "engine/ui/RectLayout.hpp"

namespace engine {

class WideLayout final : public Component {
public:
    static const AutoRegistration registration;
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    void Fields(FieldVisitor& v) override;
    // Gives layout the wide values or its own upright ones back.
    void Choose(RectLayout& layout, bool wide);

private:
    RectLayout::Placement upright_{};
    bool haveUpright_ = false; // taken from the RectLayout the first time, while it still holds them
    bool wide_ = false;
};

} // namespace engine
