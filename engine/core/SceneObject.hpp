#pragma once
// An entity of a scene: name, tag, layer, active flag, transform and the
// components it owns. Activation runs the components' hooks at once.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/Weak.hpp"

namespace engine {

class Component;
class Engine;
class Scene;

class SceneObject {
public:
    SceneObject(Scene& scene, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    bool NameContains(std::string_view fragment) const { return name_.find(fragment) != std::string::npos; }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) {
        layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
        transform_.TellWatchers(); // colliders take their layer when they next sync
    }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Shows or hides the object and its subtree; hooks of the subtree run now
    // (OnCreate on first activation, then OnEnable; OnDisable when hidden).
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }
    // True once a Destroy of this object or an ancestor is due by the end of this frame, and after: the
    // object is on its way out though its hooks still run until then.
    bool IsBeingDestroyed() const;

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    Scene* GetScene() const { return scene_; }
    Engine& GetEngine() const;

    template <class T> T* AddComponent();
    // Takes ownership of a component made by the registry; hooks run now when
    // the object is live and active.
    Component* AddComponent(std::unique_ptr<Component> component);
    // A component of the type registered as typeName, added as a scene naming it would add it (for a
    // part that may not include the type's own floor); nullptr when no type has that name.
    Component* AddComponent(std::string_view typeName);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // First component of type T on this object, destroyed ones excluded.
    template <class T> T* GetComponent() const;
    // Depth first over this object and its descendants, this object first.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    Weak<SceneObject> WeakRef() { return Weak<SceneObject>(this, life_); }
    const LifeToken& Life() const { return life_; }

private:
    friend class Scene;
    friend class Engine;
    friend class Transform;
    friend class Component;

    void HierarchyActiveChanged(bool wasActive);
    // Frees the components destroyed on this object (the engine has dropped them from its lists).
    void FreeDestroyedComponents();
    void CollectSubtree(std::vector<SceneObject*>& out);
    void RecomputeActive();
    // Runs the hooks that a change of active state calls for, over the subtree.
    static void ApplyActivation(const std::vector<SceneObject*>& objects);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool live_ = false; // part of a running scene (not a template, not under construction)
    bool destroyed_ = false;
    bool destroyDue_ = false; // a Destroy without delay waits for the frame's end
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    LifeToken life_;
};

namespace detail {
// Dependent on T so that the engine's type need only be complete where a caller instantiates it.
template <class T, class E> auto& RegistryOf(E& e) {
    return e.Registry();
}
} // namespace detail

template <class T> T* SceneObject::AddComponent() {
    const auto& type = detail::RegistryOf<T>(GetEngine()).template Get<T>();
    std::unique_ptr<Component> c = type.create();
    c->object_ = this;
    c->Reset();
    return static_cast<T*>(AddComponent(std::move(c)));
}

template <class T> T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

template <class T> T* SceneObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->IsDestroyed())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && live_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.Children()) {
        const SceneObject& o = child->Object();
        if (!includeInactive && !o.ActiveSelf()) continue;
        if (T* t = o.GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T> std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_ && live_) return out;
    for (auto& c : components_)
        if (!c->IsDestroyed())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : transform_.Children()) {
        const SceneObject& o = child->Object();
        if (!includeInactive && !o.ActiveSelf()) continue;
        auto more = o.GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

template <class T> T* SceneObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (T* c = t->Object().GetComponent<T>()) return c;
    return nullptr;
}

} // namespace engine
