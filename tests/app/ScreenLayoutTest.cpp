#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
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
#include "engine/host/GlWindow.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/FrameBuilder.hpp"
#include "engine/render/RenderAssets.hpp"
#include "engine/render/UiPainter.hpp"
#include "engine/render/gl/GlRenderer.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/TextLabel3D.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/level/GateObstacle.hpp"
#include "game/progress/CompletedPanelManager.hpp"
#include "game/progress/LineLevelProgressBar.hpp"
#include "game/progress/MoneyImageMoving.hpp"
#include "game/shared/Links.hpp"
#include "game/snake/CameraPullBack.hpp"
#include "game/snake/SnakeController.hpp"
#include "sdk/desktop/DesktopServices.hpp"
#include "tests/TempFolder.hpp"

// The screens as a player meets them on phones and tablets of every shape, either way
// round: a shipped level, reached through the splash and played by the autopilot (or lost by
// hand) through the run loop, with the ad stand-in's banners on screen.
namespace {

using engine::Rect;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

// The comparisons are strict, so rectangles that only share an edge are apart: one ending at x =
// 100 does not overlap one starting there.
bool Overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string Describe(const Rect& r) {
    auto at = [](float v) { return static_cast<int>(v); };
    char text[64];
    std::snprintf(text, sizeof text, "(%d, %d)-(%d, %d)", at(r.min.x), at(r.min.y), at(r.max.x), at(r.max.y));
    return text;
}

// An object's path below the canvas, for messages.
std::string PathOf(const SceneObject& o) {
    std::string path = o.Name();
    // Stops at the object without a parent, which leaves the canvas out: the Money text under
    // MoneyLabel gives "MoneyLabel/Money".
    for (const engine::Transform* t = o.GetTransform().Parent(); t && t->Parent(); t = t->Parent())
        path = t->Object().Name() + "/" + path;
    return path;
}

// The rectangle a text's glyphs cover when drawn.
Rect InkOf(const engine::TextWidget& text, engine::FontLibrary& fonts) {
    std::vector<engine::UiBatch> batches;
    const auto* layout = text.GetComponent<engine::RectLayout>();
    // A text with no RectLayout is painted from a rectangle of no size at its own position.
    Vec2 p(text.GetTransform().Position());
    // The painter runs on local batches, so nothing reaches the screen. The font size takes the
    // object's overall scale, as an absolute value so that a mirrored text still has a positive
    // size.
    engine::UiPainter(batches, fonts)
        .Text(layout ? layout->ScreenRect() : Rect{p, p}, text.text,
              text.fontSize * std::abs(text.GetTransform().LossyScale().y), text.color, text.alignment,
              text.font);
    // Starts inside out, so the first vertex sets both corners. A text that paints no glyph leaves
    // it so, and Overlap then finds it touching nothing.
    Rect ink{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (const auto& b : batches)
        for (const auto& v : b.triangles) {
            ink.min = glm::min(ink.min, v.position);
            ink.max = glm::max(ink.max, v.position);
        }
    return ink;
}

// The name also becomes the end of the test's name, where googletest accepts only letters, digits
// and underscores.
struct ScreenCase {
    const char* name;
    engine::Screen screen;
};

// The screen shapes the layout is held to: phones and tablets either way up, and desktop windows.
const ScreenCase kLayoutSizes[] = {
    {"Phone_1080x2340", {1080, 2340}},  {"PhoneTurned_2340x1080", {2340, 1080}},
    {"Tablet_1536x2048", {1536, 2048}}, {"TabletTurned_2048x1536", {2048, 1536}},
    {"Window_1200x700", {1200, 700}},   {"Window_768x1024", {768, 1024}},
    {"Window_540x960", {540, 960}},
};

// googletest finds this by its name and signature and shows the case's name in messages in place
// of the struct's bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

struct PlayedLevel {
    testing_support::TempFolder folder{"layout"}; // first, so it goes after the session has closed
    app::Session session;
    engine::Screen screen;
    app::Autopilot pilot;
    app::RunLoop loop;
    app::ServiceOverlay overlay{session.StandIns()};
    engine::RenderAssets assets{E().GetResources().ContentDir(), E().GetLog()};

    // currentLevel: the stored "Current_Level" the splash chooses the level from; money: the
    // stored balance; length: the stored snake length the level starts with (0: the default).
    explicit PlayedLevel(engine::Screen s, int currentLevel = 0, int money = 0, int length = 0)
        : session(Options(folder.Path())), screen(s), pilot(session, 1.0f / 60.0f, s), loop(session, pilot) {
        engine::Settings(E()).SetInt("Current_Level", currentLevel);
        engine::Settings(E()).SetInt("Money", money);
        if (length > 0) engine::Settings(E()).SetInt("Length", length);
        session.Start();
    }
    static app::RunOptions Options(const std::string& data) {
        app::RunOptions o;
        o.dataDir = data;
        o.engine.seed = 7;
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
    // A finger on the point for a few frames, then lifted.
    void Tap(Vec2 point) {
        app::FrameSample touch;
        touch.screen = screen;
        touch.input.pointer = point;
        touch.input.pointerHeld = true;
        for (int i = 0; i < 3; ++i) loop.Frame(touch);
        touch.input.pointerHeld = false;
        loop.Frame(touch);
    }
    Vec2 CentreOf(const std::string& path) {
        return Named(path).GetComponent<engine::RectLayout>()->ScreenRect().Center();
    }
    // Frames the autopilot plays, until done or the limit.
    bool PlayUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) loop.Frame(*pilot.Next(E().GetTime().frameCount + 1));
        return done();
    }
    // A finger held on a free spot of the screen, moving sideways by drag each frame.
    void Hold(int frames, float drag) {
        app::FrameSample touch;
        touch.screen = screen;
        touch.input.pointer = Vec2(screen.width * 0.5f, screen.height * 0.6f);
        touch.input.pointerHeld = true;
        touch.input.mouseX = drag;
        for (int i = 0; i < frames; ++i) loop.Frame(touch);
    }
    // Through the splash onto the level's start screen, and until its banner is up.
    void ReachStartScreen(const std::string& level = "Level1") {
        for (int i = 0; i < 600 && !(E().GetScenes().ActiveName() == level && Banner()); ++i) Wait(1);
        ASSERT_EQ(E().GetScenes().ActiveName(), level);
        ASSERT_TRUE(Banner()) << "no banner came up on the start screen";
        ASSERT_TRUE(Named("StartPanel").ActiveInHierarchy());
    }
    // Plays the level to the level-complete screen's buttons.
    void ReachCompletedScreen() {
        ASSERT_TRUE(PlayUntil([&] { return Named("CompletedPanel/Content").ActiveInHierarchy(); }, 4000))
            << "the level-complete screen's buttons never came up";
    }

    // From level 3's start screen, a finger held a little left of the middle until the first block
    // ends the run and the failed screen is up with its big banner; then the finger lifts.
    void ReachFailedScreen() {
        ReachStartScreen("Level3");
        Hold(1, -0.5f);
        SceneObject& content = Named("FailedPanel/Content");
        auto bigBannerUp = [&] { return !BannersDrawn("Test big banner ad").empty(); };
        for (int i = 0; i < 1200 && !(content.ActiveInHierarchy() && bigBannerUp()); ++i) Hold(1, 0);
        ASSERT_TRUE(content.ActiveInHierarchy()) << "the run never ended on the block";
        ASSERT_TRUE(bigBannerUp()) << "no big banner came with the failed screen";
        ASSERT_TRUE(Banner()) << "the banner went with the loss";
        Wait(1);
    }

    // The anchored adaptive banner on screen, if it is up.
    std::optional<sdk::DesktopAds::BannerOnScreen> Banner() {
        for (const auto& b : session.StandIns().GetDesktopAds().VisibleBanners())
            if (b.format == sdk::AdFormat::Banner) return b;
        return std::nullopt;
    }
    // The strip along the banner's edge of the screen that the tallest adaptive banner covers.
    Rect BannerStrip() {
        const float dp = app::ServiceOverlay::Density(screen);
        float height = sdk::DesktopAds::LargestAdaptiveHeight(static_cast<int>(screen.height / dp)) * dp;
        bool top = Banner() && (Banner()->position == sdk::AdPosition::Top ||
                                Banner()->position == sdk::AdPosition::TopLeft ||
                                Banner()->position == sdk::AdPosition::TopRight);
        return top ? Rect{{0, screen.height - height}, {screen.width, screen.height}}
                   : Rect{{0, 0}, {screen.width, height}};
    }
    // Where a banner's label is drawn, as the player sees it.
    std::vector<Rect> BannersDrawn(const std::string& label = "Test banner ad") {
        std::vector<Rect> rects;
        for (const auto& el : overlay.Layout(screen))
            if (el.text == label) rects.push_back(el.rect);
        return rects;
    }
    // What the ads cover: the banner's strip and every big banner drawn.
    std::vector<Rect> AdsDrawn() {
        std::vector<Rect> ads = BannersDrawn("Test big banner ad");
        ads.push_back(BannerStrip());
        return ads;
    }
    std::optional<Rect> UnderAnAd(const Rect& r) {
        for (const Rect& ad : AdsDrawn())
            if (Overlap(r, ad)) return ad;
        return std::nullopt;
    }

    Rect Ink(const engine::TextWidget& text) { return InkOf(text, assets.Fonts()); }

    // Every button below root, hidden ones included, lies on screen and clear of the ads.
    void ExpectButtonsClear(SceneObject& root) {
        Rect whole{{0, 0}, {screen.width, screen.height}};
        auto buttons = root.GetComponentsInChildren<engine::Button>(true);
        ASSERT_FALSE(buttons.empty());
        for (engine::Button* b : buttons) {
            Rect r = b->GetComponent<engine::RectLayout>()->ScreenRect();
            std::string what = PathOf(b->Object()) + " at " + Describe(r);
            EXPECT_TRUE(r.min.x >= whole.min.x - 0.5f && r.min.y >= whole.min.y - 0.5f &&
                        r.max.x <= whole.max.x + 0.5f && r.max.y <= whole.max.y + 0.5f)
                << what << " is not all on the screen";
            // The dimming behind a panel, which closes it, spans the screen: an ad over it takes
            // its own presses first.
            const bool dimming = r.Size().x >= screen.width - 1 && r.Size().y >= screen.height - 1;
            if (auto ad = UnderAnAd(r); ad && !dimming)
                ADD_FAILURE() << what << " reaches under the ad at " << Describe(*ad);
        }
    }
    // What the groups draw (each group a child of a screen, or a part of the HUD), glyphs and
    // pictures, lies on screen and clear of the ads, and no group draws over another.
    void ExpectGroupsApart(const std::vector<SceneObject*>& groups) {
        Rect whole{{0, 0}, {screen.width, screen.height}};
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
            if (auto ad = UnderAnAd(m.rect))
                ADD_FAILURE() << m.path << " at " << Describe(m.rect) << " is under the ad at "
                              << Describe(*ad);
            for (const Mark& n : marks) {
                if (&n >= &m || n.group == m.group) continue;
                EXPECT_FALSE(Overlap(m.rect, n.rect)) << m.path << " at " << Describe(m.rect) << " overlaps "
                                                      << n.path << " at " << Describe(n.rect);
            }
        }
    }
    // What lies over the level while it is played: the canvas's plates and glyphs (but the +1s,
    // which rise from what was just taken) and the banner's strip.
    std::vector<std::pair<std::string, Rect>> Covers(bool withTutorial = true) {
        std::vector<std::pair<std::string, Rect>> covers;
        auto mine = [&](const SceneObject& o) {
            const std::string path = PathOf(o);
            return path.rfind("PlusTexts", 0) != 0 && (withTutorial || path.rfind("TutorialBox", 0) != 0);
        };
        for (engine::TextWidget* t : Canvas().GetComponentsInChildren<engine::TextWidget>())
            if (t->Enabled() && !t->text.empty() && t->color.a > 0 && mine(t->Object()))
                covers.push_back({PathOf(t->Object()) + " (text)", Ink(*t)});
        for (engine::ImageWidget* i : Canvas().GetComponentsInChildren<engine::ImageWidget>())
            if (i->Enabled() && i->color.a > 0 && mine(i->Object()))
                covers.push_back({PathOf(i->Object()), i->GetComponent<engine::RectLayout>()->ScreenRect()});
        // Folded away (a box scaled to nothing while it opens or closes) covers nothing.
        std::erase_if(covers, [](const auto& c) { return c.second.Size().x <= 0 || c.second.Size().y <= 0; });
        covers.push_back({"the banner", BannerStrip()});
        return covers;
    }
    // The screen rectangle of a world rectangle about centre, spanning half along x and y; none
    // when any of it is behind the camera.
    std::optional<Rect> Projected(Vec3 centre, Vec2 half) {
        const engine::Camera* camera = engine::Camera::Main(E());
        Rect r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                Vec3 p = camera->WorldToScreenPoint(centre + Vec3(sx * half.x, sy * half.y, 0));
                if (p.z <= camera->nearClipPlane) return std::nullopt;
                r.min = glm::min(r.min, Vec2(p));
                r.max = glm::max(r.max, Vec2(p));
            }
        return r;
    }
    // The HUD's parts as groups of their own, beside a screen's.
    void AddHud(std::vector<SceneObject*>& groups) {
        groups.push_back(&Named("LevelProgressBar"));
        groups.push_back(&Named("MoneyLabel"));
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
    p.AddHud(groups);
    p.ExpectGroupsApart(groups);

    // The gear's settings panel, open, dims the start screen and hides nothing of it, and its parts
    // lie apart.
    SceneObject& settings = p.Named("StartPanel/SettingsPanel");
    SceneObject& card = p.Named("StartPanel/SettingsPanel/Panel");
    ASSERT_FALSE(settings.ActiveInHierarchy());
    p.Tap(p.CentreOf("StartPanel/SettingsButton"));
    ASSERT_TRUE(settings.ActiveInHierarchy()) << "the gear did not open the settings panel";
    p.ExpectButtonsClear(card);
    std::replace(groups.begin(), groups.end(), &settings, &card);
    p.ExpectGroupsApart(groups);
    p.ExpectGroupsApart(p.ChildrenOf(card));
    p.Tap(p.CentreOf("StartPanel/SettingsPanel/Panel/Close"));
    ASSERT_FALSE(settings.ActiveInHierarchy()) << "the close control left the settings panel open";

    p.ReachCompletedScreen();
    SceneObject& completed = p.Named("CompletedPanel");
    p.ExpectButtonsClear(completed);
    groups = p.ChildrenOf(p.Named("CompletedPanel/Content"));
    for (SceneObject* g : p.ChildrenOf(completed))
        if (g->Name() != "Content") groups.push_back(g);
    p.AddHud(groups);
    p.ExpectGroupsApart(groups);
}

