/*
 * Polls the window first each frame, because its end and its lifecycle event decide whether the
 * inner source is asked at all.
 */
#include "app/SourceInWindow.hpp"

namespace app {

std::optional<FrameSample> SourceInWindow::Next(uint64_t frame) {
    std::optional<FrameSample> window = window_.Next(frame);
    if (!window) return std::nullopt;
    if (window->event == engine::AppLifecycle::Foreground) away_ = false;
    if (away_) return FrameSample{};
    // Set after the check above, so the frame carrying Background still takes an inner sample and
    // delivers the event.
    if (window->event == engine::AppLifecycle::Background) away_ = true;
    std::optional<FrameSample> s = inner_.Next(++innerFrames_);
    if (s && window->event != engine::AppLifecycle::None) s->event = window->event;
    return s;
}

} // namespace app
