#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Autopilot.hpp"
#include "app/RunLoop.hpp"
#include "app/ServiceOverlay.hpp"
#include "app/Session.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/render/FrameBuilder.hpp"
#include "engine/render/RenderAssets.hpp"
#include "engine/render/UiPainter.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/progress/LineLevelProgressBar.hpp"
#include "game/progress/MoneyImageMoving.hpp"
#include "sdk/Services.hpp"
#include "tests/TempFolder.hpp"

// The screens as a player meets them on phones and tablets of every shape, either way
// round: the first shipped level, reached through the splash and played by the autopilot
// through the run loop, with the ad stand-in's banner on screen.
namespace {

using engine::Rect;
using engine::SceneObject;
using engine::Vec2;

bool Overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string Describe(const Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.min.x)) + ", " +
           std::to_string(static_cast<int>(r.min.y)) + ")-(" + std::to_string(static_cast<int>(r.max.x)) +
           ", " + std::to_string(static_cast<int>(r.max.y)) + ")";
}

// An object's path below the canvas, for messages.
std::string PathOf(const SceneObject& o) {
    std::string path = o.Name();
    for (const engine::Transform* t = o.GetTransform().Parent(); t && t->Parent(); t = t->Parent())
        path = t->Object().Name() + "/" + path;
    return path;
}

struct ScreenCase {
    const char* name;
    engine::Screen screen;
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

struct PlayedLevel {
    testing_support::TempFolder folder{"layout"}; // first, so it goes after the session has closed
    app::Session session;
    engine::Screen screen;
    app::Autopilot pilot;
    app::RunLoop loop;
    app::ServiceOverlay overlay{session.Services()};
    engine::RenderAssets assets{E().GetResources().ContentDir(), E().GetLog()};

    explicit PlayedLevel(engine::Screen s)
        : session(Options(folder.Path())), screen(s), pilot(session, 1.0f / 60.0f, s), loop(session, pilot) {
        session.Start();
    }
    static app::SessionOptions Options(const std::string& data) {
        app::SessionOptions o;
        o.dataDir = data;
        o.seed = 7;
        return o;
    }
    engine::Engine& E() { return session.GetEngine(); }
    SceneObject& Canvas() { return *E().ActiveScene().FindByName("Canvas"); }
    SceneObject& Named(const std::string& path) { return Canvas().GetTransform().Find(path)->Object(); }

