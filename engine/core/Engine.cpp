/*
 * Runs the game's frame and keeps the lists behind it: registered components, routines, delayed
 * calls and pending destruction. Step sets the clock and input, then takes starts, physics,
 * updates, delayed calls, routines, late updates and rendering in a fixed order, with destruction
 * and freeing near the end. A copied tree is built while its scene is held back, has its
 * references remapped, and is then registered and activated by GoLive. Hooks may add to the lists
 * being walked, so the frame's loops go by index or over a batch taken out beforehand, and blank
 * or destroyed entries stay until Compact.
 */
#include "engine/core/Engine.hpp"

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "engine/core/Random.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Template.hpp"
#include "engine/core/TemplatePool.hpp"

namespace engine {

namespace {
// Game time is a sum of frame times; a due time reached within this margin counts as reached.
constexpr double kTimeEpsilon = 1e-6;
} // namespace

// The order of construction counts: component types are registered before the resources and scenes
// are made, and the systems are applied once the resources and the scene manager exist but before
// the pool and the three scenes do.
Engine::Engine(EngineOptions options) : options_(std::move(options)), random_(std::make_unique<Random>()) {
    if (options_.contentDir.empty()) options_.contentDir = SNAKEDASH_CONTENT_DIR;
    log_.SetEcho(options_.echoLog);
    AutoRegistration::ApplyAll(registry_);
    random_->Seed(options_.seed);
    resources_ = std::make_unique<Resources>(*this, options_.contentDir);
    if (!options_.contentOverlay.empty()) resources_->AddOverlay(options_.contentOverlay);
    scenes_ = std::make_unique<SceneManager>(*this);
    SystemRegistration::ApplyAll(*this);
    pool_ = std::make_unique<TemplatePool>(*this);
    templates_ = std::make_unique<Scene>(*this, "(templates)", -1, false);
    persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1, true);
    active_ = std::make_unique<Scene>(*this, "Untitled", -1, true);
}

// The entries of owned_ go last and from the back, so each is dropped before those added ahead of
// it.
Engine::~Engine() {
    // Scenes go first, with their hooks, while the lists their components sit in still exist.
    UnloadScene(*active_);
    UnloadScene(*persistent_);
    active_.reset();
    persistent_.reset();
    resources_.reset();
    templates_.reset();
    // A coroutine handle does not free its frame when it goes away, so a routine still listed is
    // destroyed by hand.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    while (!owned_.empty()) owned_.pop_back();
}

// One counter serves the whole process, so a slot number means the same in every engine; it is
// atomic so that two threads cannot draw the same number.
size_t Engine::NextServiceSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

void Engine::AddPhase(FramePhase phase, std::function<void(Engine&)> step) {
    phases_[static_cast<size_t>(phase)].push_back(std::move(step));
}

void Engine::OnSceneUnloading(std::function<void(Scene&)> notice) {
    unloadNotices_.push_back(std::move(notice));
}

// Steps run in the order they were added. A step must not add another to the phase being run, as
// that could move the vector under the loop.
void Engine::RunPhase(FramePhase phase) {
    for (auto& step : phases_[static_cast<size_t>(phase)]) step(*this);
}

// The templates' scene is left out, so look-ups and bound keys do not reach it. The active scene
// comes first, which gives it precedence in Find and FindWithTag.
std::vector<Scene*> Engine::LoadedScenes() {
    return {active_.get(), persistent_.get()};
}

void Engine::Step(const FrameInput& input, float dt) {
    time_.deltaTime = dt;
    time_.time += dt;
    ++time_.frameCount;
    input_.SetFrame(input);

    if (serviceTick_) serviceTick_(dt);
    RunPhase(FramePhase::Begin);
    queue_.Drain();

    RunStarts();

    RunPhase(FramePhase::Physics);

    for (Scene* s : LoadedScenes()) s->RunBoundKeys(input_);
    // The count is taken once and entries are read by index, because an Update may register
    // components and move the vector. Those added now have not started and wait for the next
    // frame.
    for (size_t i = 0, n = updates_.size(); i < n; ++i) {
        Component* c = updates_[i];
        if (c->started_ && c->IsActiveAndEnabled()) c->Update();
    }

    RunInvokes();
    // This pass also resumes the routines waiting for NextFrame, not only those waiting for a
    // time.
    ResumeRoutines(RoutineWait::Seconds);
    RunPhase(FramePhase::Animation);

    for (size_t i = 0, n = lateUpdates_.size(); i < n; ++i) {
        Component* c = lateUpdates_[i];
        if (c->started_ && c->IsActiveAndEnabled()) c->LateUpdate();
    }

    if (render_) render_();

    ResumeRoutines(RoutineWait::EndOfFrame);

    // The order is needed: FlushDestroyed marks components and runs their last hooks, Compact
    // takes the marked ones off the lists, and only then can they be freed without leaving
    // dangling pointers there.
    FlushDestroyed();
    Compact();
    // Last of the frame: nothing this frame still walks what is freed here.
    FreeDestroyed();
    scenes_->EndOfFrame();
}

