#pragma once
// Position, rotation and scale of a scene object, relative to its parent, and
// the ordered list of its children. World values are derived on demand.
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"

namespace engine {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return *owner_; }

    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    void SetLocalRotation(Quat q) { localRotation_ = q; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 LocalEulerAngles() const { return EulerDegreesFromQuat(localRotation_); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation_ = QuatFromEulerDegrees(degrees); }

    Vec3 Position() const;
    Quat Rotation() const;
    // World scale, ignoring any skew a rotated parent with non-uniform scale gives.
    Vec3 LossyScale() const;
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);
    Vec3 EulerAngles() const { return EulerDegreesFromQuat(Rotation()); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(QuatFromEulerDegrees(degrees)); }

    // The object's own axes in world space.
    Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
    Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
    Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }

    // Moves by a distance given in the object's own frame (its rotation, not its scale).
    void Translate(Vec3 local) { SetPosition(Position() + Rotation() * local); }
    void TranslateWorld(Vec3 world) { SetPosition(Position() + world); }
    // Turns the forward axis to the target point; up is the hint for the roll.
    void LookAt(Vec3 target, Vec3 up = Vec3(0, 1, 0));

    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    Vec3 TransformPoint(Vec3 local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }
    Vec3 InverseTransformPoint(Vec3 world) const { return Vec3(WorldToLocal() * Vec4(world, 1)); }
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }

    Transform* Parent() const { return parent_; }
    // Re-parents; with keepWorld the world pose stays, otherwise the local pose does.
    // nullptr makes the object a root of its scene.
    void SetParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    Transform* Child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    Transform* Find(std::string_view path) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform& ancestor) const;
    Transform& Root();

private:
    friend class SceneObject;
    friend class Scene;
    friend class Engine;
    friend class SceneManager;
    void DetachFromParent();

    SceneObject* owner_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_ = IdentityQuat();
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

} // namespace engine
