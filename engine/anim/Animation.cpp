/*
 * Keeps one clip and a playing time for its object; each Advance moves the time on, writes the
 * clip's pose and then calls the operations of the events passed. Play and Stop only change that
 * state, so the object itself stays as it is until the next Advance. The animation system holds
 * the component between OnEnable and OnDisable.
 */
#include "engine/anim/Animation.hpp"

#include <algorithm>

#include "engine/anim/AnimationClip.hpp"
#include "engine/anim/AnimationSystem.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/SceneObject.hpp"

namespace engine {

const AutoRegistration Animation::registration{[](ComponentRegistry& r) {
    // Play is overloaded, so the cast picks the form without arguments.
    r.Register<Animation>("Animation")
        .Op("Play", static_cast<void (Animation::*)()>(&Animation::Play))
        .Op("Stop", &Animation::Stop);
}};

Animation::Animation(const Animation& other)
    : Component(other), clips(other.clips), clip(other.clip), playAutomatically(other.playAutomatically) {}

void Animation::Fields(FieldVisitor& v) {
    v.Visit("clips", clips);
    v.Visit("clip", clip);
    v.Visit("playAutomatically", playAutomatically);
}

void Animation::OnCreate() {
    AnimationSystem& system = Animations(GetEngine());
    if (!clip.empty()) system.Clip(GetEngine(), clip);
    for (const std::string& name : clips) system.Clip(GetEngine(), name);
}

void Animation::OnEnable() {
    Animations(GetEngine()).Add(*this);
    if (playAutomatically && !clip.empty()) Play();
}

// The playing clip and its time are kept, so enabling again goes on from there unless
// playAutomatically restarts it.
void Animation::OnDisable() {
    Animations(GetEngine()).Remove(*this);
}

void Animation::Play() {
    Play(clip);
}

void Animation::Play(std::string_view name) {
    // An empty name is never known, so Play() without a default clip ends in the error line.
    bool known =
        !name.empty() && (name == clip || std::find(clips.begin(), clips.end(), name) != clips.end());
    if (!known) {
        GetLog().Error("The animation '" + std::string(name) + "' cannot be played: '" + Object().Name() +
                       "' has no such clip");
        return;
    }
    // Only the address is kept, so the clip must stay in place while it plays.
    current_ = &Animations(GetEngine()).Clip(GetEngine(), name);
    elapsed_ = 0;
    fresh_ = true;
    ++plays_;
}

void Animation::Stop() {
    current_ = nullptr;
    elapsed_ = 0;
    fresh_ = false;
    ++plays_;
}

bool Animation::IsPlaying(std::string_view name) const {
    return current_ && current_->name == name;
}

std::string_view Animation::PlayingClip() const {
    return current_ ? std::string_view(current_->name) : std::string_view();
}

void Animation::Advance(float dt) {
    if (!current_) return;
    const AnimationClip& c = *current_;
    const uint64_t play = plays_;
    const double from = elapsed_;
    const bool includeFrom = fresh_;
    // After Play, Advance(0.1) covers time 0 alone, including an event at 0; the next covers (0,
    // 0.1], so that event does not fire twice.
    if (!fresh_) elapsed_ += dt;
    fresh_ = false;
    const double to = elapsed_;
    const bool ends = c.EndsAt(to);

    c.Apply(Object(), c.TimeAt(to));
    for (const auto& [when, index] : c.EventsBetween(from, to, includeFrom)) {
        const ClipEvent& e = c.events[index];
        FireEvent(e.operation, e.argument, c);
        // An event that played, stopped or hid this animation decides what comes next.
        if (plays_ != play || !IsActiveAndEnabled()) return;
    }
    // elapsed_ keeps its final value here, unlike in Stop.
    if (ends) {
        current_ = nullptr;
        ++plays_;
    }
}

void Animation::FireEvent(const std::string& operation, int argument, const AnimationClip& from) {
    // Gathered before any call, since an operation may change the component list.
    std::vector<Component*> receivers;
    for (auto& c : Object().Components())
        if (!c->IsDestroyed() && c->Type().FindOperation(operation)) receivers.push_back(c.get());
    if (receivers.empty()) {
        GetLog().Error("Animation event '" + operation + "' of clip '" + from.name + "' on '" +
                       Object().Name() + "' has no receiver");
        return;
    }
    // Checked again because an earlier receiver may have destroyed this one.
    for (Component* c : receivers)
        if (!c->IsDestroyed()) c->CallOperation(operation, argument);
}

} // namespace engine
