#pragma once
// Builds scene objects from JSON documents: scenes (an "objects" array) and
// templates (one root object). Every problem is a ContentError naming the file
// and the JSON pointer of the bad value.
//
// An object: {"name", "id", "template", "tag", "layer", "active", "position",
// "rotation" (Euler degrees), "scale", "components": [{"type", "enabled", fields...}],
// "children": [...], "overrides": {"Child/Path:Type.field": value}}.
// A reference field holds an object's "id", a path of names from a root of the
// same file ("Canvas/StartPanel"), "." for the owning object, or null.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/JsonCursor.hpp"

namespace engine {

class Component;
class Curve;
class Engine;
class Gradient;
class Scene;
class SceneObject;
struct Material;
class Transform;

class SceneLoader {
public:
    SceneLoader(Engine& engine, std::string file);

    // Builds every object of a scene document into scene, which must not be live.
    void BuildScene(const nlohmann::json& doc, Scene& scene);
    // Builds a template document's root object into scene.
    SceneObject& BuildRoot(const nlohmann::json& doc, Scene& scene);

private:
    struct Context;
    SceneObject& BuildObject(const JsonCursor& j, Scene& scene, Transform* parent, Context& ctx);
    void CountBuilt(size_t objects, const JsonCursor& at, Context& ctx);
    void Resolve(Context& ctx);

    Engine& engine_;
    std::string file_;
};

// Values that other readers (clips, materials) share.
Material ReadMaterial(const JsonCursor& c);
void ReadCurve(const JsonCursor& c, Curve& out);
void ReadGradient(const JsonCursor& c, Gradient& out);

} // namespace engine
