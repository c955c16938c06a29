#pragma once
// The loading scene "2-Loading", between a level and the next: the level-complete
// screen and the failed screen's retry load it by name, and it loads the level
// scene chosen from the stored progress behind its bar.
#include <string_view>

#include "engine/core/ComponentRegistry.hpp"
#include "game/progress/LevelLoadingBar.hpp"

namespace game {

class LoadingController final : public LevelLoadingBar {
public:
    static constexpr std::string_view kSceneName = "2-Loading";
    static const engine::AutoRegistration registration;
};

} // namespace game
