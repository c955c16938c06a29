/*
 * Chooses a level scene from stored progress and loads it behind a bar that counts frames. Start
 * resets loadval and starts the LoadScene routine, which calls the BeforeLoading hook, begins the
 * load and then advances the bar once a frame until the load reports that it is done.
 */
#include "game/progress/LevelLoadingBar.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Format.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/shared/StoredProgress.hpp"

namespace game {

namespace {
constexpr int kFirstLevelScene = 2; // after the splash and the loading scene
constexpr int kLevelScenes = 10;
constexpr int kReplayFrom = 4; // from the eleventh level on, levels 5 to 9 come back
constexpr int kReplayToExcluded = 9;
constexpr float kStep = 0.005f;
} // namespace

void LevelLoadingBar::Fields(engine::FieldVisitor& v) {
    v.Visit("loadval", loadval);
    v.Visit("fill", fill);
    v.Visit("loadingText", loadingText);
}

int LevelLoadingBar::LevelSceneIndex(int currentLevel, engine::Random& random) {
    // A stored 3 gives scene 5. From 10 upwards Range draws 4 to 8, its upper bound left out.
    const int level =
        currentLevel >= kLevelScenes ? random.Range(kReplayFrom, kReplayToExcluded) : currentLevel;
    return level + kFirstLevelScene;
}

void LevelLoadingBar::Start() {
    loadval = 0;
    const int k = StoredProgress::Read(engine::Settings(GetEngine()), StoredProgress::kCurrentLevel);
    StartRoutine(LoadScene(LevelSceneIndex(k, GetRandom())));
}

engine::Routine LevelLoadingBar::LoadScene(int index) {
    BeforeLoading();
    std::shared_ptr<engine::AsyncLoad> load = GetScenes().LoadSceneAsync(index);
    // Held back before the first frame passes, so that a quick load cannot switch scenes while the
    // bar is still filling.
    load->allowSceneActivation = false;
    while (!load->isDone) {
        loadval += kStep; // in float, as shown: just below 1 after 200 frames, past it on the 201st
        if (loadingText) loadingText->text = engine::FormatF0(loadval * 100) + "%";
        if (fill) fill->SetFillAmount(loadval);
        if (loadval >= 1) load->allowSceneActivation = true;
        co_await engine::NextFrame{};
    }
}

} // namespace game
