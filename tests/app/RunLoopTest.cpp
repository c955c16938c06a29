#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/RunLoop.hpp"
#include "app/Session.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Screen.hpp"
#include "engine/host/FramePacer.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectLayout.hpp"
#include "sdk/desktop/DesktopServices.hpp"
#include "tests/engine/host/FakeClock.hpp"

using namespace app;
using engine::Vec2;

namespace {

// Logs "<object> pressed" when its operation is called.
class PressLog : public engine::Component {
public:
    void Hit() { GetLog().Info(Object().Name() + " pressed"); }
};

// The samples a window would give, from a script; it ends after the last.
class ScriptedWindow final : public InputSource {
public:
    explicit ScriptedWindow(std::vector<FrameSample> script) : script_(std::move(script)) {}
    std::optional<FrameSample> Next(uint64_t) override {
        if (asked_ >= script_.size()) return std::nullopt;
        return script_[asked_++];
    }
    engine::Screen FirstScreen() override { return {540, 960}; }

private:
    std::vector<FrameSample> script_;
    size_t asked_ = 0;
};

class NoInput final : public InputSource {
public:
    std::optional<FrameSample> Next(uint64_t) override { return FrameSample{}; }
    engine::Screen FirstScreen() override { return {540, 960}; }
};

// A canvas with two overlapping buttons; each logs its name when pressed.
struct ButtonWorld {
    Session session{RunOptions{}};
    NoInput input;
    RunLoop loop{session, input};
    engine::Engine& e = session.GetEngine();

    ButtonWorld() {
        e.Registry().Register<PressLog>("PressLog").Op("Hit", &PressLog::Hit);
        engine::SceneObject& canvas = e.ActiveScene().CreateObject("Canvas");
        auto* c = canvas.AddComponent<engine::Canvas>();
        AddButton(canvas, "Lower", {0, 0}, {600, 200});
        AddButton(canvas, "Upper", {200, 0}, {400, 200});
        c->Relayout();
        e.GetLog().ClearLines();
    }
    void AddButton(engine::SceneObject& canvas, const std::string& name, Vec2 at, Vec2 size) {
        engine::SceneObject& o = e.ActiveScene().CreateObject(name, &canvas.GetTransform());
        auto* layout = o.AddComponent<engine::RectLayout>();
        layout->anchoredPosition = at;
        layout->sizeDelta = size;
        o.AddComponent<PressLog>();
        auto* b = o.AddComponent<engine::Button>();
        b->component = "PressLog";
        b->operation = "Hit";
    }
    // One frame with the pointer at p, held or not.
    void Frame(Vec2 p, bool held) {
        FrameSample s;
        s.screen = {540, 960};
        s.input.pointer = p;
        s.input.pointerHeld = held;
        loop.Frame(s);
    }
    bool Logged(const std::string& line) const { return e.GetLog().Contains(line); }
    sdk::DesktopAds& Ads() { return session.StandIns().GetDesktopAds(); }
};

} // namespace

TEST(RunLoop, APressGoesToTheTopMostButtonWhereItLandedOnceItLifts) {
    ButtonWorld w;
    // The canvas is 1080 reference pixels on a 540 pixel screen: the buttons sit around (270, 480).
    w.Frame({330, 480}, true); // inside both: the later one is on top
    w.Frame({330, 480}, true);
    EXPECT_TRUE(w.e.GetLog().Lines().empty()) << "pressed before the pointer lifted";
    w.Frame({330, 480}, false);
    EXPECT_TRUE(w.Logged("Upper pressed"));
    EXPECT_FALSE(w.Logged("Lower pressed"));
    w.e.GetLog().ClearLines();
    w.Frame({330, 480}, false); // still up: no new press
    EXPECT_TRUE(w.e.GetLog().Lines().empty());
    w.Frame({150, 480}, true); // only the lower one there
    w.Frame({150, 480}, false);
    EXPECT_TRUE(w.Logged("Lower pressed"));
    EXPECT_FALSE(w.Logged("Upper pressed"));
    w.e.GetLog().ClearLines();
    w.Frame({20, 900}, true); // no button
    w.Frame({20, 900}, false);
    EXPECT_TRUE(w.e.GetLog().Lines().empty());
}

