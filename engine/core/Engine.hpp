#pragma once
// The engine: owns the scenes and the services components reach (time, input,
// log, random, scene manager, resources, and by type those the floors above
// adopt: physics, animation, audio, settings) and runs the frame.
//
// Frame order (Step):
//  1. input for the frame is set
//  2. SDK notifications: the service tick, then the main-thread queue
//  3. Start for components that have not started, and for those these Starts create
//  4. the Physics phase: poses synced, new overlaps sent as OnTriggerEnter to both sides
//  5. the keys the loaded scenes bind (Scene::BindKey), then Update, in creation order
//  6. delayed calls that are due; routines waiting on seconds or the next frame
//     resume; then the Animation phase: animations are evaluated
//  7. LateUpdate
//  8. rendering (the render hook: the app's Display, where there is one)
//  9. end-of-frame routines resume
// 10. the destruction queue; then what it destroyed is freed; then a requested scene load
//
// The phases are taken by the systems above core (see SystemRegistration); a scene
// about to be freed is announced to them first (OnSceneUnloading).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ComponentList.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/MainThreadQueue.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Platform.hpp"
#include "engine/core/Registration.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/SoundPlayer.hpp"
#include "engine/core/Time.hpp"

namespace engine {

class Component;
class Random;
class Resources;
class Scene;
class SceneManager;
class SceneObject;
class Template;
class TemplatePool;

// The points of the frame order above that a system takes a turn at.
enum class FramePhase {
    Begin,     // after the services' tick, before their notifications are delivered
    Physics,   // step 4, after the Starts
    Animation, // end of step 6, after the routines
};
inline constexpr size_t kFramePhaseCount = static_cast<size_t>(FramePhase::Animation) + 1;

// A system above core that joins every engine as it is made: it adopts its service and
// takes its frame phases. Define one as a static data member beside the system's class:
//
//     const engine::SystemRegistration FooSystem::registration{[](engine::Engine& e) {
//         FooSystem& foo = e.Adopt(std::make_unique<FooSystem>());
//         e.AddPhase(engine::FramePhase::Physics, [&foo](engine::Engine& engine) { foo.Step(engine); });
//     }};
//
// The libraries holding them link whole (WHOLE_ARCHIVE), like AutoRegistration's.
using SystemRegistration = Registration<Engine>;

// What an engine is made with; the options of a whole run hold it as a member.
struct EngineOptions {
    std::string contentDir;     // folder with scenes/, templates/, resources/, clips/, build.json
    std::string contentOverlay; // searched first, file by file; empty for none
    uint64_t seed = 0;
    bool echoLog = true;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // One frame, in the order above, with the given input and frame time.
    void Step(const FrameInput& input, float dt);

    ComponentRegistry& Registry() { return registry_; }
    // The per-type lists of enabled components that systems walk every frame (see ComponentList.hpp).
    ComponentLists& Lists() { return lists_; }
    Log& GetLog() { return log_; }
    const Time& GetTime() const { return time_; }
    Input& GetInput() { return input_; }
    Random& GetRandom() { return *random_; }
    SceneManager& GetScenes() { return *scenes_; }
    Resources& GetResources() { return *resources_; }
    // The sound service the audio floor provides.
    SoundPlayer& GetAudio() { return Get<SoundPlayer>(); }
    Platform& GetPlatform() { return platform_; }
    MainThreadQueue& GetMainThreadQueue() { return queue_; }
    const EngineOptions& Options() const { return options_; }

    Scene& ActiveScene() { return *active_; }
    Scene& PersistentScene() { return *persistent_; }
    Scene& TemplateScene() { return *templates_; }
    // The active scene and the persistent one, in that order.
    std::vector<Scene*> LoadedScenes();

    // Copies a template or a live object tree; references inside the tree point
    // to the copy. The copy's root is named after the source with a suffix.
    SceneObject& Instantiate(const Template& source, Vec3 position, Quat rotation,
                             Transform* parent = nullptr);
    SceneObject& Instantiate(const Template& source, Transform* parent = nullptr);
    SceneObject& Instantiate(const SceneObject& source, Vec3 position, Quat rotation,
                             Transform* parent = nullptr);
    // Builds a copy of source in scene without running any hooks (loading, templates).
    SceneObject& CloneInto(const SceneObject& source, Scene& scene, Transform* parent);
    // Makes a built tree part of the running world: registers and activates it.
    void GoLive(SceneObject& root);

    // Destruction takes effect at the end of the frame, or when the delay runs out. An object destroyed
    // without delay is IsBeingDestroyed at once: it takes no further contacts in this frame's physics step.
    // What is destroyed is freed at the end of the frame it is destroyed in: keep a Ref or a Weak to it,
    // not a pointer, past that.
    void Destroy(SceneObject& object, float delay = 0);
    void Destroy(Component& component, float delay = 0);

    // Every active component of type T in the loaded scenes, in creation order.
    template <class T> std::vector<T*> FindObjectsOfType();
    template <class T> T* FindObjectOfType();
    SceneObject* FindWithTag(std::string_view tag);
    SceneObject* Find(std::string_view name);

    // Services reached by type: outside ones (the SDKs) that the engine neither owns
    // nor knows, and the systems of the floors above core, which it owns. Service is
    // nullptr when none was provided; Get throws std::logic_error then.
    // Looked up many times a frame (a ray cast asks for the physics): by a slot each type gets once,
    // not by hashing its name.
    template <class T> void Provide(T* service) {
        const size_t slot = ServiceSlot<T>();
        if (services_.size() <= slot) services_.resize(slot + 1, nullptr);
        services_[slot] = service;
    }
    template <class T> T* Service() const {
        const size_t slot = ServiceSlot<T>();
        return slot < services_.size() ? static_cast<T*>(services_[slot]) : nullptr;
    }
    template <class T> T& Get() const {
        if (T* service = Service<T>()) return *service;
        throw std::logic_error(std::string("no service of type ") + typeid(T).name());
    }
    // Owns service and provides it as T, in place of one of that type it owned before (freed now).
    // Owned services outlive the scenes and go in the reverse order of their adoption.
    template <class T> T& Adopt(std::unique_ptr<T> service);

