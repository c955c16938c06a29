#include "app/LevelCounter.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/SceneManager.hpp"

namespace app {

void LevelCounter::Observe(engine::Engine& engine) {
    int index = engine.GetScenes().ActiveBuildIndex();
    if (index == kLoadingScene && lastIndex_ >= kFirstLevel) ++finished_;
    lastIndex_ = index;
}

} // namespace app
