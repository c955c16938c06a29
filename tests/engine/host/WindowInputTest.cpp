// The window's mouse as the run loop gets it, fed the events SDL queues: only
// movement while the left button is held is the axis "Mouse X", whatever else
// comes in the same frame.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/host/GlWindow.hpp"
#include "engine/host/WindowInput.hpp"

using namespace engine;

namespace {

constexpr int kWidth = 540; // window points

// One mouse event of a frame: movement by dx points, or the left button going down or up.
struct Mouse {
    enum Kind { Move, Down, Up } kind;
    int dx = 0;
};

void Push(const Mouse& m, int& x) {
    SDL_Event e{};
    if (m.kind == Mouse::Move) {
        x += m.dx;
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = 480;
        e.motion.xrel = m.dx;
    } else {
        e.type = m.kind == Mouse::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = 480;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

struct MouseCase {
    const char* name;
    std::vector<std::vector<Mouse>> frames; // the events of each poll
    std::vector<int> steered;               // the points of each poll's movement that steer
    friend void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }
};

class WindowMouse : public testing::TestWithParam<MouseCase> {};

} // namespace

TEST_P(WindowMouse, SteersOnlyWithMovementWhileTheButtonIsHeld) {
    std::unique_ptr<GlWindow> window;
    try {
        window = std::make_unique<GlWindow>(WindowOptions{kWidth, 960, true, false, "test"});
    } catch (const HostError& e) {
        GTEST_SKIP() << "no window can be made here: " << e.what();
    }
    ASSERT_EQ(window->Width(), kWidth);
    WindowInput input(*window);
    input.Poll(); // whatever the window queued as it opened
    int x = 270;
    const MouseCase& c = GetParam();
    for (size_t i = 0; i < c.frames.size(); ++i) {
        SCOPED_TRACE("poll " + std::to_string(i + 1));
        for (const Mouse& m : c.frames[i]) Push(m, x);
        const WindowFrame f = input.Poll();
        EXPECT_FLOAT_EQ(f.input.mouseX,
                        static_cast<float>(c.steered[i]) / kWidth * WindowInput::kSensitivity);
    }
}

using M = Mouse;
INSTANTIATE_TEST_SUITE_P(
    Frames, WindowMouse,
    testing::Values(
        MouseCase{"MovedWithTheButtonUp", {{{M::Move, 30}}, {{M::Move, -10}, {M::Move, 40}}}, {0, 0}},
        // A quick move and click: the move came before the press in the same frame.
        MouseCase{"MovedThenPressedInOneFrame",
                  {{{M::Move, 60}, {M::Down}, {M::Move, 5}}, {{M::Move, 20}}},
                  {5, 20}},
        MouseCase{"DraggedThenReleasedAndMovedOn",
                  {{{M::Down}},
                   {{M::Move, 15}, {M::Move, 10}},
                   {{M::Move, 7}, {M::Up}, {M::Move, 50}},
                   {{M::Move, 9}}},
                  {0, 25, 7, 0}}),
    [](const auto& info) { return std::string(info.param.name); });
