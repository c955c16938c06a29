/*
 * Carries a component's requests to the engine. The getters go through the owning object, so the
 * component must be attached before they are used. Switching a component on or off runs the paired
 * hooks at once, while routines and delayed calls are kept by the engine with this component as
 * their owner.
 */
#include "engine/core/Component.hpp"

#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Engine.hpp"

#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"

namespace engine {

Component::Component() : life_(std::make_shared<const char>(0)) {}

// The copy has a lifetime of its own, hence a new life token; object, serial and hook flags start
// at their defaults.
Component::Component(const Component& other)
    : type_(other.type_), enabled_(other.enabled_), life_(std::make_shared<const char>(0)) {}

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return object_->GetTransform();
}
Scene& Component::GetScene() const {
    return *object_->GetScene();
}
Engine& Component::GetEngine() const {
    return object_->GetEngine();
}
const Time& Component::GetTime() const {
    return GetEngine().GetTime();
}
Input& Component::GetInput() const {
    return GetEngine().GetInput();
}
Log& Component::GetLog() const {
    return GetEngine().GetLog();
}
Random& Component::GetRandom() const {
    return GetEngine().GetRandom();
}
SceneManager& Component::GetScenes() const {
    return GetEngine().GetScenes();
}
SoundPlayer& Component::GetAudio() const {
    return GetEngine().GetAudio();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_) return;
    enabled_ = enabled;
    // Without an active object only the flag changes and no hook runs.
    if (!object_ || !object_->ActiveInHierarchy()) return;
    if (enabled && !enableCalled_) {
        // Set before the hook, so a SetEnabled(false) made inside OnEnable finds the pair open and
        // runs OnDisable.
        enableCalled_ = true;
        JoinTypeList(true);
        OnEnable();
        // Matters only for a component an earlier start pass skipped as inactive; one still
        // waiting on the list stays where it is.
        if (!started_) GetEngine().WakeForStart(*this);
    } else if (!enabled && enableCalled_) {
        enableCalled_ = false;
        JoinTypeList(false);
        OnDisable();
    }
}

void Component::JoinTypeList(bool join) {
    if (type_ && type_->listed) type_->listed(*this, join);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->ActiveInHierarchy();
}

void Component::StartRoutine(Routine routine) {
    if (destroyed_ || !object_ || !object_->ActiveInHierarchy()) {
        GetLog().Error("Routine couldn't be started because the object '" +
                       (object_ ? object_->Name() : "?") + "' is inactive or destroyed");
        return;
    }
    GetEngine().StartRoutine(*this, std::move(routine));
}

void Component::StopAllRoutines() {
    if (hasRoutines_) GetEngine().StopRoutines(*this);
}

void Component::Invoke(std::string_view operation, float seconds) {
    if (destroyed_) return;
    // Checked here so that an unknown name is logged when the call is requested, not when it falls
    // due.
    if (!type_->FindOperation(operation)) {
        GetLog().Error("Trying to invoke '" + std::string(operation) + "' on " + type_->name +
                       ", which has no such operation");
        return;
    }
    GetEngine().ScheduleInvoke(*this, operation, seconds);
}

void Component::CancelInvoke(std::string_view operation) {
    GetEngine().CancelInvokes(*this, operation);
}
void Component::CancelInvoke() {
    // CancelInvokes takes an empty name as every operation of this component.
    GetEngine().CancelInvokes(*this, {});
}
bool Component::IsInvoking(std::string_view operation) const {
    return GetEngine().HasInvoke(*this, operation);
}

bool Component::CallOperation(std::string_view operation, int argument) {
    const Operation* op = type_->FindOperation(operation);
    if (!op) return false;
    op->call(*this, argument);
    return true;
}

} // namespace engine
