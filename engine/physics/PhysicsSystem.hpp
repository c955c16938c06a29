#pragma once
// The engine's physics: keeps the collision world in step with the colliders'
// transforms, reports new overlaps as OnTriggerEnter to both objects, and
// answers ray casts and closest-point queries. There are no dynamics.
//
// A contact is reported once when two enabled colliders of active objects
// begin to overlap, at least one a trigger and at least one on a body; the
// pair must separate before it reports again. Contacts are collected first and
// dispatched after the world is updated, so handlers may change anything; a side
// that an earlier handler of the step disabled, hid or destroyed (even though the
// destruction waits for the frame's end) takes no further contacts in it.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/physics/CollisionWorld.hpp"

namespace engine {

class Collider;

class PhysicsSystem final {
public:
    static const SystemRegistration registration; // adopted by every engine, stepped at FramePhase::Physics

    PhysicsSystem();
    ~PhysicsSystem();

    // Nearest hit within maxDistance along direction (normalised here) of a collider the filter sees
    // (by default every one); nothing when none.
    // A collider whose inside holds the origin is not hit: a ray cast from inside an
    // object sees what is around it, not the object itself. An origin on a collider's
    // surface hits it at distance 0 when the ray points into it (a head resting on the
    // ground's top face finds the ground), and not when it points away or along it.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                      const QueryFilter& filter = {});
    Vec3 ClosestPoint(const Collider& collider, Vec3 point);
    // Whether the two are a contact pair that still overlapped at the last physics step: true from
    // the step that reported it until the step that finds them apart; false when either is absent.
    bool Touching(const Collider& a, const Collider& b) const;
    int ColliderCount() const { return world_.ProxyCount(); }
    // Changes whenever a ray that skips triggers could see something new: a solid collider came, went,
    // moved or changed. The same ray under the same value hits the same.
    uint64_t SolidVersion() const { return solidVersion_; }

    // Syncs the poses and sends the new contacts.
    void Step();

    // Internal: colliders register while enabled on an active object.
    void Add(Collider& c);
    void Remove(Collider& c);
    // A body came or went under object: its colliders' contact flags change.
    void RefreshBodies(SceneObject& object);
    // The collider's pose or flags may have changed: it syncs at the next step.
    void Queue(Collider& c);

private:
    void SceneUnloading(Scene& scene);
    void Sync(Collider& c);
    void SetFlags(Collider& c);

    CollisionWorld world_;
    std::vector<Collider*> colliders_;
    uint64_t solidVersion_ = 0;
    // Registered colliders whose transform moved (or object changed layer) since the last step, and
    // those added since: only these can have a new pose or new flags. Removed ones leave a null.
    std::vector<Collider*> moved_;
    std::vector<Collider*> due_;
    std::vector<uint8_t> dueAt_; // by index in colliders_: whether it is due, while Step orders them
};

// The engine's physics.
PhysicsSystem& Physics(Engine& engine);

} // namespace engine
