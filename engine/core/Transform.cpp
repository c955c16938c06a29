/*
 * Keeps local poses and derives world values from the parent chain when asked, caching each kind
 * under its own bit. The setters for world values convert to local ones, and a change clears the
 * caches down the subtree and tells watchers once until they call MovedSeen. SetParent keeps the
 * parent link, the child lists and the scene's root list in step.
 */
#include "engine/core/Transform.hpp"

#include "engine/core/Engine.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Ref.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"

namespace engine {

// The caches are filled the way the values were always composed, parent chain and all, so a cached
// value is the very float an uncached read would give.

void Transform::MarkCached(uint8_t what) const {
    // Climbs only to the first marked ancestor, as all above it are marked already. Reading a
    // grandchild's position thus marks its parent and the root, and a later move of the root finds
    // its way down to the stale value.
    if (!(cached_ & kCached))
        for (const Transform* t = parent_; t && !(t->cached_ & kCached); t = t->parent_)
            t->cached_ |= kCached;
    cached_ |= what | kCached;
}

Vec3 Transform::Position() const {
    if (!parent_) return localPosition_;
    if (!(cached_ & kPosition)) {
        // Goes through the parent's full matrix, so its rotation and scale count too: under an
        // unrotated root at x = 1 with scale 2, a local x of 3 gives 7.
        worldPosition_ = parent_->TransformPoint(localPosition_);
        MarkCached(kPosition);
    }
    return worldPosition_;
}

Quat Transform::Rotation() const {
    if (!parent_) return localRotation_;
    if (!(cached_ & kRotation)) {
        Quat q = localRotation_;
        // Each ancestor multiplies from the left, so the local rotation applies first and the
        // root's last.
        for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
        worldRotation_ = q;
        MarkCached(kRotation);
    }
    return worldRotation_;
}

Vec3 Transform::LossyScale() const {
    if (!parent_) return localScale_;
    if (!(cached_ & kScale)) {
        Vec3 s = localScale_;
        // Multiplied axis by axis without regard to rotation: 3 under a parent of 2 gives 6.
        for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
        worldScale_ = s;
        MarkCached(kScale);
    }
    return worldScale_;
}

void Transform::SetPosition(Vec3 world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(Quat world) {
    // Solves parent * local = world for local. Normalizing keeps rounding errors from building up
    // over repeated calls; a root stores the rotation as given.
    SetLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * world) : world);
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    SetRotation(LookRotation(target - Position(), up));
}

Mat4 Transform::LocalToWorld() const {
    if (!(cached_ & kMatrix)) {
        // Read from right to left: scale, then rotate, then move. The parent's matrix is applied
        // after that and is cached on the way.
        Mat4 m = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1), localScale_);
        localToWorld_ = parent_ ? parent_->LocalToWorld() * m : m;
        MarkCached(kMatrix);
    }
    return localToWorld_;
}

// A root's matrix adds to each coordinate of its position only products of finite values with 0 and the
// +0s of the identity it starts from: they leave a coordinate as it is, but for a -0, which comes out +0.
// Rotation and scale are bounded so that no product overflows on the way.
Vec3 Transform::OriginInWorld() const {
    const auto within = [](float v, float most) { return std::abs(v) <= most; };
    const Quat& q = localRotation_;
    const Vec3& p = localPosition_;
    const Vec3& s = localScale_;
    // A NaN fails the comparison in within, so it takes the matrix path just as a value out of
    // range does.
    if (parent_ || !within(q.w, 1e6f) || !within(q.x, 1e6f) || !within(q.y, 1e6f) || !within(q.z, 1e6f) ||
        !within(s.x, 1e18f) || !within(s.y, 1e18f) || !within(s.z, 1e18f) || !std::isfinite(p.x) ||
        !std::isfinite(p.y) || !std::isfinite(p.z))
        return TransformPoint(Vec3(0));
    return p + Vec3(0.0f);
}

Mat4 Transform::WorldToLocal() const {
    if (!(cached_ & kInverse)) {
        // Only has a meaning while no scale in the chain is 0, since such a matrix has no inverse.
        worldToLocal_ = glm::inverse(LocalToWorld());
        MarkCached(kInverse);
    }
    return worldToLocal_;
}

