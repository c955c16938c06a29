// The window's mouse as the run loop gets it, fed the events SDL queues: only
// movement while the left button is held is the axis "Mouse X", whatever else
// comes in the same frame; and its fingers, keys and trips away.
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

// An offscreen window kWidth points wide; null, with SDL's reason in why, where none can be made.
std::unique_ptr<GlWindow> TestWindow(std::string& why) {
    try {
        return std::make_unique<GlWindow>(WindowOptions{kWidth, 960, true, false, "test"});
    } catch (const HostError& e) {
        why = e.what();
        return nullptr;
    }
}

} // namespace

TEST_P(WindowMouse, SteersOnlyWithMovementWhileTheButtonIsHeld) {
    std::string why;
    std::unique_ptr<GlWindow> window = TestWindow(why);
    if (!window) GTEST_SKIP() << "no window can be made here: " << why;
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

namespace {

void PushFinger(Uint32 type, SDL_FingerID id, float x, float y, float dx = 0) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.dx = dx;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void PushKey(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void PushWindow(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

} // namespace

// The first finger steers and points, in drawable pixels from the bottom left; the keys count once
// each, not while held; the window's trips away and back are told once each, and its close.
TEST(WindowInput, FingersKeysAndTheWindowsTripsReachTheFrame) {
    std::string why;
    std::unique_ptr<GlWindow> window = TestWindow(why);
    if (!window) GTEST_SKIP() << "no window can be made here: " << why;
    WindowInput input(*window);
    input.Poll();
    const float w = static_cast<float>(window->DrawableWidth()),
                h = static_cast<float>(window->DrawableHeight());

    PushFinger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    PushFinger(SDL_FINGERDOWN, 9, 0.1f, 0.9f);         // a second finger: ignored
    PushFinger(SDL_FINGERMOTION, 9, 0.2f, 0.9f, 0.1f); // and its moves
    PushFinger(SDL_FINGERMOTION, 7, 0.6f, 0.25f, 0.1f);
    SDL_Event touchMouse{}; // what SDL makes of a finger for the mouse
    touchMouse.type = SDL_MOUSEMOTION;
    touchMouse.motion.which = SDL_TOUCH_MOUSEID;
    touchMouse.motion.x = 10;
    touchMouse.motion.xrel = 200;
    ASSERT_EQ(SDL_PushEvent(&touchMouse), 1);
    PushKey(SDLK_r);
    PushKey(SDLK_m, true);
    PushKey(SDLK_q);
    PushKey(SDLK_RETURN);
    WindowFrame f = input.Poll();
    EXPECT_TRUE(f.input.pointerHeld);
    EXPECT_FLOAT_EQ(f.input.mouseX, 0.1f * WindowInput::kSensitivity);
    EXPECT_FLOAT_EQ(f.input.pointer.x, 0.6f * w);
    EXPECT_FLOAT_EQ(f.input.pointer.y, 0.75f * h);
    EXPECT_EQ(f.input.keysDown, (std::vector<Key>{Key::R, Key::Return}));
    EXPECT_EQ(f.event, AppLifecycle::None);

    PushFinger(SDL_FINGERUP, 9, 0.2f, 0.9f);
    EXPECT_TRUE(input.Poll().input.pointerHeld) << "the steering finger is still down";
    PushFinger(SDL_FINGERUP, 7, 0.6f, 0.25f);
    EXPECT_FALSE(input.Poll().input.pointerHeld);
    PushFinger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    PushFinger(SDL_FINGERUP, 3, 0.5f, 0.5f);
    EXPECT_TRUE(input.Poll().input.pointerHeld) << "a tap shorter than a frame shows for one";
    EXPECT_FALSE(input.Poll().input.pointerHeld);

    PushWindow(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_EQ(input.Poll().event, AppLifecycle::Background);
    PushWindow(SDL_WINDOWEVENT_HIDDEN);
    EXPECT_EQ(input.Poll().event, AppLifecycle::None) << "already away";
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    PushWindow(SDL_WINDOWEVENT_SHOWN);
    f = input.Poll();
    EXPECT_EQ(f.event, AppLifecycle::Foreground);
    EXPECT_FALSE(f.quit);
    PushWindow(SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(input.Poll().quit);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_TRUE(input.Poll().quit);
}

// The window going away mid-press (focus lost, minimised, hidden) ends the press as taken away, not
// lifted: SDL lifts the held button itself just before, which must not read as a tap. Without a press
// the same events cancel nothing, and a lift in an earlier frame stays a lift.
TEST(WindowInput, APressEndedByTheWindowGoingAwayIsCancelled) {
    std::string why;
    std::unique_ptr<GlWindow> window = TestWindow(why);
    if (!window) GTEST_SKIP() << "no window can be made here: " << why;
    WindowInput input(*window);
    input.Poll();
    int x = 270;
    for (Uint8 away : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN}) {
        SCOPED_TRACE("window event " + std::to_string(away));
        Push({M::Down}, x);
        ASSERT_TRUE(input.Poll().input.pointerHeld);
        Push({M::Up}, x); // what SDL makes of the button it will no longer see lift
        PushWindow(away);
        WindowFrame f = input.Poll();
        EXPECT_FALSE(f.input.pointerHeld);
        EXPECT_TRUE(f.input.pointerCancelled);
        PushFinger(SDL_FINGERDOWN, 4, 0.5f, 0.5f);
        PushWindow(away);
        f = input.Poll();
        EXPECT_FALSE(f.input.pointerHeld) << "a finger down in the same frame";
        EXPECT_TRUE(f.input.pointerCancelled);
        PushFinger(SDL_FINGERUP, 4, 0.5f, 0.5f);
        PushWindow(away);
        EXPECT_FALSE(input.Poll().input.pointerCancelled) << "nothing was held";
        PushWindow(SDL_WINDOWEVENT_RESTORED);
        PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
        input.Poll();
    }
    Push({M::Down}, x);
    input.Poll();
    Push({M::Up}, x);
    const WindowFrame lift = input.Poll();
    EXPECT_FALSE(lift.input.pointerHeld);
    EXPECT_FALSE(lift.input.pointerCancelled);
}
