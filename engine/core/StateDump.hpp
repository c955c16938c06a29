#pragma once
// The loaded scenes as JSON: every object with its name, tag, layer, active
// flag, pose and each component's fields; and how often each sound effect was
// played. Two runs that behaved the same give the same dump, so replays and
// determinism can be checked by comparing them.
#include <nlohmann/json.hpp>

namespace engine {

class Engine;
class SceneObject;

nlohmann::json DumpState(Engine& engine);
nlohmann::json DumpObject(const SceneObject& object);

} // namespace engine
