#pragma once
// What a level's run comes to, on the screens and in the services. The player's
// snake reports only what happened to it: the run began, it won with a
// multiplier, it was lost. This component, on the player's snake object, does
// the rest: the start, complete and failed panels, the win and loss effects, the
// interstitial request, the level's analytics events, and the multiplier handed
// to the level-complete screen. A panel it is not given is the one set on the
// snake controller beside it.
#include <optional>
#include <string_view>

#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"
#include "game/snake/RunOutcome.hpp"

namespace game {

class LevelOutcome : public RunOutcome {
public:
    engine::Ref<engine::SceneObject> startPanel;
    engine::Ref<engine::SceneObject> completedPanel; // carries the CompletedPanelManager
    engine::Ref<engine::SceneObject> failedPanel;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    // Takes the controller's panels for those it lacks, while the controller is there to ask.
    void Start() override;

    // The first drag started the run: the start screen goes and the level's start is counted.
    void RunStarted() override;
    // The last part went into hole, of the piece labelled with the level's multiplier; head is where
    // the winning head was when it was shot.
    void Won(const engine::Transform& hole, engine::Vec3 head) override;
    // The head hit an obstacle or fell into water (at head, when there is one). Once the failed
    // screen is up a repeat does nothing: the water test reports every frame.
    void Lost(std::optional<engine::Vec3> head) override;

private:
    // "Level_Started_", "Level_Completed_" or "Level_Failed_" and the level, to the analytics.
    void LevelEvent(std::string_view prefix, int level);
};

} // namespace game
