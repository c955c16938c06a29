#pragma once
// A collider component: a box, sphere or capsule posed by its object's world
// position, rotation and scale. While enabled on an active object it takes
// part in ray casts and trigger contacts; otherwise it counts as absent.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/LocalShape.hpp"
#include "engine/physics/Pose.hpp"

namespace engine {

class PhysicsSystem;

class Collider : public Component, private TransformWatcher {
public:
    Vec3 center{0, 0, 0};

    bool IsTrigger() const { return isTrigger_; }
    // Seen by contacts and ray casts from the next physics step (the system re-reads only what changed).
    void SetTrigger(bool trigger);

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // The shape in the object's own space.
    virtual LocalShape Shape() const = 0;
    // Fits the shape to the bounds of the object's mesh (a collider added at run time).
    virtual void FitTo(Vec3 boundsCenter, Vec3 boundsSize) = 0;
    void Reset() override;

    // Nearest point of the collider's surface or volume; the point itself when inside.
    Vec3 ClosestPoint(Vec3 point) const;
    bool IsRegistered() const { return proxy_ >= 0; }

private:
    friend class PhysicsSystem;
    void Moved() override;

    PhysicsSystem* system_ = nullptr; // while registered
    int proxy_ = -1;
    int queued_ = -1;  // in the system's list of colliders to sync
    size_t index_ = 0; // in the system's list
    Pose lastPose_;
    int lastLayer_ = -1;
    bool lastBody_ = false;
    bool lastTrigger_ = false;
    bool isTrigger_ = false;
};

class BoxCollider : public Collider {
public:
    static const AutoRegistration registration;
    Vec3 size{1, 1, 1};
    void Fields(FieldVisitor& v) override;
    LocalShape Shape() const override;
    void FitTo(Vec3 boundsCenter, Vec3 boundsSize) override;
};

class SphereCollider : public Collider {
public:
    static const AutoRegistration registration;
    float radius = 0.5f;
    void Fields(FieldVisitor& v) override;
    LocalShape Shape() const override;
    void FitTo(Vec3 boundsCenter, Vec3 boundsSize) override;
};

class CapsuleCollider : public Collider {
public:
    static const AutoRegistration registration;
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1; // axis: 0 x, 1 y, 2 z
    void Fields(FieldVisitor& v) override;
    LocalShape Shape() const override;
    void FitTo(Vec3 boundsCenter, Vec3 boundsSize) override;
};

// Marks an object whose colliders (and its descendants') report contacts.
class PhysicsBody : public Component {
public:
    static const AutoRegistration registration;
    void OnEnable() override;
    void OnDisable() override;
    bool IsLive() const { return live_; }

private:
    bool live_ = false;
};

} // namespace engine
