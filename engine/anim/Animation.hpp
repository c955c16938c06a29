#pragma once
// Plays authored clips on its object: one clip at a time, advanced at the
// frame's animation point (after delayed calls and routines, before
// LateUpdate). A clip started during a frame shows its start at that frame's
// animation point; each later frame moves it on by the frame time.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace engine {

class AnimationClip;

class Animation : public Component {
public:
    static const AutoRegistration registration;
    std::vector<std::string> clips; // names under content/clips/
    std::string clip;               // the default clip, played by Play()
    bool playAutomatically = true;  // plays the default clip whenever the component is enabled

    Animation() = default;
    // A copy takes the authored fields and starts stopped.
    Animation(const Animation& other);

    void Fields(FieldVisitor& v) override;
    // Reads every clip now, so a bad clip file stops the load that brought it.
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // Plays the default clip, or the named one, from its start; a clip that is playing restarts.
    // A name that is neither the default nor in clips writes an error line and changes nothing.
    void Play();
    void Play(std::string_view name);
    void Stop();
    bool IsPlaying() const { return current_ != nullptr; }
    bool IsPlaying(std::string_view name) const;
    // Name of the playing clip; empty when stopped.
    std::string_view PlayingClip() const;
    // Seconds since the playing clip started.
    double PlayingTime() const { return elapsed_; }

    // Internal: the animation system moves the playing clip on by dt, writes its values and fires
    // the events passed.
    void Advance(float dt);

private:
    void FireEvent(const std::string& operation, int argument, const AnimationClip& from);

    const AnimationClip* current_ = nullptr;
    double elapsed_ = 0;
    bool fresh_ = false; // not yet shown since Play
    uint64_t plays_ = 0; // counts Play and Stop, so an event that calls either is noticed
};

} // namespace engine
