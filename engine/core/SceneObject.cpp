/*
 * Derives each object's effective active state from its ancestors and turns changes into component
 * callbacks. SetActive recomputes a whole subtree first and only then lets ApplyActivation run
 * callbacks, so these see settled flags. AddComponent uses the same path for late arrivals.
 */
#include "engine/core/SceneObject.hpp"

#include "engine/core/Engine.hpp"

#include "engine/core/Scene.hpp"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this), life_(std::make_shared<const char>(0)) {}

SceneObject::~SceneObject() = default;

Engine& SceneObject::GetEngine() const {
    return scene_->GetEngine();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    bool was = activeInHierarchy_;
    activeSelf_ = active;
    HierarchyActiveChanged(was);
}

// A doomed ancestor counts too, since the walk starts at this object and climbs to the root.
bool SceneObject::IsBeingDestroyed() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (t->Object().destroyed_ || t->Object().destroyDue_) return true;
    return false;
}

// Frees memory, so it must not run while ApplyActivation is still holding raw pointers to these
// components.
void SceneObject::FreeDestroyedComponents() {
    std::erase_if(components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
}

// Reads the parent's cached flag, so parents must be recomputed before their children;
// CollectSubtree's parent-first order ensures that.
void SceneObject::RecomputeActive() {
    const Transform* p = transform_.Parent();
    activeInHierarchy_ = live_ && !destroyed_ && activeSelf_ && (!p || p->Object().activeInHierarchy_);
}

void SceneObject::CollectSubtree(std::vector<SceneObject*>& out) {
    out.push_back(this);
    for (Transform* c : transform_.Children()) c->Object().CollectSubtree(out);
}

void SceneObject::HierarchyActiveChanged(bool) {
    std::vector<SceneObject*> subtree;
    CollectSubtree(subtree);
    std::vector<SceneObject*> changed;
    for (SceneObject* o : subtree) {
        bool old = o->activeInHierarchy_;
        o->RecomputeActive();
        // Under an inactive parent, switching a child on leaves its flag false, so no callback
        // runs.
        if (old != o->activeInHierarchy_) changed.push_back(o);
    }
    ApplyActivation(changed);
}

void SceneObject::ApplyActivation(const std::vector<SceneObject*>& objects) {
    std::vector<Component*> comps;
    for (SceneObject* o : objects) {
        comps.clear();
        // Iterates over a copy because a callback may add components and reallocate components_.
        for (auto& c : o->components_) comps.push_back(c.get());
        for (Component* c : comps) {
            if (c->destroyed_) continue;
            if (o->activeInHierarchy_) {
                if (!c->created_) {
                    // Set before the call, so a nested ApplyActivation can't run OnCreate twice.
                    c->created_ = true;
                    c->OnCreate();
                }
                // Checked again because OnCreate may have deactivated the object or disabled or
                // destroyed the component.
                if (o->activeInHierarchy_ && c->enabled_ && !c->enableCalled_ && !c->destroyed_) {
                    c->enableCalled_ = true;
                    c->JoinTypeList(true);
                    c->OnEnable();
                    if (!c->started_) o->GetEngine().WakeForStart(*c);
                }
            } else if (c->enableCalled_) {
                // OnDisable runs only to match an earlier OnEnable, after routines have stopped
                // and the type list is left.
                c->enableCalled_ = false;
                c->StopAllRoutines();
                c->JoinTypeList(false);
                c->OnDisable();
            }
        }
    }
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->object_ = this;
    components_.push_back(std::move(component));
    if (live_) {
        GetEngine().RegisterComponent(*c);
        // Revisits all components, but the created_ and enableCalled_ flags keep those already
        // running from being called again.
        if (activeInHierarchy_) ApplyActivation({this});
    }
    return c;
}

Component* SceneObject::AddComponent(std::string_view typeName) {
    const ComponentType* type = GetEngine().Registry().Find(typeName);
    if (!type) return nullptr;
    std::unique_ptr<Component> c = type->create();
    // The owner is set early so that Reset can reach it; Reset runs before registration and
    // OnCreate.
    c->object_ = this;
    c->Reset();
    return AddComponent(std::move(c));
}

} // namespace engine
