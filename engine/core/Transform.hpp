#pragma once
// Position, rotation and scale of a scene object, relative to its parent, and
// the ordered list of its children. World values are derived on demand and kept
// until the transform or an ancestor changes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"

namespace engine {

class SceneObject;
class Transform;

// Hears that the world pose of a transform it watches may have changed, or its object's layer: once,
// and not again until someone calls MovedSeen() on the transform.
class TransformWatcher {
public:
    virtual void Moved() = 0;

protected:
    ~TransformWatcher() = default;
};

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return *owner_; }

    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Invalidate();
    }
    void SetLocalRotation(Quat q) {
        localRotation_ = q;
        Invalidate();
    }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Invalidate();
    }
    Vec3 LocalEulerAngles() const { return EulerDegreesFromQuat(localRotation_); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(QuatFromEulerDegrees(degrees)); }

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
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(Vec3 local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }
    // TransformPoint(Vec3(0)), the very same floats; a root's without making its matrix.
    Vec3 OriginInWorld() const;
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

    // The watchers are told of the next change, then of none until MovedSeen.
    void Watch(TransformWatcher& watcher);
    void Unwatch(TransformWatcher& watcher);
    void MovedSeen();
    // Tells the watchers as if the transform had moved: something else they read changed.
    void TellWatchers();

private:
    friend class SceneObject;
    friend class Scene;
    friend class Engine;
    friend class SceneManager;
    void DetachFromParent();

    // What the world caches hold; kCached: this transform or a descendant holds something (or is
    // watched), so a change must reach it. Every ancestor of a kCached transform is kCached too.
    enum : uint8_t {
        kMatrix = 1,
        kInverse = 2,
        kPosition = 4,
        kRotation = 8,
        kScale = 16,
        kCached = 32,
    };
    void MarkCached(uint8_t what) const;
    // The local pose or the parent changed: the world caches of the subtree go, watchers hear of it.
    void Invalidate();

    SceneObject* owner_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_ = IdentityQuat();
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable uint8_t cached_ = 0;
    bool movedPending_ = false;
    std::vector<TransformWatcher*> watchers_;
    mutable Vec3 worldPosition_{0, 0, 0};
    mutable Quat worldRotation_ = IdentityQuat();
    mutable Vec3 worldScale_{1, 1, 1};
    mutable Mat4 localToWorld_{1};
    mutable Mat4 worldToLocal_{1};
};

} // namespace engine
