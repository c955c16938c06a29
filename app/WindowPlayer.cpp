/*
 * Turns each poll of the window into one frame sample, and ends the run with an empty result once
 * the poll reports a quit.
 */
#include "app/WindowPlayer.hpp"

#include "engine/host/GlWindow.hpp"

namespace app {

std::optional<FrameSample> WindowPlayer::Next(uint64_t) {
    engine::WindowFrame f = input_.Poll();
    if (f.quit) return std::nullopt;
    FrameSample s;
    s.input = std::move(f.input);
    s.dt = f.dt;
    s.screen = {static_cast<float>(f.width), static_cast<float>(f.height), f.safe};
    s.event = f.event;
    return s;
}

// Asks the window itself, so it needs no poll first; the safe insets keep their defaults.
engine::Screen WindowPlayer::FirstScreen() {
    return {static_cast<float>(window_.DrawableWidth()), static_cast<float>(window_.DrawableHeight())};
}

} // namespace app
