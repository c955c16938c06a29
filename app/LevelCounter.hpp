#pragma once
// Counts finished levels for --levels: a level is finished when it is won and
// paid in or lost and retried, and both leave the level scene for the loading
// scene. Build index 1 is the loading scene and the levels come after it.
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
    int Finished() const { return finished_; }

private:
    int lastIndex_ = -1;
    int finished_ = 0;
};

} // namespace app