// The third level's first block ends the run of a snake held a little left of the middle: the
// failed screen comes up with the big banner in the middle of the screen and the banner below.
TEST_P(ScreenLayout, TheFailedScreenIsClearOfBothBannersAndRetryTakesAPressInItsMiddle) {
    PlayedLevel p(GetParam().screen, 2);
    p.ReachFailedScreen();
    if (HasFatalFailure()) return;
    SceneObject& content = p.Named("FailedPanel/Content");
    auto bigBannerUp = [&] { return !p.BannersDrawn("Test big banner ad").empty(); };

    SceneObject& failed = p.Named("FailedPanel");
    p.ExpectButtonsClear(failed);
    std::vector<SceneObject*> groups = p.ChildrenOf(content);
    p.AddHud(groups);
    p.ExpectGroupsApart(groups);

    p.Tap(p.CentreOf("FailedPanel/Content/RetryButton"));
    p.Wait(2);
    EXPECT_FALSE(bigBannerUp()) << "the press in the middle of RETRY did not reach it";
    EXPECT_NE(p.E().GetScenes().ActiveName(), "Level3") << "RETRY did not reload through the loading scene";
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayout, ::testing::ValuesIn(kLayoutSizes),
                         [](const auto& info) { return std::string(info.param.name); });

// The layout's screens with snakes of every length a player meets: the first level's, one the
// autopilot reaches in ten levels and in sixty, and the length upgrade's top.
class SnakeLayout : public ::testing::TestWithParam<std::tuple<ScreenCase, int>> {};

