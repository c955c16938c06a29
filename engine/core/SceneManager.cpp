/*
 * Builds scenes from JSON and decides when they replace the active one. Every load builds its new
 * scene in full before touching the active scene or pending_, so a ContentError leaves both as
 * they were. LoadScene and LoadSceneAsync park the result in pending_, a single slot where a later
 * request replaces an earlier one, and EndOfFrame makes the switch. LoadSceneNow and
 * LoadSceneFromDocument switch inside the call. Each completed switch adds one to loaded_.
 */
#include "engine/core/SceneManager.hpp"

#include <filesystem>

#include "engine/core/ContentError.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneLoader.hpp"
#include "engine/core/SceneObject.hpp"

namespace engine {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}
SceneManager::~SceneManager() = default;

void SceneManager::LoadBuildList() {
    std::string path = engine_.GetResources().Path("build.json");
    nlohmann::json doc = ReadJsonFile(path);
    if (!doc.is_array()) throw ContentError(path, "/", "expected an array of scene names");
    std::vector<std::string> names;
    for (size_t i = 0; i < doc.size(); ++i) {
        if (!doc[i].is_string()) throw ContentError(path, "/" + std::to_string(i), "expected a scene name");
        names.push_back(doc[i].get<std::string>());
    }
    // Assigned only once every entry has passed, so a bad build.json leaves the previous list in
    // place.
    build_ = std::move(names);
}

// Exact, case-sensitive match. If a name is listed twice the lower index wins; -1 means not
// listed.
int SceneManager::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i] == name) return static_cast<int>(i);
    return -1;
}

// Callers check the range first; at() would otherwise throw std::out_of_range, not a ContentError.
std::unique_ptr<Scene> SceneManager::Build(int buildIndex) {
    const std::string& name = build_.at(static_cast<size_t>(buildIndex));
    for (char c : name)
        if (c == '/' || c == '\\') throw ContentError(name, "", "a scene name is a plain file name");
    std::string path = engine_.GetResources().Path("scenes/" + name + ".json");
    auto scene = std::make_unique<Scene>(engine_, name, buildIndex, false);
    nlohmann::json doc = ReadJsonFile(path);
    SceneLoader(engine_, path).BuildScene(doc, *scene);
    return scene;
}

void SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        engine_.GetLog().Error("Scene with build index " + std::to_string(buildIndex) +
                               " couldn't be loaded because it is not in the build list");
        return;
    }
    // Build runs before the assignment, so if it throws, an earlier request stays pending.
    pending_ = std::make_unique<Pending>(Pending{Build(buildIndex), nullptr, engine_.GetTime().frameCount});
}

void SceneManager::LoadScene(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        engine_.GetLog().Error("Scene '" + std::string(name) +
                               "' couldn't be loaded because it is not in the build list");
        return;
    }
    LoadScene(index);
}

std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(int buildIndex) {
    auto handle = std::make_shared<AsyncLoad>();
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        engine_.GetLog().Error("Scene with build index " + std::to_string(buildIndex) +
                               " couldn't be loaded because it is not in the build list");
        // The handle is never null, but for a rejected index it stays at progress 0 with isDone
        // false.
        return handle;
    }
    // Reading and building happen here, within the caller's frame; only the switch is put off.
    pending_ = std::make_unique<Pending>(Pending{Build(buildIndex), handle, engine_.GetTime().frameCount});
    return handle;
}

std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        engine_.GetLog().Error("Scene '" + std::string(name) +
                               "' couldn't be loaded because it is not in the build list");
        return std::make_shared<AsyncLoad>();
    }
    return LoadSceneAsync(index);
}

void SceneManager::LoadSceneNow(std::string_view name) {
    int index = BuildIndexOf(name);
    std::unique_ptr<Scene> scene;
    if (index >= 0) {
        scene = Build(index);
    } else {
        // Unlike LoadScene, an unlisted name is still loaded, with build index -1, so the
        // separator check in Build has to be repeated here.
        for (char c : name)
            if (c == '/' || c == '\\')
                throw ContentError(std::string(name), "", "a scene name is a plain file name");
        std::string path = engine_.GetResources().Path("scenes/" + std::string(name) + ".json");
        scene = std::make_unique<Scene>(engine_, std::string(name), -1, false);
        nlohmann::json doc = ReadJsonFile(path);
        SceneLoader(engine_, path).BuildScene(doc, *scene);
    }
    // Drops any parked request; otherwise the next EndOfFrame could replace the scene just loaded.
    pending_.reset();
    engine_.SwitchActiveScene(std::move(scene));
    ++loaded_;
}

void SceneManager::LoadSceneFromDocument(std::string_view name, const nlohmann::json& doc,
                                         const std::string& file) {
    auto scene = std::make_unique<Scene>(engine_, std::string(name), BuildIndexOf(name), false);
    SceneLoader(engine_, file).BuildScene(doc, *scene);
    pending_.reset();
    engine_.SwitchActiveScene(std::move(scene));
    ++loaded_;
}

int SceneManager::ActiveBuildIndex() const {
    return engine_.ActiveScene().BuildIndex();
}
const std::string& SceneManager::ActiveName() const {
    return engine_.ActiveScene().Name();
}

// Moves the whole tree, even when called on a child. A root already in the persistent scene
// returns early, so it isn't added to the root list twice.
void SceneManager::DontDestroyOnLoad(SceneObject& object) {
    SceneObject& root = object.GetTransform().Root().Object();
    Scene* from = root.GetScene();
    Scene& to = engine_.PersistentScene();
    if (from == &to) return;
    from->RemoveRoot(root);
    from->MoveObjectTree(root, to);
    to.AddRoot(root);
}

void SceneManager::EndOfFrame() {
    if (!pending_) return;
    // With a request made in frame 10, the end of frame 10 gives 10 > 10, false, and progress
    // stays 0. In frame 11 progress becomes 0.9, and the switch follows if allowed; otherwise this
    // repeats each frame. A plain LoadScene has no handle and skips the wait.
    if (pending_->handle) {
        // A background load is ready from the frame after it began.
        bool ready = engine_.GetTime().frameCount > pending_->requestedFrame;
        if (ready) pending_->handle->progress = 0.9f;
        if (!ready || !pending_->handle->allowSceneActivation) return;
    }
    // Emptying pending_ before the switch means a load requested during the switch is kept for a
    // later frame.
    std::unique_ptr<Pending> p = std::move(pending_);
    engine_.SwitchActiveScene(std::move(p->scene));
    ++loaded_;
    if (p->handle) {
        // Set after the switch, so whoever sees isDone finds the new scene already active.
        p->handle->progress = 1.0f;
        p->handle->isDone = true;
    }
}

} // namespace engine
