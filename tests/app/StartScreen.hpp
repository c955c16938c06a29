#pragma once
// A finger on the first level's start screen, through the run loop as the window
// gives it: a press lands somewhere, shakes by a pixel or two over a few frames
// as a finger does, and lifts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/RunLoop.hpp"
#include "app/ServiceOverlay.hpp"
#include "app/Session.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/host/WindowInput.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectLayout.hpp"
#include "game/progress/LevelOutcome.hpp"
#include "game/services/ServiceStartup.hpp"
#include "game/shared/Links.hpp"
#include "game/snake/SnakeController.hpp"
#include "sdk/desktop/DesktopServices.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

namespace start_screen {

using engine::Vec2;

constexpr engine::Screen kWindow{540, 960}; // the window's size

class WindowScreen final : public app::InputSource {
public:
    std::optional<app::FrameSample> Next(uint64_t) override { return std::nullopt; }
    engine::Screen FirstScreen() override { return kWindow; }
};

// How a finger shakes while it rests, in pixels from where it landed, one a frame.
inline const std::vector<float> kJitter = {0, 1, -1, 2, 1, -1, 0, 2, -2, 1};

struct StartScreen {
    std::unique_ptr<snake_test::TempFolder> own; // first, so it goes after the session has closed
    std::string data;
    app::Session session;
    WindowScreen window;
    app::RunLoop loop{session, window};
    Vec2 pointer{0, 0};

    static app::RunOptions Options(const std::string& data, const std::string& sdk) {
        app::RunOptions o = snake_test::OptionsFor(data);
        if (!sdk.empty()) {
            o.sdkFile = data + "/sdk.json";
            std::ofstream(o.sdkFile) << sdk;
        }
        return o;
    }

    // Through the splash to the first level's start screen, with money for a few upgrades. The data
    // folder is the test's own, or dataDir when given (a second run on the same one).
    explicit StartScreen(const std::string& sdk = {}, const std::string& dataDir = {})
        : own(dataDir.empty() ? std::make_unique<snake_test::TempFolder>("start-screen") : nullptr),
          data(own ? own->Path() : dataDir), session(Options(data, sdk)) {
        game::ServiceStartup::isInitialized = false; // process-wide: another test may have set it
        engine::Settings(E()).SetInt("Money", 1000);
        session.Start();
        for (int i = 0; i < 600 && E().GetScenes().ActiveName() != "Level1"; ++i) Frame(false, pointer);
        for (int i = 0; i < 30; ++i) Frame(false, pointer); // the banner loads, the screen settles
    }
    ~StartScreen() { game::ServiceStartup::isInitialized = false; }

    engine::Engine& E() { return session.GetEngine(); }
    int Stored(const char* key) { return engine::Settings(E()).GetInt(key, 1); }

    // One frame of the window: the pointer at p, held or not; "Mouse X" is its movement. Cancelled, the
    // press held until now was taken away by the system instead of lifting.
    void Frame(bool down, Vec2 p, bool cancelled = false) {
        app::FrameSample s;
        s.screen = kWindow;
        s.input.pointerHeld = down;
        s.input.pointerCancelled = cancelled;
        s.input.pointer = p;
        s.input.mouseX = (p.x - pointer.x) / kWindow.width * engine::WindowInput::kSensitivity;
        pointer = p;
        loop.Frame(s);
    }
    // Lands at p, goes through the offsets from it one a frame, lifts, and lets a frame pass.
    void Trace(Vec2 p, const std::vector<Vec2>& offsets) {
        pointer = p;
        for (Vec2 d : offsets) Frame(true, p + d);
        Frame(false, pointer);
    }
    // Lands at p, shakes, lifts.
    void Press(Vec2 p) {
        std::vector<Vec2> shake;
        for (float dx : kJitter) shake.emplace_back(dx, 0);
        Trace(p, shake);
    }

    // The centre of the button on screen bound to the operation (and argument, when given).
    Vec2 OnButton(const std::string& operation, std::optional<int> argument = std::nullopt) {
        for (engine::Button* b : E().FindObjectsOfType<engine::Button>())
            if (b->operation == operation && (!argument || b->argument == *argument))
                return b->Object().GetComponent<engine::RectLayout>()->ScreenRect().Center();
        ADD_FAILURE() << "no button on screen for " << operation;
        return {};
    }
    Vec2 OnButton(int upgrade) { return OnButton("TryToUpgrade", upgrade); }
    // The centre of the services' control that reads text; an ad's close control reads "X".
    Vec2 OnOverlay(const std::string& text) {
        for (const auto& e : app::ServiceOverlay(session.StandIns()).Layout(kWindow))
            if (e.text == text) return e.rect.Center();
        ADD_FAILURE() << "no control '" << text << "' on screen";
        return {};
    }
    // A point of the track that no button or service covers.
    Vec2 OffControls() {
        const Vec2 p(kWindow.width * 0.5f, kWindow.height * 0.42f);
        EXPECT_EQ(engine::Button::FindAt(E(), p), nullptr);
        for (const auto& e : app::ServiceOverlay(session.StandIns()).Layout(kWindow))
            EXPECT_FALSE(e.rect.Contains(p));
        return p;
    }
    void ShowInterstitial() {
        std::shared_ptr<sdk::InterstitialAd> ad;
        session.Services().GetAds().LoadInterstitial("unit", {}, [&](auto a, auto) { ad = a; });
        for (int i = 0; i < 10 && !ad; ++i) Frame(false, pointer);
        ASSERT_TRUE(ad);
        ad->Show();
        ASSERT_TRUE(session.StandIns().GetDesktopAds().FullScreen());
    }

    bool RunStarted() { return game::links::Player->canMove; }
    bool StartPanelShown() {
        return game::links::Player->GetComponent<game::LevelOutcome>()->startPanel->ActiveSelf();
    }
    float HeadX() { return game::links::Player->head->GetTransform().Position().x; }
    long Started() {
        auto names = snake_test::AnalyticsNames(data);
        return std::count_if(names.begin(), names.end(),
                             [](const std::string& n) { return n.rfind("Level_Started_", 0) == 0; });
    }
};

} // namespace start_screen
