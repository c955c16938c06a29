/*
 * Owns a scene's objects in objects_ and keeps a separate, ordered list of plain pointers to its
 * roots. Ownership and root order change apart from each other: Adopt and MoveObjectTree touch
 * only objects_, AddRoot, RemoveRoot and SetRootIndex only roots_, so callers must keep the two in
 * step. Destroyed objects stay owned until FreeDestroyed, and pointers to them hold until then.
 */
#include "engine/core/Scene.hpp"

#include "engine/core/Engine.hpp"

#include <algorithm>

#include "engine/core/SceneObject.hpp"

namespace engine {

Scene::Scene(Engine& engine, std::string name, int buildIndex, bool live)
    : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex), live_(live) {}

Scene::~Scene() {
    // Children before parents is not needed: objects hold no owning links to each other.
    roots_.clear();
    objects_.clear();
}

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
    SceneObject& o = Adopt(std::make_unique<SceneObject>(*this, std::move(name)));
    if (parent) {
        o.GetTransform().parent_ = parent;
        parent->children_.push_back(&o.GetTransform());
    } else {
        roots_.push_back(&o);
    }
    // Goes live last, once the object is owned and linked, so code run by GoLive finds its parent
    // or root entry in place.
    if (live_) GetEngine().GoLive(o);
    return o;
}

SceneObject& Scene::Adopt(std::unique_ptr<SceneObject> o) {
    o->scene_ = this;
    ++takenIn_;
    objects_.push_back(std::move(o));
    return *objects_.back();
}

SceneObject* Scene::FindByName(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->IsDestroyed() && o->live_ && o->Name() == name) return o.get();
    return nullptr;
}

void Scene::AddRoot(SceneObject& o) {
    roots_.push_back(&o);
}

void Scene::RemoveRoot(SceneObject& o) {
    auto it = std::find(roots_.begin(), roots_.end(), &o);
    if (it != roots_.end()) roots_.erase(it);
}

bool Scene::IsRoot(const SceneObject& o) const {
    return std::find(roots_.begin(), roots_.end(), &o) != roots_.end();
}

// Gives 0 for an object that is not a root, the same as for the first one; IsRoot tells them
// apart.
int Scene::RootIndex(const SceneObject& o) const {
    auto it = std::find(roots_.begin(), roots_.end(), &o);
    return it == roots_.end() ? 0 : static_cast<int>(it - roots_.begin());
}

void Scene::SetRootIndex(SceneObject& o, int index) {
    RemoveRoot(o);
    // Clamped after the removal: with roots A, B, C, moving A to 5 leaves two, so 5 becomes 2 and
    // A goes last.
    index = std::clamp(index, 0, static_cast<int>(roots_.size()));
    roots_.insert(roots_.begin() + index, &o);
}

void Scene::MoveObjectTree(SceneObject& root, Scene& target) {
    std::vector<SceneObject*> tree;
    root.CollectSubtree(tree);
    for (SceneObject* o : tree) {
        // Searched anew for each object, since an erase shifts the ones behind it.
        auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == o; });
        if (it == objects_.end()) continue;
        target.Adopt(std::move(*it));
        objects_.erase(it);
    }
}

void Scene::FreeDestroyed() {
    // A destroyed tree is destroyed whole and detached from its parent; what an OnDestroy re-linked
    // since is cut loose first, so no live transform keeps a link into freed memory.
    for (auto& o : objects_) {
        if (!o->IsDestroyed()) continue;
        Transform& t = o->GetTransform();
        if (t.parent_ && !t.parent_->Object().IsDestroyed()) t.DetachFromParent();
        // Gathered first, because SetParent changes the list of children being walked.
        std::vector<Transform*> live;
        for (Transform* c : t.children_)
            if (!c->Object().IsDestroyed()) live.push_back(c);
        for (Transform* c : live) c->SetParent(nullptr, true);
        if (!t.parent_) RemoveRoot(*o);
    }
    // Memory goes only after the loop has dealt with the links of every destroyed object.
    std::erase_if(objects_, [](auto& o) { return o->IsDestroyed(); });
}

void Scene::BindKey(Key key, std::function<void(Engine&)> action) {
    for (auto& [bound, act] : keys_)
        if (bound == key) {
            act = std::move(action);
            return;
        }
    // Added at the end, so a key bound by an action is still reached in the same RunBoundKeys
    // pass.
    keys_.emplace_back(key, std::move(action));
}

void Scene::RunBoundKeys(const Input& input) {
    // By index: an action may bind another key.
    for (size_t i = 0; i < keys_.size(); ++i)
        if (input.GetKeyDown(keys_[i].first)) {
            auto action = keys_[i].second; // a copy: the action may rebind its own key
            action(*engine_);
        }
}

} // namespace engine
