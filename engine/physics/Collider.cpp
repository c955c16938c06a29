/*
 * Supplies the collider components and the body marker, and passes their changes on to the physics
 * system. Enabling a collider adds it there and disabling removes it; in between, a move or a
 * changed trigger flag only queues it for a later sync. Each subclass turns its own fields into a
 * LocalShape through Shape() and sets them from mesh bounds through FitTo().
 */
#include "engine/physics/Collider.hpp"

#include <algorithm>

#include "engine/core/BoundsProvider.hpp"
#include "engine/core/Engine.hpp"
#include "engine/physics/PhysicsSystem.hpp"

namespace engine {

void Collider::Fields(FieldVisitor& v) {
    v.Visit("center", center);
    v.Visit("isTrigger", isTrigger_);
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    // Without a system the flag is just stored; there is nothing to queue.
    if (system_) system_->Queue(*this);
}

void Collider::OnEnable() {
    Physics(GetEngine()).Add(*this);
    JoinList(*this);
}
void Collider::OnDisable() {
    Physics(GetEngine()).Remove(*this);
    LeaveList(*this);
}

void Collider::Moved() {
    // Unlike SetTrigger, this has no null check: it may only run while the collider is registered.
    system_->Queue(*this);
}

void Collider::Reset() {
    // With no bounds provider the current dimensions stay.
    if (auto b = BoundsProvider::Of(Object())) FitTo(b->center, b->size);
}

Vec3 Collider::ClosestPoint(Vec3 point) const {
    return Physics(GetEngine()).ClosestPoint(*this, point);
}

const AutoRegistration BoxCollider::registration{
    [](ComponentRegistry& r) { r.Register<BoxCollider>("BoxCollider"); }};

void BoxCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v.Visit("size", size);
}

LocalShape BoxCollider::Shape() const {
    LocalShape s;
    s.type = ShapeType::Box;
    s.center = center;
    s.size = size;
    return s;
}

void BoxCollider::FitTo(Vec3 c, Vec3 s) {
    center = c;
    size = s;
}

const AutoRegistration SphereCollider::registration{
    [](ComponentRegistry& r) { r.Register<SphereCollider>("SphereCollider"); }};

void SphereCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v.Visit("radius", radius);
}

LocalShape SphereCollider::Shape() const {
    LocalShape s;
    s.type = ShapeType::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

void SphereCollider::FitTo(Vec3 c, Vec3 s) {
    center = c;
    // Half the longest side: bounds of 2, 4, 1 give radius 2.
    radius = std::max({s.x, s.y, s.z}) * 0.5f;
}

const AutoRegistration CapsuleCollider::registration{
    [](ComponentRegistry& r) { r.Register<CapsuleCollider>("CapsuleCollider"); }};

void CapsuleCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v.Visit("radius", radius);
    v.Visit("height", height);
    v.Visit("direction", direction);
}

LocalShape CapsuleCollider::Shape() const {
    LocalShape s;
    s.type = ShapeType::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    // Limits only the copy: a direction of 5 yields axis 2 while the field keeps 5.
    s.axis = std::clamp(direction, 0, 2);
    return s;
}

void CapsuleCollider::FitTo(Vec3 c, Vec3 s) {
    center = c;
    // The longest side is the axis; the radius covers the wider of the other two.
    direction = s.y >= s.x && s.y >= s.z ? 1 : (s.x >= s.z ? 0 : 2);
    // Bounds of 1, 3, 2 give direction 1, radius 1 and height 3; a cube takes y.
    float across =
        direction == 0 ? std::max(s.y, s.z) : (direction == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
    radius = across * 0.5f;
    height = s[direction];
}

const AutoRegistration PhysicsBody::registration{
    [](ComponentRegistry& r) { r.Register<PhysicsBody>("PhysicsBody"); }};

void PhysicsBody::OnEnable() {
    // Set before the refresh, so IsLive() already gives the new state during it.
    live_ = true;
    Physics(GetEngine()).RefreshBodies(Object());
}
void PhysicsBody::OnDisable() {
    live_ = false;
    Physics(GetEngine()).RefreshBodies(Object());
}

} // namespace engine