    // The services tick runs at step 2 before the queue is drained.
    void SetServiceTick(std::function<void(float)> tick) { serviceTick_ = std::move(tick); }
    void SetRenderHook(std::function<void()> render) { render_ = std::move(render); }
    // A turn at a phase of every frame, after the turns taken there before.
    void AddPhase(FramePhase phase, std::function<void(Engine&)> step);
    // Told of a scene about to be freed, before its components leave the frame's lists:
    // the place to drop anything that points into it.
    void OnSceneUnloading(std::function<void(Scene&)> notice);
    // Copies of templates for short-lived effects, used again instead of made anew.
    TemplatePool& Pool() { return *pool_; }
    // Internal: used by scene objects, components and the scene manager.
    void RegisterComponent(Component& c);
    // A component that was set aside unstarted because it was inactive may have become active and enabled.
    void WakeForStart(Component& c);
    void StartRoutine(Component& owner, Routine routine);
    void StopRoutines(Component& owner);
    void ScheduleInvoke(Component& owner, std::string_view operation, float seconds);
    void CancelInvokes(Component& owner, std::string_view operation);
    bool HasInvoke(const Component& owner, std::string_view operation) const;
    void DestroyNow(SceneObject& object);
    void DestroyNow(Component& component);
    // A hidden tree shown again by a pool: its components start again and come last in creation order.
    void Reissue(SceneObject& root);
    // Replaces the active scene; called by the scene manager at the end of a frame.
    void SwitchActiveScene(std::unique_ptr<Scene> next);
    uint64_t NextSerial() { return ++serial_; }

    // All live components in creation order (destroyed ones drop out at frame end).
    const std::vector<Component*>& AllComponents() const { return all_; }

private:
    struct RoutineEntry {
        Component* owner;
        Routine::Handle handle;
    };
    struct InvokeEntry {
        Component* owner;
        std::string operation;
        double due;
        uint64_t order;
    };
    struct DestroyEntry {
        Weak<SceneObject> object;
        Weak<Component> component;
        double due;
    };

    void RunStarts();
    void ResumeRoutines(RoutineWait kind);
    void RunInvokes();
    void FlushDestroyed();
    void Compact();
    // Frees, in the loaded scenes, the objects and components destroyed since the last time.
    void FreeDestroyed();
    void ForgetScene(Scene& scene);
    void UnloadScene(Scene& scene);
    void ResumeOne(RoutineEntry& entry);
    void RunPhase(FramePhase phase);

    EngineOptions options_;
    ComponentRegistry registry_;
    ComponentLists lists_; // outlives the scenes: their components leave as they unload
    Log log_;
    Time time_;
    Input input_;
    Platform platform_;
    MainThreadQueue queue_;
    std::unique_ptr<Random> random_;
    // Adopted services, in order; they outlive the scenes (components play sounds as they go).
    std::vector<std::shared_ptr<void>> owned_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<TemplatePool> pool_;
    std::unique_ptr<Scene> templates_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;

    std::vector<Component*> all_;
    // Components yet to start, in creation order. One found inactive leaves the list (Component::dormant_)
    // until it is enabled, so a frame does not re-check every hidden component.
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startBatch_; // what RunStarts is walking, at startCursor_
    size_t startCursor_ = 0;
    int startPass_ = 0;                      // 0 outside RunStarts, 1 in its first batch, 2 in later ones
    std::vector<Component*> startNextFrame_; // woken in RunStarts where its walk has passed them
    std::vector<Component*> updates_;
    std::vector<Component*> lateUpdates_;
    std::vector<RoutineEntry> routines_;
    std::vector<InvokeEntry> invokes_;
    std::vector<DestroyEntry> destroyQueue_;
    std::vector<std::function<void(Engine&)>> phases_[kFramePhaseCount]; // by FramePhase
    std::vector<std::function<void(Scene&)>> unloadNotices_;
    bool needsCompact_ = false;
    bool needsFree_ = false;
    std::vector<Weak<SceneObject>> lostComponents_; // objects a destroyed component of which awaits its free
    uint64_t serial_ = 0;
    uint64_t invokeOrder_ = 0;
    static size_t NextServiceSlot();
    template <class T> static size_t ServiceSlot() {
        static const size_t slot = NextServiceSlot();
        return slot;
    }
    std::vector<void*> services_; // by ServiceSlot
    std::function<void(float)> serviceTick_;
    std::function<void()> render_;
};

template <class T> T& Engine::Adopt(std::unique_ptr<T> service) {
    if (T* old = Service<T>())
        std::erase_if(owned_, [old](const std::shared_ptr<void>& p) { return p.get() == old; });
    T& adopted = *service;
    owned_.push_back(std::shared_ptr<T>(std::move(service)));
    Provide<T>(&adopted);
    return adopted;
}

template <class T> std::vector<T*> Engine::FindObjectsOfType() {
    std::vector<T*> out;
    for (Component* c : all_) {
        if (c->IsDestroyed() || !c->Object().ActiveInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
}

template <class T> T* Engine::FindObjectOfType() {
    for (Component* c : all_) {
        if (c->IsDestroyed() || !c->Object().ActiveInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
}

} // namespace engine