TEST(RunLoop, AFullScreenAdTakesPressesAndItsCloseControlEndsIt) {
    ButtonWorld w;
    std::shared_ptr<sdk::InterstitialAd> ad;
    w.session.Services().GetAds().LoadInterstitial("unit", {}, [&](auto a, auto) { ad = a; });
    for (int i = 0; i < 10 && !ad; ++i) w.Frame({0, 0}, false);
    ASSERT_TRUE(ad);
    ad->Show();
    ASSERT_TRUE(w.Ads().FullScreen());

    w.Frame({330, 480}, true); // on the ad, over the buttons
    EXPECT_FALSE(w.Logged("Upper pressed"));
    EXPECT_TRUE(w.Ads().FullScreen()) << "a tap on the ad is no close";
    w.Frame({330, 480}, false);

    // The close control sits in the top right corner.
    w.Frame({520, 940}, true);
    EXPECT_FALSE(w.Ads().FullScreen());
    w.Frame({520, 940}, false);
    w.Frame({330, 480}, true);
    w.Frame({330, 480}, false);
    EXPECT_TRUE(w.Logged("Upper pressed")) << "the buttons answer again once the ad is gone";
}

TEST(RunLoop, InTheBackgroundNothingRunsTheLoopWaitsAndTheFrameBackKeepsItsFrameTime) {
    // A window that goes away for five polls: each of those, and the foreground's own, comes a tenth of a
    // second (the longest frame time) after the one before.
    auto sample = [](float dt, engine::AppLifecycle event = engine::AppLifecycle::None) {
        FrameSample s;
        s.dt = dt;
        s.screen = {540, 960};
        s.event = event;
        return s;
    };
    const float f = 1.0f / 60;
    std::vector<FrameSample> script{sample(f), sample(f), sample(f),
                                    sample(f, engine::AppLifecycle::Background)};
    for (int i = 0; i < 5; ++i) script.push_back(sample(0.1f));
    script.push_back(sample(0.1f, engine::AppLifecycle::Foreground));
    script.push_back(sample(f));
    script.push_back(sample(f));

    // In a window the loop is paced; headless (a replay of that window's run) it never waits.
    for (bool paced : {true, false}) {
        SCOPED_TRACE(paced ? "paced" : "headless");
        Session session{RunOptions{}};
        session.Start("SnakeDemo");
        ScriptedWindow window(script);
        RunLoop loop(session, window);
        testing_support::FakeClock clock;
        engine::FramePacer pacer(clock, 60);
        if (paced) loop.SetPacer(&pacer);
        engine::Engine& e = session.GetEngine();

        std::vector<float> dts;
        while (loop.Run({1, {}}) == 1) dts.push_back(e.GetTime().deltaTime);
        // Three frames, the one that hears of the background, the one back (at the frame time of the
        // last before it), two more; none of the five in between.
        EXPECT_EQ(dts, std::vector<float>(7, f));
        EXPECT_EQ(e.GetTime().frameCount, 7u);
        EXPECT_FALSE(loop.Paused());
        if (paced) {
            // Sleeps cap the frames on either side; while away the loop only waits for the window's
            // events, once before each poll.
            EXPECT_EQ(clock.order, "ss" + std::string(6, 'w') + "ss");
        }
    }
}

// A replay may name any screen above 0: a sliver's long side in dp is then past what an int holds, and
// the banner still spans it (as far as the stand-in counts) at a banner's height.
TEST(RunLoop, AScreenOfAnyShapeAReplayNamesGivesTheAdsAScreenThatFits) {
    ButtonWorld w;
    auto banner = w.session.Services().GetAds().CreateBanner("unit", sdk::AdSize::AnchoredAdaptiveFullWidth(),
                                                             sdk::AdPosition::Bottom);
    banner->Load({});
    for (int i = 0; i < 10 && w.Ads().VisibleBanners().empty(); ++i) w.Frame({0, 0}, false);
    ASSERT_EQ(w.Ads().VisibleBanners().size(), 1u);
    FrameSample sliver;
    sliver.screen = {5000, 1e-4f};
    w.loop.Frame(sliver);
    const auto shown = w.Ads().VisibleBanners().front();
    EXPECT_EQ(shown.width, 1000000);
    EXPECT_GE(shown.height, sdk::DesktopAds::kSmallestAdaptiveHeight);
    EXPECT_LE(shown.height, sdk::DesktopAds::kLargestAdaptiveHeight);
}
