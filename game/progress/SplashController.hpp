#pragma once
// The splash scene, the first of the build: it reports "Splash" and loads the
// level scene chosen from the stored progress behind its bar.
#include "engine/core/ComponentRegistry.hpp"
#include "game/progress/LevelLoadingBar.hpp"

namespace game {

class SplashController final : public LevelLoadingBar {
public:
    static const engine::AutoRegistration registration;

protected:
    void BeforeLoading() override;
};

} // namespace game
