/*
 * Finds the button under a screen point and carries its press to a component operation named in
 * scene data. FindAt and SurfaceAt walk the engine's button list with Holds as their shared hit
 * test. Press looks the binding up by name on each call, so the bound fields may change between
 * presses and a wrong name shows only when pressed.
 */
#include "engine/ui/Button.hpp"

#include <utility>

#include "engine/core/Engine.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/SoundPlayer.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectLayout.hpp"

namespace engine {

const AutoRegistration Button::registration{
    [](ComponentRegistry& r) { r.Register<Button>("Button").Listed(); }};

void Button::Fields(FieldVisitor& v) {
    v.Visit("target", target);
    v.Visit("component", component);
    v.Visit("operation", operation);
    v.Visit("argument", argument);
    v.Visit("interactable", interactable);
    v.Visit("surface", surface);
}

bool Button::Press() {
    if (!interactable || !IsActiveAndEnabled() || operation.empty()) return false;
    GetAudio().Play(kPressSound);
    auto fail = [&](const std::string& why) {
        GetLog().Error("Button '" + Object().Name() + "': " + why);
        return false;
    };
    // A target that was destroyed has no component left to call.
    if (target.Gone()) return fail("no " + component + " on its target, which was destroyed");
    // A target left unset means the button's own object; a destroyed one was turned away above and
    // does not fall back to it.
    SceneObject& on = target ? *target : Object();
    const ComponentType* type = GetEngine().Registry().Find(component);
    if (!type) return fail("no component type named '" + component + "'");
    for (auto& c : on.Components()) {
        // The first live component of exactly this type settles the press, even when it lacks the
        // operation and another one follows.
        if (c->IsDestroyed() || &c->Type() != type) continue;
        if (!c->CallOperation(operation, argument))
            return fail(component + " has no operation '" + operation + "'");
        return true;
    }
    return fail("no " + component + " on '" + on.Name() + "'");
}

bool Button::Holds(Vec2 screenPoint) const {
    if (!interactable || !Enabled()) return false;
    const auto* layout = GetComponent<RectLayout>();
    return layout && layout->ScreenRect().Contains(screenPoint);
}

Button* Button::FindAt(Engine& engine, Vec2 screenPoint) {
    // Drawn on top: the canvas's sorting order, then the element's draw order, then the later element.
    Button* hit = nullptr;
    std::pair<int, int> top;
    for (Button* b : engine.Lists().Of<Button>().Items()) {
        if (!b->Holds(screenPoint)) continue;
        const Canvas* canvas = b->Object().GetComponentInParent<Canvas>();
        std::pair<int, int> order{canvas ? canvas->sortingOrder : 0, RectLayout::DrawOrderOf(b->Object())};
        // Pairs compare the canvas first, so (1, 0) beats (0, 5); on a tie, >= lets the later
        // button in the list win.
        if (!hit || order >= top) hit = b, top = order;
    }
    return hit;
}

bool Button::SurfaceAt(Engine& engine, Vec2 screenPoint) {
    // Unlike in FindAt, a surface counts here even when another button lies over it.
    for (Button* b : engine.Lists().Of<Button>().Items())
        if (b->IsSurface() && b->Holds(screenPoint)) return true;
    return false;
}

} // namespace engine