// The smallest a gate's value may be drawn for a player to read it: the height of its font, in
// reference pixels of the layout (a 1080 x 1920 screen), as the HUD's texts are sized.
constexpr float kReadableGatePixels = 24.0f;

// The parts the follow camera keeps in view: the head and the parts nearest it. A longer tail
// trails off the bottom of the screen, behind the head.
size_t PartsKeptInView(engine::Engine& e) {
    auto cameras = e.FindObjectsOfType<game::CameraPullBack>();
    return cameras.empty() ? 0 : static_cast<size_t>(cameras.front()->maxPartsInView);
}

// The first level's start screen seen through the camera while the autopilot buys its upgrades:
// the snake's parts and its count label lie clear of the screen's plates, its glyphs and the
// banner, however tall the screen and the snake.
TEST_P(SnakeLayout, TheStartScreenLeavesTheSnakeAndItsCountLabelInView) {
    PlayedLevel p(std::get<0>(GetParam()).screen, 0, 0, std::get<1>(GetParam()));
    p.ReachStartScreen();
    const float k = std::min(p.screen.width / 1080.0f, p.screen.height / 1920.0f);
    std::set<std::string> reported;
    int frames = 0;
    for (; frames < 2000 && p.Named("StartPanel").ActiveInHierarchy(); ++frames) {
        game::SnakeController* player = game::links::Player;
        ASSERT_TRUE(player && player->head);
        const auto covers = p.Covers();
        auto expectClear = [&](const std::string& what, const Rect& r) {
            for (const auto& [name, cover] : covers)
                if (Overlap(r, cover) && reported.insert(what + name).second)
                    ADD_FAILURE() << what << " at " << Describe(r) << " is under " << name << " at "
                                  << Describe(cover) << " with " << player->segments.size() + 1 << " parts";
        };
        std::vector<engine::SceneObject*> parts{&*player->head};
        for (auto& s : player->segments)
            if (s) parts.push_back(&*s);
        for (size_t i = 0; i < std::min(parts.size(), PartsKeptInView(p.E())); ++i) {
            auto r = p.Projected(parts[i]->GetTransform().Position(), Vec2(0.45f, 0.45f));
            ASSERT_TRUE(r) << "part " << i << " of the snake is behind the camera";
            expectClear("part " + std::to_string(i) + " of the snake", *r);
        }
        // The label as the frame builder places it: above the head, scaled like the canvases.
        const Vec3 label = engine::Camera::Main(p.E())->WorldToScreenPoint(
            player->head->GetTransform().Position() + Vec3(0, 1.3f, 0));
        expectClear("the head's count label",
                    Rect{Vec2(label) + Vec2(-55, -60) * k, Vec2(label) + Vec2(55, 40) * k});
        p.PlayUntil([] { return false; }, 1);
    }
    EXPECT_FALSE(p.Named("StartPanel").ActiveInHierarchy()) << "the autopilot never started the run";
}

