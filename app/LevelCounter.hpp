#pragma once
// Counts finished levels for --levels and the run's summary: a level is finished
// when it is won and paid in or lost and retried, and both leave the level scene
// for the loading scene; a win is told from a loss by the stored "Current_Level",
// which only a win advances. Build index 1 is the loading scene and the levels
// come after it.
#include <cstdint>

namespace engine {
class Engine;
}

namespace app {

class LevelCounter {
public:
    static constexpr int kLoadingScene = 1;
    static constexpr int kFirstLevel = 2;

    // Looks at the active scene after a frame.
    void Observe(engine::Engine& engine);
    int Finished() const { return won_ + lost_; }
    int Won() const { return won_; }
    int Lost() const { return lost_; }

private:
    int lastIndex_ = -1;
    int levelAtStart_ = 0; // "Current_Level" as the level scene came up
    int won_ = 0;
    int lost_ = 0;
};

} // namespace app
