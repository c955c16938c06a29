#pragma once
// A pressable screen-space control, bound in scene data to an operation of a
// component: the target object, the component's type name, the operation's name
// and an int argument (operations without one ignore it). A button bound to no
// operation is a surface, a panel's background: it takes the presses that land
// on it, so they reach neither what is below nor the game, and does nothing. One
// marked surface is both: a tap on it calls its operation (the dimming around a
// panel closes it), a drag from it stays off the game.
#include <string>
#include <string_view>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"

namespace engine {

class Engine;
class SceneObject;

class Button : public Component {
public:
    static const AutoRegistration registration;
    Ref<SceneObject> target; // null binds to the button's own object
    std::string component;   // registered type name, e.g. "UpgradablesManager"
    std::string operation;   // registered operation name, e.g. "TryToUpgrade"
    int argument = 0;
    bool interactable = true;
    bool surface = false; // with an operation: also a surface, as the dimming around a panel is

    // The click every press that goes through plays.
    static constexpr std::string_view kPressSound = "ButtonPress";

    void Fields(FieldVisitor& v) override;

    // Plays kPressSound and calls the bound operation on the target's first component of that type.
    // Does nothing on a button bound to no operation, or one not interactable or not enabled on an active
    // object.
    // An unbound type, a missing component or operation writes an error line. True when the operation was
    // called.
    bool Press();

    // The top-most interactable, active button whose rectangle holds a screen point; nullptr when none.
    static Button* FindAt(Engine& engine, Vec2 screenPoint);
    // Whether an interactable, active surface's rectangle holds a screen point: a panel is there.
    static bool SurfaceAt(Engine& engine, Vec2 screenPoint);

    // Bound to no operation, or marked a surface.
    bool IsSurface() const { return operation.empty() || surface; }

private:
    // Interactable and enabled, with its rectangle holding the point.
    bool Holds(Vec2 screenPoint) const;
};

} // namespace engine
