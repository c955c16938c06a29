/*
 * Watches for changes of the active scene and counts a level as won or lost when its scene gives
 * way to the loading scene.
 */
#include "app/LevelCounter.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/shared/StoredProgress.hpp"

namespace app {

void LevelCounter::Observe(engine::Engine& engine) {
    int index = engine.GetScenes().ActiveBuildIndex();
    if (index == lastIndex_) return;
    const int level =
        game::StoredProgress::Read(engine::Settings(engine), game::StoredProgress::kCurrentLevel);
    // Needs lastIndex_ from before the change. A level begun at 4 counts as won if 5 is stored
    // now, as lost if still 4.
    if (index == kLoadingScene && lastIndex_ >= kFirstLevel) ++(level != levelAtStart_ ? won_ : lost_);
    if (index >= kFirstLevel) levelAtStart_ = level;
    lastIndex_ = index;
}

} // namespace app
