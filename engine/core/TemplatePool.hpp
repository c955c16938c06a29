#pragma once
// Copies of templates for short-lived effects, made once and used again: a copy whose time is up is
// hidden and kept in its scene instead of destroyed, and the next Spawn of the same template in that
// scene shows it where asked. A scene's kept copies go with the scene.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Weak.hpp"

namespace engine {

class Engine;
class SceneObject;
class Template;

class TemplatePool {
public:
    explicit TemplatePool(Engine& engine) : engine_(engine) {}
    TemplatePool(const TemplatePool&) = delete;
    TemplatePool& operator=(const TemplatePool&) = delete;

    // An active copy of source at position and rotation, a root of the active scene: a kept one when
    // there is one, else a new Instantiate. After lifetime seconds it is hidden and kept, at the end of
    // the frame, where a Destroy with that delay would have taken it. A kept copy comes back as a new
    // one would: its components are enabled again, start again before their next Update and come last
    // in creation order (they keep their place in the Update order). Their own state is as the effect
    // left it, so the lifetime must outlast the effect. The copy is the pool's: destroying it is allowed
    // (it is then not kept), keeping a pointer to it past its lifetime is not.
    SceneObject& Spawn(const Template& source, Vec3 position, Quat rotation, float lifetime);

    // An effect that is over before its lifetime: a copy of the pool's is hidden and kept at the end of
    // this frame, as when its time is up; any other object is destroyed.
    void End(SceneObject& object);

    // Internal, at the end of the frame: hides and keeps the copies whose lifetime is up.
    void ReturnDue(double now);
    // Copies of source kept for reuse in the active scene.
    size_t KeptCount(const Template& source) const;

private:
    struct Out {
        Weak<SceneObject> object;
        const Template* source;
        double due;
    };
    // A kept copy that can be shown again: still in memory, not destroyed, in the active scene.
    bool Usable(const Weak<SceneObject>& copy) const;

    Engine& engine_;
    std::vector<Out> out_;
    std::unordered_map<const Template*, std::vector<Weak<SceneObject>>> kept_;
};

} // namespace engine
