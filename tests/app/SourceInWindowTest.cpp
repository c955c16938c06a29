#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/SourceInWindow.hpp"

using namespace app;

namespace {

// The window's side: an event a poll, then closed.
class Window final : public InputSource {
public:
    explicit Window(std::vector<engine::AppLifecycle> events) : events_(std::move(events)) {}
    std::optional<FrameSample> Next(uint64_t) override {
        if (polled_ >= events_.size()) return std::nullopt;
        FrameSample s;
        s.event = events_[polled_++];
        return s;
    }

private:
    std::vector<engine::AppLifecycle> events_;
    size_t polled_ = 0;
};

// An autopilot or a replay: says which of its samples it gave.
class Counting final : public InputSource {
public:
    std::vector<uint64_t> asked;
    std::optional<FrameSample> Next(uint64_t frame) override {
        asked.push_back(frame);
        FrameSample s;
        s.input.mouseX = static_cast<float>(frame);
        return s;
    }
};

} // namespace

TEST(SourceInWindow, WhileTheWindowIsAwayTheOtherSourceIsNotAskedAndTheRunEndsWithTheWindow) {
    const engine::AppLifecycle N = engine::AppLifecycle::None, B = engine::AppLifecycle::Background,
                               F = engine::AppLifecycle::Foreground;
    Window window({N, B, N, N, F, N});
    Counting inner;
    SourceInWindow source(window, inner);
    std::vector<std::optional<FrameSample>> got;
    for (uint64_t frame = 1; frame <= 7; ++frame) got.push_back(source.Next(frame));

    // Its own samples, numbered as it gave them, with the window's trips on them.
    EXPECT_EQ(inner.asked, (std::vector<uint64_t>{1, 2, 3, 4}));
    const struct {
        engine::AppLifecycle event;
        float fromInner; // its sample's number, 0 for a stand-in
    } expected[] = {{N, 1}, {B, 2}, {N, 0}, {N, 0}, {F, 3}, {N, 4}};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("poll " + std::to_string(i + 1));
        ASSERT_TRUE(got[i]);
        EXPECT_EQ(got[i]->event, expected[i].event);
        EXPECT_EQ(got[i]->input.mouseX, expected[i].fromInner);
    }
    EXPECT_FALSE(got[6]) << "the window was closed";
}
