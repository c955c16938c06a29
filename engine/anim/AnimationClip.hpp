#pragma once
// An authored animation: curves over the clip's time that drive properties of
// the animated object or of a descendant found by a relative path, and events
// that call an operation of the animated object's components at given times.
// Read from content/clips/NAME.json (the format is described in AnimationClip.cpp).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Curve.hpp"

namespace engine {

class Component;
class ComponentRegistry;
class Engine;
class SceneObject;

// What happens past the clip's length.
enum class ClipWrap {
    Once,        // stops at the end (the end's values stay)
    Loop,        // starts over
    PingPong,    // runs back to the start, then forward again
    ClampForever // holds the end's values and keeps playing
};

enum class ClipProperty {
    // Local position, rotation (Euler degrees) and scale, axis by axis.
    PositionX,
    PositionY,
    PositionZ,
    RotationX,
    RotationY,
    RotationZ,
    ScaleX,
    ScaleY,
    ScaleZ,
    Active, // active above 0.5
    Alpha,  // colour alpha of the target's image and text widgets, 3-D labels and mesh materials
    Field   // a number field of a component, by type and field name
};

struct ClipCurve {
    std::string path; // names from the animated object, "A/B"; empty for the object itself
    ClipProperty property = ClipProperty::PositionX;
    std::string component; // Field: the component's registered type name
    std::string field;     // Field: the field's name in its Fields list
    Curve curve;
};

struct ClipEvent {
    float time = 0;
    std::string operation; // called on every component of the animated object that has it
    int argument = 0;
};

class AnimationClip {
public:
    std::string name;
    float length = 1;
    ClipWrap wrap = ClipWrap::Once;
    std::vector<ClipCurve> curves;
    std::vector<ClipEvent> events; // in time order

    // Reads a parsed clip document. Any malformed value, an unknown component type or a field that
    // is not a number throws ContentError naming file and the JSON pointer. registry may be null
    // (then component fields are not checked).
    static AnimationClip Read(const nlohmann::json& doc, const std::string& file, std::string name,
                              const ComponentRegistry* registry);
    // clips/NAME.json through the engine's resources.
    static AnimationClip Load(Engine& engine, std::string_view name);

    // The clip time after playing for elapsed seconds.
    float TimeAt(double elapsed) const;
    // True when a clip of this wrap has come to its end after elapsed seconds.
    bool EndsAt(double elapsed) const { return wrap == ClipWrap::Once && elapsed >= length; }
    // Events whose time is passed in (from, to] of playing time (from included when includeFrom), each
    // once per pass, in order: pairs of playing time and index into events.
    std::vector<std::pair<double, size_t>> EventsBetween(double from, double to, bool includeFrom) const;
    // Writes the curves' values at clip time t to root and its descendants; missing targets are skipped.
    void Apply(SceneObject& root, float t) const;
};

// Sets a number field (float, int rounded, bool above 0.5) of a component by its Fields name.
// False when the component has no number field of that name.
bool SetNumberField(Component& component, std::string_view field, float value);

} // namespace engine
