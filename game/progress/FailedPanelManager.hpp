#pragma once
// The failed screen, shown by the loss. Its content (the dimming, the title and
// retry) and the big banner come up a beat later, so the player sees the hit
// first. Retry goes back through the loading scene, which picks the level scene
// again from the unchanged progress.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace game {

class FailedPanelManager : public engine::Component {
public:
    static const engine::AutoRegistration registration;
    // How long the hit shows before the big banner and the content under the first child come up.
    static constexpr float kHitBeat = 0.5f;

    void OnCreate() override;
    void OnEnable() override;

    // The retry button: closes the big banner the loss asked for and loads "2-Loading".
    void ClickedRetry();

private:
    void EnablePanel();
};

} // namespace game
