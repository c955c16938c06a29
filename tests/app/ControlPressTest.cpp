// A finger on the first level's start screen, through the run loop as the window
// gives it: a press lands somewhere, shakes by a pixel or two over a few frames
// as a finger does, and lifts. A press that lands on a button or on a service's
// control belongs to it; one that lands anywhere else starts the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/RunLoop.hpp"
#include "app/Session.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/host/WindowInput.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectLayout.hpp"
#include "game/progress/UpgradablesManager.hpp"
#include "game/services/FirebaseMngr.hpp"
#include "game/snake/SnakeController.hpp"
#include "sdk/Services.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

using namespace app;
using engine::Vec2;

namespace {

constexpr engine::Screen kWindow{540, 960}; // the window's size

class WindowScreen final : public InputSource {
public:
    std::optional<FrameSample> Next(uint64_t) override { return std::nullopt; }
    engine::Screen FirstScreen() override { return kWindow; }
};

// How a finger shakes while it rests, in pixels from where it landed, one a frame.
const std::vector<float> kJitter = {0, 1, -1, 2, 1, -1, 0, 2, -2, 1};

struct StartScreen {
    snake_test::TempFolder folder{"control-press"}; // first, so it goes after the session has closed
    std::string data = folder.Path();
    Session session;
    WindowScreen window;
    RunLoop loop{session, window};
    Vec2 pointer{0, 0};
    bool held = false;

    static SessionOptions Options(const std::string& data, const std::string& sdk) {
        SessionOptions o = snake_test::OptionsFor(data);
        if (!sdk.empty()) {
            o.sdkFile = data + "/sdk.json";
            std::ofstream(o.sdkFile) << sdk;
        }
        return o;
    }

    // Through the splash to the first level's start screen, with money for a few upgrades.
    explicit StartScreen(const std::string& sdk = {}) : session(Options(data, sdk)) {
        game::FirebaseMngr::isInitialized = false; // process-wide: another test may have set it
        E().GetSettings().SetInt("Money", 1000);
        session.Start();
        for (int i = 0; i < 600 && E().GetScenes().ActiveName() != "Level1"; ++i) Frame(false, pointer);
        for (int i = 0; i < 30; ++i) Frame(false, pointer); // the banner loads, the screen settles
    }
    ~StartScreen() { game::FirebaseMngr::isInitialized = false; }

    engine::Engine& E() { return session.GetEngine(); }
    int Stored(const char* key) { return E().GetSettings().GetInt(key, 1); }

    // One frame of the window: the pointer at p, held or not; "Mouse X" is its movement.
    void Frame(bool down, Vec2 p) {
        FrameSample s;
        s.screen = kWindow;
        s.input.pointerHeld = down;
        s.input.pointer = p;
        s.input.mouseX = (p.x - pointer.x) / kWindow.width * engine::WindowInput::kSensitivity;
        pointer = p;
        loop.Frame(s);
    }
    // Lands at p, shakes, lifts, and lets a frame pass.
    void Press(Vec2 p) {
        pointer = p;
        for (float dx : kJitter) Frame(true, p + Vec2(dx, 0));
        Frame(false, pointer);
    }

    Vec2 OnButton(int upgrade) {
        for (engine::Button* b : E().FindObjectsOfType<engine::Button>())
            if (b->operation == "TryToUpgrade" && b->argument == upgrade)
                return b->Object().GetComponent<engine::RectLayout>()->ScreenRect().Center();
        ADD_FAILURE() << "no upgrade button " << upgrade;
        return {};
    }
    // The centre of the services' control that reads text; an ad's close control reads "X".
    Vec2 OnOverlay(const std::string& text) {
        for (const auto& e : ServiceOverlay(session.Services()).Layout(kWindow))
            if (e.text == text) return e.rect.Center();
        ADD_FAILURE() << "no control '" << text << "' on screen";
        return {};
    }
    // A point of the track that no button or service covers.
    Vec2 OffControls() {
        const Vec2 p(kWindow.width * 0.5f, kWindow.height * 0.42f);
        EXPECT_EQ(engine::Button::FindAt(E(), p), nullptr);
        for (const auto& e : ServiceOverlay(session.Services()).Layout(kWindow))
            EXPECT_FALSE(e.rect.Contains(p));
        return p;
    }
    void ShowInterstitial() {
        std::shared_ptr<sdk::InterstitialAd> ad;
        session.Services().GetAds().LoadInterstitial("unit", {}, [&](auto a, auto) { ad = a; });
        for (int i = 0; i < 10 && !ad; ++i) Frame(false, pointer);
        ASSERT_TRUE(ad);
        ad->Show();
        ASSERT_TRUE(session.Services().GetDesktopAds().FullScreen());
    }

