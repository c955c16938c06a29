#pragma once
// The failed screen, shown by the loss. Retry goes back through the loading
// scene, which picks the level scene again from the unchanged progress.
#include "engine/core/Component.hpp"

namespace game {

class FailedPanelManager : public engine::Component {
public:
    static FailedPanelManager* Instance;

    void OnCreate() override;
    void OnDestroy() override;

    // The retry button: closes the big banner the loss asked for and loads "2-Loading".
    void ClickedRetry();
};

} // namespace game
