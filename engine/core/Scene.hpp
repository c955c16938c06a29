#pragma once
// A scene owns its objects. A destroyed object is freed at the end of the frame
// it was destroyed in (Engine::Step), the rest with the scene.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Input.hpp"

namespace engine {

class Engine;
class SceneObject;
class Transform;

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex, bool live);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    Engine& GetEngine() const { return *engine_; }
    // Live scenes run; the template store and scenes still loading do not.
    bool IsLive() const { return live_; }
    // True while the scene's objects are being destroyed because the scene goes:
    // statics that point into it are cleared then, not when one component goes.
    bool IsUnloading() const { return unloading_; }

    // A new empty object, a root or a child of parent; live when the scene is.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    const std::vector<SceneObject*>& Roots() const { return roots_; }
    // Depth-first search by exact name over live, undestroyed objects.
    SceneObject* FindByName(std::string_view name) const;
    size_t ObjectCount() const { return objects_.size(); }
    // Every object the scene has taken in (made in it or moved to it), freed ones included.
    size_t ObjectsTakenIn() const { return takenIn_; }
    // Every object the scene owns, in creation order: destroyed ones too until the frame's end.
    template <class F> void ForEachOwned(F&& f) const {
        for (const auto& o : objects_) f(*o);
    }

    // A key that acts for as long as the scene is loaded, whatever of its objects has gone: the action
    // runs in each frame the key goes down, before the Updates. Binding the key again replaces it.
    void BindKey(Key key, std::function<void(Engine&)> action);
    // Engine's frame: runs the actions of the keys that went down this frame.
    void RunBoundKeys(const Input& input);

    // Internal bookkeeping of the root list and ownership.
    void AddRoot(SceneObject& o);
    void RemoveRoot(SceneObject& o);
    bool IsRoot(const SceneObject& o) const;
    int RootIndex(const SceneObject& o) const;
    void SetRootIndex(SceneObject& o, int index);
    // Hands the object and its subtree to another scene.
    void MoveObjectTree(SceneObject& root, Scene& target);
    // Frees destroyed objects now (the engine does this at the end of every frame).
    void FreeDestroyed();
    void SetLive(bool live) { live_ = live; }
    void SetUnloading(bool unloading) { unloading_ = unloading; }
    void SetBuildIndex(int index) { buildIndex_ = index; }
    SceneObject& Adopt(std::unique_ptr<SceneObject> o);

private:
    Engine* engine_;
    std::string name_;
    int buildIndex_;
    bool live_;
    bool unloading_ = false;
    size_t takenIn_ = 0;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<std::pair<Key, std::function<void(Engine&)>>> keys_;
};

} // namespace engine
