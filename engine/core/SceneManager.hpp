#pragma once
// The build list of scenes and loading: at once (at the end of the frame) or in
// the background with the activation held back until allowed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Engine;
class Scene;
class SceneObject;

// Handle of a background load. Ready one frame after it began; the switch
// happens at the end of the first frame in which it is ready and allowed.
struct AsyncLoad {
    bool allowSceneActivation = true;
    bool isDone = false;
    float progress = 0; // 0.9 while held back, 1 once the scene is active
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // Scene names by build index; the file of NAME is scenes/NAME.json in the content folder.
    void SetBuildList(std::vector<std::string> names) { build_ = std::move(names); }
    // Reads build.json of the content folder (a JSON array of scene names).
    void LoadBuildList();
    const std::vector<std::string>& BuildList() const { return build_; }
    int SceneCount() const { return static_cast<int>(build_.size()); }
    int BuildIndexOf(std::string_view name) const;

    // Replaces the active scene at the end of this frame. An index or name not
    // in the build list writes one error line and does nothing.
    void LoadScene(int buildIndex);
    void LoadScene(std::string_view name);
    std::shared_ptr<AsyncLoad> LoadSceneAsync(int buildIndex);
    std::shared_ptr<AsyncLoad> LoadSceneAsync(std::string_view name);

    // Loads now, replacing the active scene (start-up, tests). Throws ContentError on bad content.
    void LoadSceneNow(std::string_view name);
    // Builds a scene from a document held in memory (tests, tools); file names it in messages.
    void LoadSceneFromDocument(std::string_view name, const nlohmann::json& doc, const std::string& file);

    int ActiveBuildIndex() const;
    const std::string& ActiveName() const;
    // Scenes made active so far, the same one loaded again included (a level restarted).
    uint64_t ScenesLoaded() const { return loaded_; }

    // Moves the object's root to the scene that survives loads.
    void DontDestroyOnLoad(SceneObject& object);

    // Engine's end of frame: performs a requested switch.
    void EndOfFrame();
    bool HasPendingLoad() const { return pending_ != nullptr; }

private:
    struct Pending {
        std::unique_ptr<Scene> scene;
        std::shared_ptr<AsyncLoad> handle;
        uint64_t requestedFrame;
    };
    std::unique_ptr<Scene> Build(int buildIndex);

    Engine& engine_;
    std::vector<std::string> build_;
    std::unique_ptr<Pending> pending_;
    uint64_t loaded_ = 0;
};

} // namespace engine