    bool RunStarted() { return game::SnakeController::Player->canMove; }
    bool StartPanelShown() { return game::SnakeController::Player->startPanel->ActiveSelf(); }
    float HeadX() { return game::SnakeController::Player->head->GetTransform().Position().x; }
    long Started() {
        auto names = snake_test::AnalyticsNames(data);
        return std::count_if(names.begin(), names.end(),
                             [](const std::string& n) { return n.rfind("Level_Started_", 0) == 0; });
    }
};

} // namespace

TEST(ControlPress, AShakyPressOnAnUpgradeBuysItAndLeavesTheStartScreen) {
    StartScreen s;
    ASSERT_EQ(s.E().GetScenes().ActiveName(), "Level1");
    ASSERT_FALSE(s.RunStarted());
    const size_t parts = game::SnakeController::Player->segments.size();
    s.Press(s.OnButton(0));
    EXPECT_EQ(s.Stored("LengthLevel"), 2);
    EXPECT_EQ(s.Stored("Money"), 950);
    EXPECT_FALSE(s.RunStarted()) << "the press on the button started the run";
    EXPECT_TRUE(s.StartPanelShown());
    EXPECT_EQ(s.Started(), 0);
    // The next purchases go through too, each once.
    s.Press(s.OnButton(0));
    s.Press(s.OnButton(1));
    EXPECT_EQ(s.Stored("LengthLevel"), 3);
    EXPECT_EQ(s.Stored("IncomeLevel"), 2);
    EXPECT_EQ(s.Stored("Money"), 1000 - 50 - 100 - 90);
    EXPECT_EQ(game::SnakeController::Player->segments.size(), parts + 2);
    EXPECT_FALSE(s.RunStarted());
    EXPECT_EQ(s.Started(), 0);
    EXPECT_EQ(s.HeadX(), 0.0f);
    // The same finger off the buttons starts the run and steers.
    s.Press(s.OffControls());
    EXPECT_TRUE(s.RunStarted());
    EXPECT_FALSE(s.StartPanelShown());
    EXPECT_EQ(s.Started(), 1);
    EXPECT_NE(s.HeadX(), 0.0f);
}

struct ServiceCase {
    const char* name;
    const char* sdk;                        // behaviour of the stand-ins
    std::function<void(StartScreen&)> up;   // puts the service on screen
    const char* control;                    // the text of the control pressed
    std::function<bool(StartScreen&)> gone; // the service went away
    friend void PrintTo(const ServiceCase& c, std::ostream* os) { *os << c.name; }
};

class ServiceControlPress : public testing::TestWithParam<ServiceCase> {};

TEST_P(ServiceControlPress, NeitherSteersNorStartsTheRun) {
    const ServiceCase& c = GetParam();
    StartScreen s(c.sdk);
    ASSERT_EQ(s.E().GetScenes().ActiveName(), "Level1");
    if (c.up) c.up(s);
    s.Press(s.OnOverlay(c.control));
    EXPECT_TRUE(c.gone(s));
    EXPECT_FALSE(s.RunStarted()) << "the press on the service's control started the run";
    EXPECT_TRUE(s.StartPanelShown());
    EXPECT_EQ(s.Started(), 0);
    EXPECT_EQ(s.HeadX(), 0.0f);
    s.Press(s.OffControls());
    EXPECT_TRUE(s.RunStarted());
    EXPECT_EQ(s.Started(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ServiceControlPress,
    testing::Values(ServiceCase{"AdClose", "", [](StartScreen& s) { s.ShowInterstitial(); }, "X",
                                [](StartScreen& s) {
                                    return !s.session.Services().GetDesktopAds().FullScreen().has_value();
                                }},
                    ServiceCase{"ConsentAccept", R"({"consent": {"status": "required"}})", nullptr, "Accept",
                                [](StartScreen& s) {
                                    return !s.session.Services().GetDesktopConsent().DialogOpen();
                                }}),
    [](const auto& info) { return std::string(info.param.name); });