// The first level played by the autopilot, its start screen, its run and its finish run until the
// last part is shot, seen through the camera: each gate's value, once all of it is on screen and
// until the head passes it, and each part of the snake and its count label on screen, lie clear of
// the HUD and banner.
TEST_P(SnakeLayout, NoPlateOrBannerCoversTheNextGatesOrTheSnake) {
    PlayedLevel p(std::get<0>(GetParam()).screen, 0, 0, std::get<1>(GetParam()));
    p.ReachStartScreen();
    const Rect whole{{0, 0}, {p.screen.width, p.screen.height}};
    const float k = std::min(p.screen.width / 1080.0f, p.screen.height / 1920.0f);
    std::set<std::string> reported;
    auto expectClear = [&](const std::string& what, const Rect& r,
                           const std::vector<std::pair<std::string, Rect>>& covers) {
        for (const auto& [name, cover] : covers)
            if (Overlap(r, cover) && reported.insert(what + name).second)
                ADD_FAILURE() << what << " at " << Describe(r) << " is under " << name << " at "
                              << Describe(cover) << " (frame " << p.E().GetTime().frameCount << ")";
    };
    int gatesSeen = 0, framesSeen = 0, finishFrames = 0;
    float smallest = 1e9f;
    std::set<const void*> gates;
    for (int frame = 0; frame < 6000; ++frame) {
        game::SnakeController* player = game::links::Player;
        if (!player || !player->head) break;
        finishFrames += player->isMovingForwardAutomatically;
        const auto covers = p.Covers();
        const float headZ = player->head->GetTransform().Position().z;
        for (auto* gate : p.E().FindObjectsOfType<game::GateObstacle>()) {
            engine::TextLabel3D* label = gate->valueText;
            if (!label || label->text.empty()) continue;
            const Vec3 at = label->GetTransform().Position();
            if (at.z < headZ) continue; // passed
            const float size = label->fontSize * label->GetTransform().LossyScale().y;
            auto r = p.Projected(at, Vec2(0.3f * size * static_cast<float>(label->text.size()), 0.5f * size));
            if (!r || !(whole.Contains(r->min) && whole.Contains(r->max))) continue;
            gates.insert(gate);
            const std::string what = PathOf(gate->Object()) + " \"" + label->text + "\"";
            expectClear(what, *r, covers);
            const float height = r->Size().y / k;
            smallest = std::min(smallest, height);
            if (height < kReadableGatePixels && reported.insert(what + "small").second)
                ADD_FAILURE() << what << " is " << height
                              << " reference pixels high as it comes into view, under " << kReadableGatePixels
                              << " (frame " << p.E().GetTime().frameCount << ")";
        }
        std::vector<engine::SceneObject*> parts{&*player->head};
        for (auto& s : player->segments)
            if (s) parts.push_back(&*s);
        for (size_t i = 0; i < std::min(parts.size(), PartsKeptInView(p.E())); ++i) {
            auto r = p.Projected(parts[i]->GetTransform().Position(), Vec2(0.45f, 0.45f));
            if (r && Overlap(*r, whole))
                expectClear("part " + std::to_string(i) + " of the snake", *r, covers);
        }
        const Vec3 label = engine::Camera::Main(p.E())->WorldToScreenPoint(
            player->head->GetTransform().Position() + Vec3(0, 1.3f, 0));
        expectClear("the head's count label",
                    Rect{Vec2(label) + Vec2(-55, -60) * k, Vec2(label) + Vec2(55, 40) * k}, covers);
        ++framesSeen;
        p.PlayUntil([] { return false; }, 1);
    }
    gatesSeen = static_cast<int>(gates.size());
    RecordProperty("smallestGateDp", std::to_string(smallest));
    EXPECT_GE(gatesSeen, 4) << "the run showed too few gates to tell";
    EXPECT_GT(framesSeen, 300) << "the run ended early";
    EXPECT_GT(finishFrames, 60) << "the finish run was not seen";
    EXPECT_EQ(game::links::Player, nullptr) << "the last part was never shot";
}

