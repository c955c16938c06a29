#pragma once
// The player at the window: each frame's input, real frame time and drawable
// size from the window's events. It ends when the window is closed.
#include "app/InputSource.hpp"
#include "engine/host/WindowInput.hpp"

namespace app {

class WindowPlayer final : public InputSource {
public:
    explicit WindowPlayer(engine::GlWindow& window) : window_(window), input_(window) {}
    std::optional<FrameSample> Next(uint64_t frame) override;
    engine::Screen FirstScreen() override;

private:
    engine::GlWindow& window_;
    engine::WindowInput input_;
};

} // namespace app