void Engine::RunStarts() {
    // What a Start creates (a controller copying its head) starts in this same phase, so no
    // Update of the frame meets it unstarted and its Start cannot undo what an Update set.
    startPass_ = 1;
    while (!pendingStart_.empty()) {
        // The waiting list is swapped out because a Start may register more components while the
        // batch is walked. Those form the next batch, and the loop goes on until a pass adds none.
        startBatch_.swap(pendingStart_);
        for (startCursor_ = 0; startCursor_ < startBatch_.size(); ++startCursor_) {
            Component* c = startBatch_[startCursor_];
            if (c->destroyed_) continue;
            if (c->IsActiveAndEnabled()) {
                c->started_ = true;
                c->Start();
            } else {
                c->dormant_ = true; // starts once it is enabled and active
            }
        }
        startBatch_.clear();
        startPass_ = 2;
    }
    startPass_ = 0;
    // pendingStart_ is empty here, so the swap brings in the components woken too late for this
    // phase and leaves startNextFrame_ empty.
    pendingStart_.swap(startNextFrame_);
}

void Engine::WakeForStart(Component& c) {
    if (!c.dormant_ || c.started_ || c.destroyed_) return;
    c.dormant_ = false;
    // Back where it would have stood had it stayed on the list: the first batch of RunStarts holds
    // every waiting component, so one woken ahead of the walk starts in it; one the walk has passed,
    // or woken in a later batch, waits for the next frame.
    auto insert = [&c](std::vector<Component*>& list, size_t from) {
        auto at =
            std::upper_bound(list.begin() + static_cast<std::ptrdiff_t>(from), list.end(), &c,
                             [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
        list.insert(at, &c);
    };
    // With serials 3, 5 and 9 in the first batch and the walk at 5, a woken 7 goes between 5 and 9
    // and starts this frame, while a woken 4 goes to startNextFrame_. Searching from past the
    // cursor keeps the entry being started at its index.
    if (startPass_ == 1 && c.serial_ > startBatch_[startCursor_]->serial_)
        insert(startBatch_, startCursor_ + 1);
    else if (startPass_ != 0)
        insert(startNextFrame_, 0);
    else
        insert(pendingStart_, 0);
}

// A second call for the same component does nothing. The serial is drawn just before the component
// is appended, as the binary search in WakeForStart counts on the start list standing in serial
// order.
void Engine::RegisterComponent(Component& c) {
    if (c.registered_) return;
    c.registered_ = true;
    c.serial_ = NextSerial();
    all_.push_back(&c);
    pendingStart_.push_back(&c);
    if (c.type_->hasUpdate) updates_.push_back(&c);
    if (c.type_->hasLateUpdate) lateUpdates_.push_back(&c);
}

// ---- routines ----

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    wait = RoutineWait::Seconds;
    wakeTime = engine->GetTime().time + w.seconds;
    // ResumeRoutines asks for a later frame than this one, so even a wait of 0 seconds lasts until
    // the next frame. A wait of 0.5 begun at time 2 gives a wake time of 2.5.
    waitFrame = engine->GetTime().frameCount;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = RoutineWait::NextFrame;
    waitFrame = engine->GetTime().frameCount;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(EndOfFrame) {
    wait = RoutineWait::EndOfFrame;
    // Unlike the other waits, this one can end in the frame it began: a routine that reaches it
    // during Update resumes after rendering.
    waitFrame = engine->GetTime().frameCount;
    return {};
}

void Engine::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    h.promise().engine = this;
    owner.hasRoutines_ = true;
    // Listed before its first run, so that ResumeOne finds the entry and the routine can be
    // stopped from within itself.
    routines_.push_back({&owner, h});
    ResumeOne(routines_.back());
}

void Engine::ResumeOne(RoutineEntry& entry) {
    // The vector may grow while the routine runs, so keep only the handle.
    Routine::Handle h = entry.handle;
    Component* owner = entry.owner;
    // None marks the routine as running, which tells StopRoutines to leave the frame alone and let
    // this method destroy it.
    h.promise().wait = RoutineWait::None;
    h.resume();
    bool stopped = true;
    // StopRoutines blanks the entry of a routine stopped during its own run. Finding no entry
    // therefore means the frame has to be destroyed here even though it has not finished.
    for (auto& r : routines_)
        if (r.handle == h && r.owner == owner) {
            stopped = false;
            if (h.done()) r.handle = {};
            break;
        }
    if (stopped || h.done()) {
        // Copied out first, because the promise holding the error goes with the frame; it is then
        // rethrown to whoever resumed the routine.
        std::exception_ptr error = h.promise().error;
        h.destroy();
        if (error) std::rethrow_exception(error);
    }
}

void Engine::ResumeRoutines(RoutineWait kind) {
    const uint64_t frame = time_.frameCount;
    // Routines started during this pass lie beyond n and have already run to their first wait.
    // Stopped or finished ones turn blank but keep their place, so the indices hold.
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        RoutineEntry& r = routines_[i];
        if (!r.handle) continue;
        auto& p = r.handle.promise();
        bool due = false;
        if (kind == RoutineWait::EndOfFrame) {
            due = p.wait == RoutineWait::EndOfFrame && p.waitFrame <= frame;
        } else if (p.waitFrame < frame) {
            due = p.wait == RoutineWait::NextFrame ||
                  (p.wait == RoutineWait::Seconds && time_.time + kTimeEpsilon >= p.wakeTime);
        }
        if (due) ResumeOne(routines_[i]);
    }
}

