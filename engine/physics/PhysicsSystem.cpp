#include "engine/physics/PhysicsSystem.hpp"

#include <algorithm>
#include <vector>

#include "engine/physics/Collider.hpp"

namespace engine {

namespace {

Pose PoseOf(const Transform& t) {
    return Pose{t.Position(), t.Rotation(), t.LossyScale()};
}

bool SamePose(const Pose& a, const Pose& b) {
    return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
}

bool OnBody(const Collider& c) {
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent())
        for (auto& comp : t->Object().Components())
            if (auto* b = dynamic_cast<const PhysicsBody*>(comp.get()); b && b->IsLive()) return true;
    return false;
}

Collider* FromUser(uint64_t user) {
    return reinterpret_cast<Collider*>(static_cast<uintptr_t>(user));
}

// An object destroyed by an earlier handler of this step is gone for contacts at once, though it stays
// until the frame's end: the second gate of a group removed by the first cannot be taken too.
bool Present(const Collider& c) {
    return c.IsRegistered() && c.IsActiveAndEnabled() && !c.Object().IsBeingDestroyed();
}

void Notify(SceneObject& object, Collider& other) {
    std::vector<Component*> comps;
    for (auto& c : object.Components()) comps.push_back(c.get());
    for (Component* c : comps)
        if (!c->IsDestroyed()) c->OnTriggerEnter(other);
}

} // namespace

const SystemRegistration PhysicsSystem::registration{[](Engine& e) {
    PhysicsSystem& physics = e.Adopt(std::make_unique<PhysicsSystem>());
    e.AddPhase(FramePhase::Physics, [&physics](Engine&) { physics.Step(); });
    e.OnSceneUnloading([&physics](Scene& scene) { physics.SceneUnloading(scene); });
}};

PhysicsSystem& Physics(Engine& engine) {
    return engine.Get<PhysicsSystem>();
}

PhysicsSystem::PhysicsSystem() = default;
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::Add(Collider& c) {
    if (c.proxy_ >= 0) return;
    c.lastPose_ = PoseOf(c.GetTransform());
    c.lastLayer_ = c.Object().Layer();
    c.lastBody_ = OnBody(c);
    c.lastTrigger_ = c.IsTrigger();
    ProxyFlags flags{c.lastLayer_, c.lastTrigger_, c.lastBody_, true};
    c.proxy_ = world_.Add(PoseShape(c.Shape(), c.lastPose_), flags, reinterpret_cast<uintptr_t>(&c));
    if (!c.lastTrigger_) ++solidVersion_;
    c.index_ = colliders_.size();
    colliders_.push_back(&c);
    c.system_ = this;
    c.GetTransform().Watch(c);
    // Synced at the next step though it may not move: a Start of this frame may still make it a trigger.
    Queue(c);
}

void PhysicsSystem::Queue(Collider& c) {
    if (c.queued_ >= 0) return;
    c.queued_ = static_cast<int>(moved_.size());
    moved_.push_back(&c);
}

void PhysicsSystem::Remove(Collider& c) {
    if (c.proxy_ < 0) return;
    world_.Remove(c.proxy_);
    if (!c.lastTrigger_) ++solidVersion_;
    c.proxy_ = -1;
    c.GetTransform().Unwatch(c);
    if (c.queued_ >= 0) moved_[c.queued_] = nullptr;
    c.queued_ = -1;
    Collider* last = colliders_.back();
    colliders_[c.index_] = last;
    last->index_ = c.index_;
    colliders_.pop_back();
}

void PhysicsSystem::SetFlags(Collider& c) {
    if (!c.lastTrigger_ || !c.IsTrigger()) ++solidVersion_;
    c.lastLayer_ = c.Object().Layer();
    c.lastTrigger_ = c.IsTrigger();
    c.lastBody_ = OnBody(c);
    world_.SetFlags(c.proxy_, ProxyFlags{c.lastLayer_, c.lastTrigger_, c.lastBody_, true});
}

void PhysicsSystem::RefreshBodies(SceneObject& object) {
    for (Collider* c : object.GetComponentsInChildren<Collider>(true))
        if (c->proxy_ >= 0) SetFlags(*c);
}

void PhysicsSystem::Sync(Collider& c) {
    Pose pose = PoseOf(c.GetTransform());
    if (!SamePose(pose, c.lastPose_)) {
        c.lastPose_ = pose;
        world_.SetShape(c.proxy_, PoseShape(c.Shape(), pose));
        if (!c.lastTrigger_) ++solidVersion_;
    }
    if (c.Object().Layer() != c.lastLayer_ || c.IsTrigger() != c.lastTrigger_) SetFlags(c);
}

void PhysicsSystem::Step() {
    // In the order of the collider list, as a pass over every collider would meet them: the world
    // queues them in this order, and the contacts come out in it.
    due_.clear();
    for (Collider* c : moved_)
        if (c) {
            c->queued_ = -1;
            c->GetTransform().MovedSeen();
            due_.push_back(c);
        }
    moved_.clear();
    const auto byIndex = [](const Collider* a, const Collider* b) { return a->index_ < b->index_; };
    // Often in order already: a snake's parts move in the order they were made, unless removals have
    // moved others into their places. When a fair share of the list moved, a pass over its indices
    // puts them in order cheaper than a sort.
    if (std::is_sorted(due_.begin(), due_.end(), byIndex)) {
        // as they are
    } else if (due_.size() * 16 >= colliders_.size()) {
        dueAt_.assign(colliders_.size(), 0);
        for (const Collider* c : due_) dueAt_[c->index_] = 1;
        due_.clear();
        for (size_t i = 0; i < dueAt_.size(); ++i)
            if (dueAt_[i]) due_.push_back(colliders_[i]);
    } else {
        std::sort(due_.begin(), due_.end(), byIndex);
    }
    for (Collider* c : due_) Sync(*c);
    std::vector<CollisionWorld::Pair> pairs = world_.FindNewPairs();
    for (const auto& p : pairs) {
        Collider* a = FromUser(p.userDataA);
        Collider* b = FromUser(p.userDataB);
        // An earlier handler in this step may have disabled, hidden or destroyed either side.
        if (!Present(*a) || !Present(*b)) continue;
        Notify(a->Object(), *b);
        if (!Present(*a) || !Present(*b)) continue;
        Notify(b->Object(), *a);
    }
}

void PhysicsSystem::SceneUnloading(Scene& scene) {
    // Its colliders were removed as its objects were destroyed; nothing of it may stay queued.
    for (Collider*& c : moved_)
        if (c && c->Object().GetScene() == &scene) {
            c->queued_ = -1;
            c = nullptr;
        }
}

std::optional<RaycastHit> PhysicsSystem::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                 const QueryFilter& filter) {
    float len = glm::length(direction);
    if (len <= 0 || maxDistance < 0) return std::nullopt;
    auto hit =
        world_.Raycast(origin, direction / len, maxDistance, filter, CollisionWorld::RayFromInside::SeesPast);
    if (hit) hit->collider = FromUser(hit->userData);
    return hit;
}

Vec3 PhysicsSystem::ClosestPoint(const Collider& c, Vec3 point) {
    if (c.proxy_ >= 0) return world_.ClosestPoint(c.proxy_, point);
    return engine::ClosestPoint(PoseShape(c.Shape(), PoseOf(c.GetTransform())), point);
}

bool PhysicsSystem::Touching(const Collider& a, const Collider& b) const {
    return a.proxy_ >= 0 && b.proxy_ >= 0 && world_.IsOverlapping(a.proxy_, b.proxy_);
}

} // namespace engine
