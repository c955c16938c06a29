#pragma once
// What the player's snake reports of its run, to the component beside it that makes the level of it
// (the level's outcome, which builds on the snake): the run began, the last part went into a hole, the
// snake was lost. The snake knows no screen, ad or event.
#include <optional>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

namespace engine {
class Transform;
}

namespace game {

class RunOutcome : public engine::Component {
public:
    // The first drag started the run.
    virtual void RunStarted() = 0;
    // The last part went into hole (of a level-end piece); head is where the winning head was when shot.
    virtual void Won(const engine::Transform& hole, engine::Vec3 head) = 0;
    // The head hit an obstacle or fell into water (at head, when there is one); may repeat.
    virtual void Lost(std::optional<engine::Vec3> head) = 0;
};

} // namespace game