void Engine::StopRoutines(Component& owner) {
    for (auto& r : routines_) {
        if (r.owner != &owner || !r.handle) continue;
        // A routine that is running right now is destroyed by ResumeOne when it suspends.
        Routine::Handle h = r.handle;
        // The entry is blanked, not erased, since ResumeRoutines may be in the middle of the list;
        // Compact removes it later.
        r.handle = {};
        r.owner = nullptr;
        if (h.promise().wait != RoutineWait::None) h.destroy();
    }
    owner.hasRoutines_ = false;
}

// ---- delayed calls ----

void Engine::ScheduleInvoke(Component& owner, std::string_view operation, float seconds) {
    // A negative delay counts as 0. The rising order number makes calls due at the same time run
    // in the order they were scheduled.
    invokes_.push_back(
        {&owner, std::string(operation), time_.time + std::max(0.0f, seconds), ++invokeOrder_});
}

void Engine::CancelInvokes(Component& owner, std::string_view operation) {
    std::erase_if(invokes_, [&](const InvokeEntry& e) {
        return e.owner == &owner && (operation.empty() || e.operation == operation);
    });
}

bool Engine::HasInvoke(const Component& owner, std::string_view operation) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& e) {
        return e.owner == &owner && (operation.empty() || e.operation == operation);
    });
}