INSTANTIATE_TEST_SUITE_P(Lengths, SnakeLayout,
                         ::testing::Combine(::testing::ValuesIn(kLayoutSizes),
                                            ::testing::Values(1, 9, 27, 250)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_Length" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The canvas object a widget belongs to: its ancestor that sits right under the canvas.
SceneObject& GroupOf(SceneObject& o) {
    // Climbs until the parent is the root: from MoneyLabel/Money it returns MoneyLabel. Given the
    // canvas itself, it returns the canvas.
    engine::Transform* t = &o.GetTransform();
    while (t->Parent() && t->Parent()->Parent()) t = t->Parent();
    return t->Object();
}

// Every triangle of a frame's UI, in drawing order.
std::vector<engine::UiVertex> Drawn(const engine::RenderFrame& frame) {
    // With the batches joined, a vertex's index tells its place in the drawing, and a higher index
    // is painted over a lower one.
    std::vector<engine::UiVertex> all;
    for (const auto& b : frame.ui) all.insert(all.end(), b.triangles.begin(), b.triangles.end());
    return all;
}

TEST(LevelCompleteCoins, LandOnTheMoneyLabelThatCountsThemUpDrawnOverTheScreensDimming) {
    PlayedLevel p({1080, 2340});
    p.ReachStartScreen();
    p.ReachCompletedScreen();
    SceneObject& panel = p.Named("CompletedPanel");
    auto* screen = panel.GetComponent<game::CompletedPanelManager>();
    ASSERT_TRUE(p.PlayUntil([&] { return screen->moneySpawnerUI->ActiveInHierarchy(); }, 3000))
        << "never paid";

    // The numbers on the canvas as the payout begins.
    std::map<engine::TextWidget*, long> before;
    for (engine::TextWidget* t : p.Canvas().GetComponentsInChildren<engine::TextWidget>())
        before[t] = std::strtol(t->text.c_str(), nullptr, 10);
    std::map<const game::MoneyImageMoving*, Vec2> landed;
    // The texts whose numbers rose (the balance row follows the money label), and the money label's group.
    std::set<std::string> rose;
    std::optional<Rect> counting;
    const std::string countingPath = "MoneyLabel/Money";
    while (p.E().GetScenes().ActiveName() == "Level1" && p.E().GetTime().frameCount < 20000) {
        p.PlayUntil([] { return false; }, 1);
        if (p.E().GetScenes().ActiveName() != "Level1") break;
        for (auto* coin : p.Canvas().GetComponentsInChildren<game::MoneyImageMoving>())
            if (!coin->IsDestroyed()) landed[coin] = Vec2(coin->GetTransform().Position());
        for (auto& [text, was] : before) {
            const std::string path = PathOf(text->Object());
            if (rose.count(path) || std::strtol(text->text.c_str(), nullptr, 10) <= was) continue;
            rose.insert(path);
            if (path == countingPath)
                counting = GroupOf(text->Object()).GetComponent<engine::RectLayout>()->ScreenRect();

            // Drawn after the screen's dimming, so it is not dimmed.
            engine::RenderFrame frame;
            engine::FrameBuilder(p.assets).Build(p.E(), frame);
            const auto tris = Drawn(frame);
            const engine::Color dim = panel.GetComponent<engine::ImageWidget>()->color;
            Rect ink = p.Ink(*text);
            std::optional<size_t> lastDim, firstLabel;
            for (size_t i = 0; i < tris.size(); ++i) {
                if (tris[i].text == 0 && tris[i].color == dim) lastDim = i;
                if (!firstLabel && tris[i].text == 1 && ink.Contains(tris[i].position)) firstLabel = i;
            }
            ASSERT_TRUE(lastDim && firstLabel) << "the dimming or the label was not drawn";
            EXPECT_GT(*firstLabel, *lastDim) << path << " is drawn under the screen's dimming";
        }
    }
    ASSERT_TRUE(counting) << "the money label did not count up while the coins paid in";
    ASSERT_GE(landed.size(), 10u);
    for (const auto& [coin, at] : landed)
        EXPECT_TRUE(counting->Contains(at)) << "a coin landed at (" << at.x << ", " << at.y << "), not on "
                                            << countingPath << " at " << Describe(*counting);
}

// The open settings panel dims, and takes the presses of, everything of the start screen outside its
// card, the level circles the scene adds to the start screen after the panel and the bar and balance
// that come after it on the canvas included.
TEST(SettingsPanel, DimsAndTakesThePressesOfTheWholeStartScreenOutsideItsCard) {
    for (engine::Screen size :
         {engine::Screen{540, 960}, engine::Screen{2340, 1080}, engine::Screen{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        PlayedLevel p(size);
        p.ReachStartScreen();
        p.Tap(p.CentreOf("StartPanel/SettingsButton"));
        SceneObject& settings = p.Named("StartPanel/SettingsPanel");
        ASSERT_TRUE(settings.ActiveInHierarchy()) << "the gear did not open the settings panel";
        const Rect card =
            p.Named("StartPanel/SettingsPanel/Panel").GetComponent<engine::RectLayout>()->ScreenRect();
        const Rect inCard{card.min - Vec2(1), card.max + Vec2(1)};

        engine::RenderFrame frame;
        engine::FrameBuilder(p.assets).Build(p.E(), frame);
        const auto tris = Drawn(frame);
        const engine::Color dim = settings.GetComponent<engine::ImageWidget>()->color;
        auto firstDim = std::find_if(tris.begin(), tris.end(), [&](const engine::UiVertex& v) {
            return v.text == 0 && v.color == dim;
        });
        ASSERT_NE(firstDim, tris.end()) << "the dimming was not drawn";
        int over = 0;
        for (auto v = firstDim + 6; v != tris.end(); ++v)
            if (!inCard.Contains(v->position) && over++ < 5)
                ADD_FAILURE() << "drawn over the dimming outside the card at (" << v->position.x << ", "
                              << v->position.y << ")" << (v->text ? ", a glyph" : "");
        EXPECT_EQ(over, 0) << "points drawn over the dimming outside the card";

        // A press on any of the start screen's elements outside the card lands on the dimming.
        const auto* dimming = settings.GetComponent<engine::Button>();
        for (engine::RectLayout* layout : p.Canvas().GetComponentsInChildren<engine::RectLayout>()) {
            const SceneObject& o = layout->Object();
            if (!o.GetComponent<engine::ImageWidget>() && !o.GetComponent<engine::TextWidget>()) continue;
            if (o.GetTransform().IsChildOf(settings.GetTransform())) continue;
            const Vec2 centre = layout->ScreenRect().Center();
            if (inCard.Contains(centre)) continue;
            EXPECT_EQ(engine::Button::FindAt(p.E(), centre), dimming)
                << PathOf(o) << " takes a press over the open settings panel";
        }
    }
}

// Scene and level are separate because they can differ: the case at level 13 is played in the
// scene Level7.
struct LineCase {
    const char* name;
    int scene; // LevelN
    int level; // stored "Level"
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class ShippedLevelLine : public ::testing::TestWithParam<LineCase> {};

// The start screen of each shipped level shows a circle per shipped level, marks those reached,
// and fills the line from the last level's circle to this one's; from the eleventh level on, the
// same for the run of ten levels it is in (11 to 20, 21 to 30, ...).
TEST_P(ShippedLevelLine, MarksTheLevelsReachedAndFillsUpToTheCurrentOne) {
    const LineCase& c = GetParam();
    app::Session session{app::RunOptions{}};
    engine::Engine& e = session.GetEngine();
    engine::Settings(e).SetInt("Level", c.level);
    engine::Settings(e).SetInt("Current_Level", c.level - 1);
    session.Start("Level" + std::to_string(c.scene));
    SceneObject& canvas = *e.ActiveScene().FindByName("Canvas");
    auto lines = canvas.GetComponentsInChildren<game::LineLevelProgressBar>();
    ASSERT_EQ(lines.size(), 1u) << "no line of level circles on the canvas";
    game::LineLevelProgressBar& line = *lines[0];
    ASSERT_TRUE(line.Object().ActiveInHierarchy());
    ASSERT_TRUE(canvas.GetTransform().Find("StartPanel")->Object().ActiveInHierarchy());

    const auto& build = e.GetScenes().BuildList();
    const int levels = static_cast<int>(std::count_if(
        build.begin(), build.end(), [](const std::string& n) { return n.rfind("Level", 0) == 0; }));
    std::vector<SceneObject*> circles;
    for (size_t i = 1; i < line.GetTransform().ChildCount(); ++i)
        circles.push_back(&line.GetTransform().Children()[i]->Object());
    ASSERT_EQ(static_cast<int>(circles.size()), levels);
    // Past the last circle the line shows the run of as many levels the current one is in.
    const int first = (c.level - 1) / levels * levels, reached = c.level - first;
    for (int i = 1; i <= levels; ++i) {
        SceneObject& circle = *circles[i - 1];
        ASSERT_TRUE(circle.ActiveInHierarchy());
        EXPECT_EQ(circle.GetComponentInChildren<engine::TextWidget>()->text, std::to_string(first + i));
        EXPECT_EQ(circle.GetTransform().Find("Done")->Object().ActiveSelf(), i <= reached) << "circle " << i;
    }

    // The line's filled end, in screen pixels, and where each circle stands.
    engine::ImageWidget& image = *line.lineBar_ProgressBar;
    Rect bar = image.GetComponent<engine::RectLayout>()->ScreenRect();
    auto end = [&] { return bar.min.x + bar.Size().x * image.FillAmount(); };
    auto centre = [&](int n) {
        return n == 0 ? bar.min.x
                      : circles[n - 1]->GetComponent<engine::RectLayout>()->ScreenRect().Center().x;
    };
    EXPECT_NEAR(end(), centre(reached - 1), 1.0f) << "the line starts at the last level's circle";
    session.Stepper().Run(120);
    EXPECT_NEAR(end(), centre(reached), 1.0f) << "the line ends at this level's circle";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ShippedLevelLine,
    ::testing::Values(LineCase{"Level1", 1, 1}, LineCase{"Level2", 2, 2}, LineCase{"Level3", 3, 3},
                      LineCase{"Level4", 4, 4}, LineCase{"Level5", 5, 5}, LineCase{"Level6", 6, 6},
                      LineCase{"Level7", 7, 7}, LineCase{"Level8", 8, 8}, LineCase{"Level9", 9, 9},
                      LineCase{"Level10", 10, 10}, LineCase{"Level7AtLevel11", 7, 11},
                      LineCase{"Level7AtLevel13", 7, 13}, LineCase{"Level5AtLevel20", 5, 20},
                      LineCase{"Level9AtLevel51", 9, 51}),
    [](const auto& info) { return std::string(info.param.name); });

// WCAG's relative luminance of an sRGB colour in [0, 1] per channel.
float Luminance(float r, float g, float b) {
    auto lin = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    // The weights add up to 1, so black gives 0 and white 1, and the contrast worked out below
    // runs from 1 to 21.
    return 0.2126f * lin(r) + 0.7152f * lin(g) + 0.0722f * lin(b);
}

// Of a text's glyph pixels, how many stand out 4.5 to 1 from what is behind them: the picture with
// the text and without it (RGBA, top row first) tell its glyphs from its background.
struct Legibility {
    int glyph = 0;
    int readable = 0;
};
Legibility Measure(const std::vector<uint8_t>& with, const std::vector<uint8_t>& without, const Rect& ink,
                   engine::Color color, int w, int h) {
    const float text = Luminance(color.r, color.g, color.b);
    Legibility l;
    for (int y = std::max(0, static_cast<int>(h - ink.max.y));
         y < std::min(h, static_cast<int>(h - ink.min.y)); ++y)
        for (int x = std::max(0, static_cast<int>(ink.min.x)); x < std::min(w, static_cast<int>(ink.max.x));
             ++x) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 4;
            int change = 0;
            for (int k = 0; k < 3; ++k) change += std::abs(with[i + k] - without[i + k]);
            if (change < 60) continue; // not a glyph's pixel
            ++l.glyph;
            float behind = Luminance(without[i] / 255.0f, without[i + 1] / 255.0f, without[i + 2] / 255.0f);
            float contrast = (std::max(text, behind) + 0.05f) / (std::min(text, behind) + 0.05f);
            l.readable += contrast >= 4.5f;
        }
    return l;
}

// An offscreen GL window of the screen's size, or none where no context can be made.
std::unique_ptr<engine::GlWindow> PictureWindow(const engine::Screen& screen) {
    try {
        return std::make_unique<engine::GlWindow>(engine::WindowOptions{
            static_cast<int>(screen.width), static_cast<int>(screen.height), true, false, "test"});
    } catch (const engine::HostError&) {
        return nullptr;
    }
}

class StartHint : public ::testing::TestWithParam<ScreenCase> {};

// "HOLD AND DRAG TO PLAY" against what is drawn behind it on the first level's start screen.
TEST_P(StartHint, ReadsAgainstWhatIsBehindIt) {
    const engine::Screen screen = GetParam().screen;
    const int w = static_cast<int>(screen.width), h = static_cast<int>(screen.height);
    std::unique_ptr<engine::GlWindow> window = PictureWindow(screen);
    if (!window) GTEST_SKIP() << "no GLES 3 context can be made here";
    app::Session session{app::RunOptions{}};
    engine::Engine& e = session.GetEngine();
    engine::Screen shown = screen;
    e.Provide<engine::Screen>(&shown);
    session.Start("Level1");
    session.Stepper().Run(30);
    engine::RenderAssets assets(e.GetResources().ContentDir(), e.GetLog());
    engine::GlRenderer renderer(assets);
    auto draw = [&] {
        engine::RenderFrame frame;
        engine::FrameBuilder(assets).Build(e, frame);
        renderer.Render(frame, w, h);
        return renderer.ReadPixels(w, h);
    };
    auto* hint = e.ActiveScene()
                     .FindByName("Canvas")
                     ->GetTransform()
                     .Find("StartPanel/Hint")
                     ->Object()
                     .GetComponent<engine::TextWidget>();
    ASSERT_EQ(hint->text, "HOLD AND DRAG TO PLAY");
    const auto with = draw();
    hint->SetEnabled(false);
    const auto without = draw();
    hint->SetEnabled(true);

    const Legibility l = Measure(with, without, InkOf(*hint, assets.Fonts()), hint->color, w, h);
    ASSERT_GT(l.glyph, 500) << "the hint's glyphs were not found in the picture";
    EXPECT_GE(l.readable, l.glyph * 95 / 100) << "only " << l.readable << " of " << l.glyph
                                              << " glyph pixels stand out 4.5 to 1 from what is behind them";
}

// A played level drawn offscreen, each text measured against the picture without it.
class ScreenText : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override {
        window = PictureWindow(GetParam().screen);
        if (!window) GTEST_SKIP() << "no GLES 3 context can be made here";
    }
    std::vector<uint8_t> Draw(PlayedLevel& p) {
        if (drawing != &p.assets) renderer = std::make_unique<engine::GlRenderer>(p.assets);
        drawing = &p.assets;
        engine::RenderFrame frame;
        engine::FrameBuilder(p.assets).Build(p.E(), frame);
        renderer->Render(frame, W(), H());
        return renderer->ReadPixels(W(), H());
    }
    // Every text drawn below each root, against what is drawn behind it.
    void ExpectReadable(PlayedLevel& p, const std::vector<SceneObject*>& roots) {
        int texts = 0;
        for (SceneObject* root : roots)
            for (engine::TextWidget* t : root->GetComponentsInChildren<engine::TextWidget>()) {
                if (!t->Enabled() || t->text.empty() || t->color.a < 1) continue;
                const auto with = Draw(p);
                t->SetEnabled(false);
                const auto without = Draw(p);
                t->SetEnabled(true);
                const Legibility l = Measure(with, without, p.Ink(*t), t->color, W(), H());
                ++texts;
                if (l.glyph < 50) continue; // too few glyph pixels to tell at this size
                EXPECT_GE(l.readable, l.glyph * 95 / 100)
                    << PathOf(t->Object()) << " \"" << t->text << "\": only " << l.readable << " of "
                    << l.glyph << " glyph pixels stand out 4.5 to 1 from what is behind them";
            }
        EXPECT_GT(texts, 0);
    }
    int W() const { return static_cast<int>(GetParam().screen.width); }
    int H() const { return static_cast<int>(GetParam().screen.height); }

    std::unique_ptr<engine::GlWindow> window;
    std::unique_ptr<engine::GlRenderer> renderer; // drawing with the assets of one played level
    const engine::RenderAssets* drawing = nullptr;
};

// Every text of the open settings panel and of the level-complete screen, its buttons up, against
// what is drawn behind it, the level's finish row and its labels included.
TEST_P(ScreenText, EveryTextOfTheSettingsAndTheLevelCompleteScreenReadsAgainstWhatIsBehindIt) {
    PlayedLevel p(GetParam().screen);
    const int w = W(), h = H();
    // The start screen's mean luminance outside a rectangle, which the panel's dimming lowers.
    auto outside = [&](const std::vector<uint8_t>& picture, const Rect& card) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (card.Contains(Vec2(x, h - 1 - y))) continue;
                const size_t i = (static_cast<size_t>(y) * w + x) * 4;
                sum += Luminance(picture[i] / 255.0f, picture[i + 1] / 255.0f, picture[i + 2] / 255.0f);
                ++n;
            }
        return sum / n;
    };
    p.ReachStartScreen();
    const auto closed = Draw(p);
    p.Tap(p.CentreOf("StartPanel/SettingsButton"));
    SceneObject& settings = p.Named("StartPanel/SettingsPanel");
    ASSERT_TRUE(settings.ActiveInHierarchy());
    const Rect card =
        p.Named("StartPanel/SettingsPanel/Panel").GetComponent<engine::RectLayout>()->ScreenRect();
    EXPECT_LT(outside(Draw(p), card), outside(closed, card) * 0.5)
        << "the settings panel does not dim the screen";
    ExpectReadable(p, {&settings});
    p.Tap(p.CentreOf("StartPanel/SettingsPanel/Panel/Close"));

    p.ReachCompletedScreen();
    ExpectReadable(p, {&p.Named("CompletedPanel")});
}

// Every text of the start screen (its upgrade cards, their free offers and the line of levels) and
// of the HUD over it, and of the failed screen and its balance, against what is drawn behind it.
TEST_P(ScreenText, EveryTextOfTheStartAndTheFailedScreenReadsAgainstWhatIsBehindIt) {
    // With no money the cards are greyed, with enough in colour; each offers its upgrade for an ad.
    std::vector<engine::Color> faces;
    for (int money : {0, 1000}) {
        SCOPED_TRACE("a balance of " + std::to_string(money));
        PlayedLevel p(GetParam().screen, 0, money);
        p.ReachStartScreen();
        ASSERT_TRUE(p.Named("StartPanel/FreeLengthButton").ActiveInHierarchy()) << "no free offer to read";
        faces.push_back(p.Named("StartPanel/LengthButton/Face").GetComponent<engine::ImageWidget>()->color);
        ExpectReadable(p, {&p.Named("StartPanel"), &p.Named("LevelProgressBar"), &p.Named("MoneyLabel")});
    }
    EXPECT_NE(faces[0], faces[1]) << "the card looked the same with and without the money for it";
    PlayedLevel p(GetParam().screen, 2);
    p.ReachFailedScreen();
    if (HasFatalFailure()) return;
    // The progress bar lies under the screen's dimming; the balance shows over it.
    ExpectReadable(p, {&p.Named("FailedPanel"), &p.Named("MoneyLabel")});
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenText,
                         ::testing::Values(ScreenCase{"Window_540x960", {540, 960}},
                                           ScreenCase{"Window_1200x700", {1200, 700}}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Screens, StartHint,
                         ::testing::Values(ScreenCase{"Window_540x960", {540, 960}},
                                           ScreenCase{"Window_1200x700", {1200, 700}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