void Transform::Invalidate() {
    // Nothing below a transform without kCached holds a cache, and a watched one lacks it only while
    // its watchers have a change to see.
    if (!(cached_ & kCached)) return;
    // Cleared before the watchers are told, so one that reads this pose inside Moved gets the new
    // value. Ancestors within the change were cleared earlier, as the walk goes from the top down.
    cached_ = 0;
    TellWatchers();
    for (Transform* c : children_) c->Invalidate();
}

void Transform::TellWatchers() {
    if (watchers_.empty() || movedPending_) return;
    movedPending_ = true;
    // Moved must not add or remove watchers of this transform, because the loop walks the live
    // list.
    for (TransformWatcher* w : watchers_) w->Moved();
}

void Transform::Watch(TransformWatcher& watcher) {
    watchers_.push_back(&watcher);
    // Marks the chain even though no value is cached; without the mark Invalidate would stop
    // before it got here.
    MarkCached(kCached);
}

void Transform::Unwatch(TransformWatcher& watcher) {
    std::erase(watchers_, &watcher);
    // With the last watcher gone nobody is left to call MovedSeen, and a flag left set would keep
    // the next watcher from hearing anything.
    if (watchers_.empty()) movedPending_ = false;
}

void Transform::MovedSeen() {
    movedPending_ = false;
    // The change cleared the mark, so it is set again here and on the ancestors for the next
    // change to arrive.
    MarkCached(kCached);
}

void Transform::DetachFromParent() {
    // Leaves the whole subtree unmarked, so it can go under a parent that is not marked without
    // breaking the rule MarkCached climbs by.
    Invalidate();
    if (parent_) {
        auto& siblings = parent_->children_;
        // Relies on parent_ and children_ agreeing: the search must find this transform, as
        // erasing at the end is undefined.
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        parent_ = nullptr;
    } else if (owner_->GetScene()) {
        owner_->GetScene()->RemoveRoot(*owner_);
    }
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    // Nothing to do under the same parent. A parentless object that its scene does not yet list as
    // a root goes on, and is added below.
    if (parent == parent_ && (parent || owner_->GetScene() == nullptr || owner_->GetScene()->IsRoot(*owner_)))
        return;
    if (parent && (parent == this || parent->IsChildOf(*this))) return; // would make a cycle
    // The world pose has to be read before detaching, while the old parent is still in the chain.
    Vec3 pos = Position();
    Quat rot = Rotation();
    Vec3 scale = LossyScale();
    bool wasActive = owner_->ActiveInHierarchy();
    DetachFromParent();
    Scene* scene = owner_->GetScene();
    if (parent) {
        Scene* target = parent->owner_->GetScene();
        if (scene != target && scene && target) scene->MoveObjectTree(*owner_, *target);
        parent_ = parent;
        parent->children_.push_back(this);
    } else if (scene) {
        scene->AddRoot(*owner_);
    }
    if (keepWorld) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 parentScale = parent ? parent->LossyScale() : Vec3(1);
        // Divides out the new parent's scale: a world scale of 6 under a parent of 2 becomes 3. An
        // axis where the parent has 0 takes the world value, to avoid dividing by zero. This
        // writes the field directly, hence the Invalidate after the loop.
        for (int i = 0; i < 3; ++i)
            localScale_[i] = parentScale[i] != 0 ? scale[i] / parentScale[i] : scale[i];
        Invalidate();
    }
    // Comes last, so that links and pose are final when the change of active state is handled.
    owner_->HierarchyActiveChanged(wasActive);
}

// Takes one name per step: "Arm/Hand" looks for Arm among the children, then for Hand below it.
// The first child of a name wins and a second Arm is not tried. An empty path gives this
// transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->owner_->Name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

int Transform::SiblingIndex() const {
    if (parent_) {
        auto& s = parent_->children_;
        return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
    }
    return owner_->GetScene() ? owner_->GetScene()->RootIndex(*owner_) : 0;
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        if (owner_->GetScene()) owner_->GetScene()->SetRootIndex(*owner_, index);
        return;
    }
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // The index counts in the list without this transform: in A, B, C, moving A to 2 gives B, C,
    // A, and a larger index does the same. A negative one puts it first.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // Starts at the transform itself, so it counts as its own child; SetParent depends on the
    // whole climb to refuse cycles.
    for (const Transform* p = this; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

const LifeToken& LifeOf(const Transform& t) {
    // A transform is a member of its object and dies with it, so the object's token serves for
    // both.
    return t.Object().Life();
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

} // namespace engine