void Engine::RunInvokes() {
    if (invokes_.empty()) return;
    std::vector<InvokeEntry> due;
    // Due calls are moved out before any runs, because an operation may schedule or cancel others.
    // A call scheduled from here waits for the next frame even with no delay. By the margin, a
    // clock at 0.9999995 meets a due time of 1.
    std::erase_if(invokes_, [&](InvokeEntry& e) {
        if (time_.time + kTimeEpsilon < e.due) return false;
        due.push_back(std::move(e));
        return true;
    });
    std::sort(due.begin(), due.end(), [](const InvokeEntry& a, const InvokeEntry& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // An earlier call of the batch may have destroyed this owner; its memory lasts until the end
    // of the frame, so the flag can still be read.
    for (auto& e : due)
        if (!e.owner->destroyed_) e.owner->CallOperation(e.operation);
}

// ---- destruction ----

void Engine::Destroy(SceneObject& object, float delay) {
    if (delay <= kTimeEpsilon) object.destroyDue_ = true;
    // Only queued: the hooks run in FlushDestroyed once the time is reached. The Weak reads null
    // if the object is freed before that, and the entry is then passed over.
    destroyQueue_.push_back({object.WeakRef(), {}, time_.time + std::max(0.0f, delay)});
}

void Engine::Destroy(Component& component, float delay) {
    destroyQueue_.push_back({{}, component.WeakRef<Component>(), time_.time + std::max(0.0f, delay)});
}

void Engine::DestroyNow(Component& c) {
    if (c.destroyed_) return;
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.JoinTypeList(false);
        c.OnDisable();
    }
    // Set between the two hooks: OnDisable still sees a live component, while in OnDestroy a new
    // routine or delayed call is refused, so the clean-up below leaves nothing behind. OnDestroy
    // is skipped for a component not marked as created.
    c.destroyed_ = true;
    if (c.created_) c.OnDestroy();
    StopRoutines(c);
    CancelInvokes(c, {});
    needsCompact_ = true;
    needsFree_ = true;
    lostComponents_.push_back(c.Object().WeakRef());
}

void Engine::DestroyNow(SceneObject& object) {
    if (object.destroyed_) return;
    std::vector<SceneObject*> tree;
    object.CollectSubtree(tree);
    // The hooks of the whole tree run before any of its objects is marked destroyed. The
    // components are first gathered as plain pointers, as a hook that adds one could move the
    // vector.
    for (SceneObject* o : tree) {
        std::vector<Component*> comps;
        for (auto& c : o->components_) comps.push_back(c.get());
        for (Component* c : comps) DestroyNow(*c);
    }
    for (SceneObject* o : tree) {
        o->destroyed_ = true;
        o->activeInHierarchy_ = false;
    }
    // Only the root is detached; its descendants stay linked beneath it.
    object.GetTransform().DetachFromParent();
}

void Engine::FlushDestroyed() {
    pool_->ReturnDue(time_.time);
    if (destroyQueue_.empty()) return;
    std::vector<DestroyEntry> due;
    // Taken out before any hook runs. Destruction requested by those hooks joins the queue and
    // waits for the next flush, even with no delay.
    std::erase_if(destroyQueue_, [&](DestroyEntry& e) {
        if (time_.time + kTimeEpsilon < e.due) return false;
        due.push_back(std::move(e));
        return true;
    });
    for (auto& e : due) {
        if (SceneObject* o = e.object.Get()) DestroyNow(*o);
        if (Component* c = e.component.Get()) DestroyNow(*c);
    }
}

void Engine::FreeDestroyed() {
    if (!needsFree_) return;
    needsFree_ = false;
    // Covers objects that lost a component but may live on themselves. An object is listed once
    // for each component it lost, and may be gone by now, hence the Weak.
    for (const Weak<SceneObject>& o : lostComponents_)
        if (SceneObject* object = o.Get()) object->FreeDestroyedComponents();
    lostComponents_.clear();
    active_->FreeDestroyed();
    persistent_->FreeDestroyed();
}

void Engine::Compact() {
    // Swept on every call, because routines also turn blank by finishing; the component lists need
    // it only after a destruction.
    std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
    if (!needsCompact_) return;
    needsCompact_ = false;
    auto gone = [](Component* c) { return c->destroyed_; };
    std::erase_if(all_, gone);
    std::erase_if(pendingStart_, gone);
    std::erase_if(updates_, gone);
    std::erase_if(lateUpdates_, gone);
}

// Makes a tree count as newly made: its registered components get fresh serials and move to the
// end of all_, so b in a, b, c, d gives a, c, d, b. Those that had started are queued to start
// again.
void Engine::Reissue(SceneObject& root) {
    std::vector<SceneObject*> tree;
    root.CollectSubtree(tree);
    for (SceneObject* o : tree)
        for (auto& owned : o->components_) {
            Component* c = owned.get();
            if (c->destroyed_ || !c->registered_) continue;
            c->serial_ = NextSerial();
            // all_ is never walked while hooks run, so it may be reordered here; the Update lists are.
            if (auto it = std::find(all_.begin(), all_.end(), c); it != all_.end())
                std::rotate(it, it + 1, all_.end());
            // An unstarted component is already waiting or dormant, and a second entry could start
            // it twice.
            if (!c->started_) continue;
            c->started_ = false;
            pendingStart_.push_back(c);
        }
}

// ---- copies ----

namespace {

// Leads from each original to its copy, for the length of one CloneInto.
struct CopyMap {
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    std::unordered_map<const Component*, Component*> components;
};

// Turns references within the copied tree to the copies. A target outside the tree is not in the
// map, so the reference keeps pointing at it.
class RemapVisitor final : public NoOpFieldVisitor {
public:
    explicit RemapVisitor(const CopyMap& map) : map_(map) {}
    void VisitRef(const char*, const RefSlot& ref) override {
        const void* v = ref.get(ref.slot);
        if (!v) return;
        switch (ref.kind) {
        case RefKind::Object: {
            auto it = map_.objects.find(static_cast<const SceneObject*>(v));
            if (it != map_.objects.end()) ref.set(ref.slot, it->second);
            break;
        }
        case RefKind::Transform: {
            // The map holds no transforms, so one is found through the object it belongs to.
            const SceneObject* o = &static_cast<const Transform*>(v)->Object();
            auto it = map_.objects.find(o);
            if (it != map_.objects.end()) ref.set(ref.slot, &it->second->GetTransform());
            break;
        }
        case RefKind::Component: {
            auto it = map_.components.find(static_cast<const Component*>(v));
            if (it != map_.components.end()) ref.set(ref.slot, it->second);
            break;
        }
        case RefKind::Template:
            break;
        }
    }
    void VisitRefList(const char*, const RefListSlot& list) override {
        for (size_t i = 0, n = list.size(list.list); i < n; ++i) VisitRef("", list.element(list.list, i));
    }

private:
    const CopyMap& map_;
};

// Copies a parent before its children, as each child is created under its parent's copy.
// References still point at the originals on return.
SceneObject& CopyTree(const SceneObject& src, Scene& scene, Transform* parent, CopyMap& map) {
    SceneObject& dst = scene.CreateObject(src.Name(), parent);
    dst.SetTag(src.Tag());
    dst.SetLayer(src.Layer());
    if (!src.ActiveSelf()) dst.SetActive(false);
    const Transform& st = src.GetTransform();
    Transform& dt = dst.GetTransform();
    dt.SetLocalPosition(st.LocalPosition());
    dt.SetLocalRotation(st.LocalRotation());
    dt.SetLocalScale(st.LocalScale());
    map.objects[&src] = &dst;
    for (auto& c : src.Components()) {
        if (c->IsDestroyed()) continue;
        std::unique_ptr<Component> copy = c->Type().clone(*c);
        map.components[c.get()] = copy.get();
        dst.AddComponent(std::move(copy));
    }
    for (Transform* child : st.Children()) CopyTree(child->Object(), scene, &dt, map);
    return dst;
}

} // namespace

SceneObject& Engine::CloneInto(const SceneObject& source, Scene& scene, Transform* parent) {
    // Built while the scene is held back from running, so no hook sees a half-made tree.
    bool wasLive = scene.IsLive();
    scene.SetLive(false);
    CopyMap map;
    SceneObject& root = CopyTree(source, scene, parent, map);
    // The earlier state is restored, not simply true, since the scene may have been held back
    // before this call.
    scene.SetLive(wasLive);
    RemapVisitor remap(map);
    // Done only when the map is complete, because a field may refer to an object copied later than
    // its owner.
    for (auto& [from, to] : map.components) to->Fields(remap);
    return root;
}

SceneObject& Engine::Instantiate(const Template& source, Vec3 position, Quat rotation, Transform* parent) {
    return Instantiate(source.Root(), position, rotation, parent);
}

// The copy keeps the source's local position, rotation and scale under the given parent, or at the
// top of the active scene when there is none.
SceneObject& Engine::Instantiate(const Template& source, Transform* parent) {
    Scene& scene = parent ? *parent->Object().GetScene() : *active_;
    SceneObject& copy = CloneInto(source.Root(), scene, parent);
    copy.SetName(copy.Name() + "(Clone)");
    GoLive(copy);
    return copy;
}

SceneObject& Engine::Instantiate(const SceneObject& source, Vec3 position, Quat rotation, Transform* parent) {
    Scene& scene = parent ? *parent->Object().GetScene() : *active_;
    // Copied without a parent, so that the pose is set first and the parent attached afterwards.
    // GoLive comes last, and the hooks it sets off meet the object named and in place.
    SceneObject& copy = CloneInto(source, scene, nullptr);
    copy.SetName(copy.Name() + "(Clone)");
    copy.GetTransform().SetPosition(position);
    copy.GetTransform().SetRotation(rotation);
    if (parent) copy.GetTransform().SetParent(parent, true);
    GoLive(copy);
    return copy;
}

void Engine::GoLive(SceneObject& root) {
    std::vector<SceneObject*> tree;
    root.CollectSubtree(tree);
    // The whole tree is registered, and then its activity worked out, before ApplyActivation is
    // called, so a hook run from there does not meet a half-registered tree.
    for (SceneObject* o : tree) {
        o->live_ = true;
        for (auto& c : o->components_) RegisterComponent(*c);
    }
    std::vector<SceneObject*> active;
    for (SceneObject* o : tree) {
        o->RecomputeActive();
        if (o->activeInHierarchy_) active.push_back(o);
    }
    SceneObject::ApplyActivation(active);
}

// ---- look-ups ----

SceneObject* Engine::FindWithTag(std::string_view tag) {
    for (Scene* s : LoadedScenes()) {
        std::vector<SceneObject*> tree;
        for (SceneObject* r : s->Roots()) r->CollectSubtree(tree);
        for (SceneObject* o : tree)
            if (o->ActiveInHierarchy() && o->CompareTag(tag)) return o;
    }
    return nullptr;
}

// Names need not be unique: the first match active in the hierarchy wins, and inactive ones are
// passed over.
SceneObject* Engine::Find(std::string_view name) {
    for (Scene* s : LoadedScenes()) {
        std::vector<SceneObject*> tree;
        for (SceneObject* r : s->Roots()) r->CollectSubtree(tree);
        for (SceneObject* o : tree)
            if (o->ActiveInHierarchy() && o->Name() == name) return o;
    }
    return nullptr;
}

// ---- scenes ----

void Engine::ForgetScene(Scene& scene) {
    // Reads each component's object and scene, so this has to run before the scene is freed.
    auto inScene = [&](Component* c) { return c->Object().GetScene() == &scene; };
    for (auto& notice : unloadNotices_) notice(scene);
    for (auto& r : routines_)
        if (r.owner && inScene(r.owner)) {
            if (r.handle) r.handle.destroy();
            r.handle = {};
            r.owner = nullptr;
        }
    std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
    std::erase_if(invokes_, [&](const InvokeEntry& e) { return inScene(e.owner); });
    std::erase_if(all_, inScene);
    std::erase_if(pendingStart_, inScene);
    std::erase_if(startNextFrame_, inScene);
    std::erase_if(updates_, inScene);
    std::erase_if(lateUpdates_, inScene);
}

void Engine::UnloadScene(Scene& scene) {
    scene.SetUnloading(true);
    // A copy, since the hooks may add or remove roots. A root already destroyed by an earlier hook
    // is skipped by DestroyNow.
    std::vector<SceneObject*> roots = scene.Roots();
    for (SceneObject* r : roots) DestroyNow(*r);
    // Components destroyed earlier got their OnDestroy then; all hear of the unload now.
    std::vector<Component*> owned;
    scene.ForEachOwned([&](const SceneObject& o) {
        for (auto& c : o.Components()) owned.push_back(c.get());
    });
    for (Component* c : owned) c->OnSceneUnload();
    ForgetScene(scene);
}

void Engine::SwitchActiveScene(std::unique_ptr<Scene> next) {
    next->SetLive(false); // nothing runs in the new scene until the old one is gone
    // The old scene stays the place new objects go while its hooks run.
    UnloadScene(*active_);
    // active_ names the new scene before the old one is freed, so it is never null or dangling
    // while destructors run.
    std::unique_ptr<Scene> old = std::move(active_);
    active_ = std::move(next);
    old.reset();
    // ForgetScene has already taken the old scene's components off the lists. This sweep drops
    // persistent ones destroyed during the unload, before the next line frees them.
    Compact();
    persistent_->FreeDestroyed();
    active_->SetLive(true);
    // Copied because the hooks GoLive sets off may create or destroy roots.
    std::vector<SceneObject*> newRoots = active_->Roots();
    for (SceneObject* r : newRoots) GoLive(*r);
}

} // namespace engine
