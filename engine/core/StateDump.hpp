#pragma once
// The loaded scenes as JSON: every object with its name, tag, layer, active
// flag, pose and each component's fields, in the order the component lists
// them; and how often each sound effect was played. Two runs that behaved the same give the same dump, so
// replays and determinism can be checked by comparing them.
#include <nlohmann/json.hpp>

namespace engine {

class Engine;
class SceneObject;

nlohmann::ordered_json DumpState(Engine& engine);
nlohmann::ordered_json DumpObject(const SceneObject& object);

} // namespace engine