    // Frames with no finger on the screen.
    void Wait(int frames) {
        app::FrameSample idle;
        idle.screen = screen;
        for (int i = 0; i < frames; ++i) loop.Frame(idle);
    }
    // Frames the autopilot plays, until done or the limit.
    bool PlayUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) loop.Frame(*pilot.Next(E().GetTime().frameCount + 1));
        return done();
    }
    // Through the splash onto the first level's start screen, and until its banner is up.
    void ReachStartScreen() {
        for (int i = 0; i < 600 && !(E().GetScenes().ActiveName() == "Level1" && Banner()); ++i) Wait(1);
        ASSERT_EQ(E().GetScenes().ActiveName(), "Level1");
        ASSERT_TRUE(Banner()) << "no banner came up on the start screen";
        ASSERT_TRUE(Named("StartPanel").ActiveInHierarchy());
    }
    // Plays the level to the level-complete screen's buttons.
    void ReachCompletedScreen() {
        ASSERT_TRUE(PlayUntil([&] { return Named("CompletedPanel/Content").ActiveInHierarchy(); }, 4000))
            << "the level-complete screen's buttons never came up";
    }

    // The anchored adaptive banner on screen, if it is up.
    std::optional<sdk::DesktopAds::BannerOnScreen> Banner() {
        for (const auto& b : session.Services().GetDesktopAds().VisibleBanners())
            if (b.format == sdk::AdFormat::Banner) return b;
        return std::nullopt;
    }
    // The strip along the banner's edge of the screen that the tallest adaptive banner covers.
    Rect BannerStrip() {
        float height = sdk::DesktopAds::kLargestAdaptiveHeight * app::ServiceOverlay::Density(screen);
        bool top = Banner() && (Banner()->position == sdk::AdPosition::Top ||
                                Banner()->position == sdk::AdPosition::TopLeft ||
                                Banner()->position == sdk::AdPosition::TopRight);
        return top ? Rect{{0, screen.height - height}, {screen.width, screen.height}}
                   : Rect{{0, 0}, {screen.width, height}};
    }
    // Where the banner's label is drawn, as the player sees it.
    std::vector<Rect> BannersDrawn() {
        std::vector<Rect> rects;
        for (const auto& el : overlay.Layout(screen))
            if (el.text == "Test banner ad") rects.push_back(el.rect);
        return rects;
    }

    // The rectangle a text's glyphs cover when drawn.
    Rect Ink(const engine::TextWidget& text) {
        std::vector<engine::UiBatch> batches;
        engine::UiPainter painter(batches, assets.Fonts());
        const auto* layout = text.GetComponent<engine::RectLayout>();
        Vec2 p(text.GetTransform().Position());
        Rect box = layout ? layout->ScreenRect() : Rect{p, p};
        painter.Text(box, text.text, text.fontSize * std::abs(text.GetTransform().LossyScale().y), text.color,
                     text.alignment, text.font);
        Rect ink{{1e9f, 1e9f}, {-1e9f, -1e9f}};
        for (const auto& b : batches)
            for (const auto& v : b.triangles) {
                ink.min = glm::min(ink.min, v.position);
                ink.max = glm::max(ink.max, v.position);
            }
        return ink;
    }

    // Every button below root, hidden ones included, lies on screen and clear of the banner strip.
    void ExpectButtonsClear(SceneObject& root) {
        Rect whole{{0, 0}, {screen.width, screen.height}}, strip = BannerStrip();
        auto buttons = root.GetComponentsInChildren<engine::Button>(true);
        ASSERT_FALSE(buttons.empty());
        for (engine::Button* b : buttons) {
            Rect r = b->GetComponent<engine::RectLayout>()->ScreenRect();
            std::string what = PathOf(b->Object()) + " at " + Describe(r);
            EXPECT_TRUE(r.min.x >= whole.min.x - 0.5f && r.min.y >= whole.min.y - 0.5f &&
                        r.max.x <= whole.max.x + 0.5f && r.max.y <= whole.max.y + 0.5f)
                << what << " is not all on the screen";
            EXPECT_FALSE(Overlap(r, strip)) << what << " reaches under the banner " << Describe(strip);
        }
    }
    // What the groups draw (each group a child of a screen, or a part of the HUD), glyphs and
    // pictures, lies on screen and clear of the banner, and no group draws over another.
    void ExpectGroupsApart(const std::vector<SceneObject*>& groups) {
        Rect whole{{0, 0}, {screen.width, screen.height}}, strip = BannerStrip();
        struct Mark {
            std::string path;
            size_t group;
            Rect rect;
        };
        std::vector<Mark> marks;
        for (size_t g = 0; g < groups.size(); ++g) {
            for (engine::TextWidget* t : groups[g]->GetComponentsInChildren<engine::TextWidget>())
                if (t->Enabled() && !t->text.empty() && t->color.a > 0)
                    marks.push_back({PathOf(t->Object()) + " (text)", g, Ink(*t)});
            for (engine::ImageWidget* i : groups[g]->GetComponentsInChildren<engine::ImageWidget>())
                if (i->Enabled() && i->color.a > 0)
                    marks.push_back(
                        {PathOf(i->Object()), g, i->GetComponent<engine::RectLayout>()->ScreenRect()});
        }
        ASSERT_FALSE(marks.empty());
        for (const Mark& m : marks) {
            EXPECT_TRUE(m.rect.min.x >= -0.5f && m.rect.min.y >= -0.5f &&
                        m.rect.max.x <= whole.max.x + 0.5f && m.rect.max.y <= whole.max.y + 0.5f)
                << m.path << " at " << Describe(m.rect) << " runs off the screen";
            EXPECT_FALSE(Overlap(m.rect, strip))
                << m.path << " at " << Describe(m.rect) << " is under the banner";
            for (const Mark& n : marks) {
                if (&n >= &m || n.group == m.group) continue;
                EXPECT_FALSE(Overlap(m.rect, n.rect)) << m.path << " at " << Describe(m.rect) << " overlaps "
                                                      << n.path << " at " << Describe(n.rect);
            }
        }
    }
    // Each child of the object as a group.
    std::vector<SceneObject*> ChildrenOf(SceneObject& o) {
        std::vector<SceneObject*> out;
        for (engine::Transform* c : o.GetTransform().Children()) out.push_back(&c->Object());
        return out;
    }
};

class ScreenLayout : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenLayout, EveryButtonIsOnScreenAndClearOfTheBannerAndNothingOverlaps) {
    PlayedLevel p(GetParam().screen);
    p.ReachStartScreen();
    // The strip holds the banner as drawn.
    Rect strip = p.BannerStrip();
    ASSERT_FALSE(p.BannersDrawn().empty());
    for (const Rect& drawn : p.BannersDrawn())
        EXPECT_TRUE(drawn.min.y >= strip.min.y - 0.5f && drawn.max.y <= strip.max.y + 0.5f)
            << "the banner drawn at " << Describe(drawn) << " is outside the strip " << Describe(strip);

    SceneObject& start = p.Named("StartPanel");
    p.ExpectButtonsClear(start);
    std::vector<SceneObject*> groups = p.ChildrenOf(start);
    groups.push_back(&p.Named("LevelProgressBar"));
    groups.push_back(&p.Named("MoneyLabel"));
    p.ExpectGroupsApart(groups);

    p.ReachCompletedScreen();
    SceneObject& completed = p.Named("CompletedPanel");
    p.ExpectButtonsClear(completed);
    groups = p.ChildrenOf(p.Named("CompletedPanel/Content"));
    for (SceneObject* g : p.ChildrenOf(completed))
        if (g->Name() != "Content") groups.push_back(g);
    groups.push_back(&p.Named("LevelProgressBar"));
    groups.push_back(&p.Named("MoneyLabel"));
    p.ExpectGroupsApart(groups);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayout,
                         ::testing::Values(ScreenCase{"Phone_1080x2340", {1080, 2340}},
                                           ScreenCase{"PhoneTurned_2340x1080", {2340, 1080}},
                                           ScreenCase{"Tablet_1536x2048", {1536, 2048}},
                                           ScreenCase{"TabletTurned_2048x1536", {2048, 1536}},
                                           ScreenCase{"Window_1200x700", {1200, 700}},
                                           ScreenCase{"Window_768x1024", {768, 1024}},
                                           ScreenCase{"Window_540x960", {540, 960}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
