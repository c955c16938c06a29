#pragma once
// Advances the enabled Animation components at the frame's animation point
// and keeps the clips read from content, each read once.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.hpp"

namespace engine {

class Animation;
class AnimationClip;

class AnimationSystem final {
public:
    // Adopted by every engine, stepped at FramePhase::Animation.
    static const SystemRegistration registration;

    AnimationSystem();
    ~AnimationSystem();

    void Step(Engine& engine);
    // Forgets the animations of a scene about to be freed.
    void SceneUnloading(Scene& scene);

    // clips/NAME.json, read on first use; throws ContentError for a missing or bad file.
    const AnimationClip& Clip(Engine& engine, std::string_view name);

    // Internal: animations take part while enabled on an active object.
    void Add(Animation& animation);
    void Remove(Animation& animation);

private:
    std::vector<Animation*> animations_;
    std::vector<Animation*> stepping_; // this step's list; entries that leave meanwhile are nulled
    std::map<std::string, std::unique_ptr<AnimationClip>, std::less<>> clips_;
};

// The engine's animations.
AnimationSystem& Animations(Engine& engine);

} // namespace engine
