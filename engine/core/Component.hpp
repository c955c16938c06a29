#pragma once
// Behaviour attached to a scene object. The engine calls the hooks at fixed
// points of the frame (see Engine.hpp for the order). A destroyed component
// gets no more hooks, routines or delayed calls, and is freed at the end of the
// frame: whoever keeps it past that holds a Ref or a Weak, which then reads null.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/FieldVisitor.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Weak.hpp"

namespace engine {

class Collider;
class ComponentType;
class Engine;
class Scene;
class SceneObject;
class Transform;
class Input;
class Log;
class Random;
class SoundPlayer;
class SceneManager;
struct Time;

class Component {
public:
    Component();
    // Copies carry the fields (their derived members) but none of the bookkeeping.
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // Lists the fields for loading, copying references and dumping state.
    virtual void Fields(FieldVisitor&) {}

    // Called when the component is added by code at run time (not loaded or
    // copied), before any other hook: the place for defaults that depend on the object.
    virtual void Reset() {}
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnDestroy() {}
    // Once, when the component's scene is about to be freed, for the components
    // still in it (those destroyed in an earlier frame are gone already).
    virtual void OnSceneUnload() {}

    SceneObject& Object() const { return *object_; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    Engine& GetEngine() const;
    const ComponentType& Type() const { return *type_; }

    const Time& GetTime() const;
    Input& GetInput() const;
    Log& GetLog() const;
    Random& GetRandom() const;
    SceneManager& GetScenes() const;
    // The sound service (the settings store is engine::Settings in the store floor).
    SoundPlayer& GetAudio() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyed_; }
    bool HasStarted() const { return started_; }

    // Runs the routine to its first wait now; it resumes in later frames.
    // Does nothing (one error line) on a destroyed component or an inactive object.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    // Delayed calls of this component's registered operations, by name.
    void Invoke(std::string_view operation, float seconds);
    void CancelInvoke(std::string_view operation);
    void CancelInvoke();
    bool IsInvoking(std::string_view operation) const;
    // Calls a registered operation now; false when there is none of that name.
    bool CallOperation(std::string_view operation, int argument = 0);

    // Defined in SceneObject.hpp.
    template <class T> T* GetComponent() const;
    template <class T> Weak<T> WeakRef() { return Weak<T>(static_cast<T*>(this), life_); }
    const LifeToken& Life() const { return life_; }
    uint64_t Serial() const { return serial_; }

private:
    friend class SceneObject;
    friend class Engine;
    friend class ComponentRegistry;
    // Into or out of its type's ComponentList, for a type registered Listed; beside OnEnable and OnDisable.
    void JoinTypeList(bool join);

    SceneObject* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    uint64_t serial_ = 0;
    bool enabled_ = true;
    bool registered_ = false;
    bool created_ = false;
    bool enableCalled_ = false;
    bool started_ = false;
    bool dormant_ = false; // unstarted and off the engine's start list while inactive
    bool destroyed_ = false;
    bool hasRoutines_ = false;
    LifeToken life_;
};

} // namespace engine
