/*
 * Keeps a list of raw pointers to animations and advances them once a frame. Step walks a copy of
 * that list while Add, Remove and SceneUnloading edit the original; the last two also null their
 * entries in the copy, so the walk skips whatever has left. Clips are loaded on demand and kept by
 * name.
 */
#include "engine/anim/AnimationSystem.hpp"

#include <algorithm>

#include "engine/anim/Animation.hpp"
#include "engine/anim/AnimationClip.hpp"
#include "engine/core/SceneObject.hpp"

namespace engine {

const SystemRegistration AnimationSystem::registration{[](Engine& e) {
    AnimationSystem& animations = e.Adopt(std::make_unique<AnimationSystem>());
    e.AddPhase(FramePhase::Animation, [&animations](Engine& engine) { animations.Step(engine); });
    e.OnSceneUnloading([&animations](Scene& scene) { animations.SceneUnloading(scene); });
}};

AnimationSystem& Animations(Engine& engine) {
    return engine.Get<AnimationSystem>();
}

AnimationSystem::AnimationSystem() = default;
AnimationSystem::~AnimationSystem() = default;

void AnimationSystem::Step(Engine& engine) {
    // Events may start, stop, enable or disable animations; walk a copy.
    stepping_ = animations_;
    float dt = engine.GetTime().deltaTime;
    // An animation added during the walk is only in animations_, so it first advances on the next
    // step.
    for (size_t i = 0; i < stepping_.size(); ++i) {
        Animation* a = stepping_[i];
        if (a && a->IsActiveAndEnabled()) a->Advance(dt);
    }
    stepping_.clear();
}

void AnimationSystem::SceneUnloading(Scene& scene) {
    auto inScene = [&](Animation* a) { return a && a->Object().GetScene() == &scene; };
    std::erase_if(animations_, inScene);
    // Nulling instead of erasing keeps Step's index valid when this runs inside its loop.
    for (Animation*& a : stepping_)
        if (inScene(a)) a = nullptr;
}

const AnimationClip& AnimationSystem::Clip(Engine& engine, std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return *it->second;
    // Load runs before the map is touched, so a throw leaves no entry and the next call tries
    // again.
    auto clip = std::make_unique<AnimationClip>(AnimationClip::Load(engine, name));
    return *clips_.emplace(std::string(name), std::move(clip)).first->second;
}

void AnimationSystem::Add(Animation& animation) {
    if (std::find(animations_.begin(), animations_.end(), &animation) == animations_.end())
        animations_.push_back(&animation);
}

void AnimationSystem::Remove(Animation& animation) {
    std::erase(animations_, &animation);
    for (Animation*& a : stepping_)
        if (a == &animation) a = nullptr;
}

} // namespace engine
