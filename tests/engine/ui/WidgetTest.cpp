/*
 * Builds small UI trees from inline JSON and checks what their buttons call, where elements land
 * and which button a pointer finds. A tree is loaded into the template scene first and then
 * instantiated, so the checks look at the live copy. Button calls come back as text lines in the
 * world's journal, and Take() empties it, so a check sees only what was written since the last
 * one. Tests that need a certain screen provide it before the canvas is instantiated, or change it
 * later and call Relayout(). Expected rectangles are in screen pixels with y growing upward.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Scene.hpp"
#include "engine/core/SceneLoader.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/RectLayout.hpp"
#include "engine/ui/WideLayout.hpp"
#include "tests/engine/core/Recorder.hpp"
#include "tests/engine/core/RecorderWorld.hpp"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;
using Lines = std::vector<std::string>;

namespace {

struct World : testing_support::RecorderWorld {
    // Builds an object tree from template JSON and makes a live copy of it, hooks and all.
    SceneObject& Build(const char* text) {
        SceneObject& source =
            SceneLoader(E(), "inline.json").BuildRoot(nlohmann::json::parse(text), E().TemplateScene());
        // The journal is set on the source's recorders before the copy is made, so the copy's
        // recorders write to it from their first hook on.
        for (Recorder* r : source.GetComponentsInChildren<Recorder>(true)) r->journal = &journal;
        return E().Instantiate(source, Vec3(0), IdentityQuat());
    }
    // The path is relative to o, with a slash between levels as in "Panel/Badge". The result of
    // Find is used unchecked, so the path must name an object that exists.
    static SceneObject& Child(SceneObject& o, const char* path) {
        return o.GetTransform().Find(path)->Object();
    }
    // The operations the buttons called, without the recorders' hooks.
    Lines Calls() {
        Lines out;
        // Taking the lines also clears the journal, so a second call returns only newer ones. Both
        // "screen.Ping4" and "plain.Ping" contain ".Ping"; other lines are dropped for good.
        for (auto& l : journal.Take())
            if (l.find(".Ping") != std::string::npos) out.push_back(l);
        return out;
    }
};

// Compares within a thousandth of a pixel, since the edges come out of float arithmetic on
// anchors, pivots and scale.
void ExpectRect(const Rect& r, Vec2 min, Vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

// Four buttons for four outcomes: a named target with an argument, no target, a component that
// lacks the operation, and a target that lacks the component. "Screen" is the root's name as
// loaded, before the copy gets its "(Clone)" suffix.
const char* kScreen = R"({
  "name": "Screen",
  "components": [{"type": "Recorder", "label": "screen"}],
  "children": [
    {"name": "Retry", "components": [
      {"type": "Button", "target": "Screen", "component": "Recorder", "operation": "PingWith", "argument": 4}]},
    {"name": "Plain", "components": [
      {"type": "Recorder", "label": "plain"},
      {"type": "Button", "component": "Recorder", "operation": "Ping"}]},
    {"name": "NoSuchOperation", "components": [
      {"type": "Button", "target": "Screen", "component": "Recorder", "operation": "Fly"}]},
    {"name": "NoSuchComponent", "components": [
      {"type": "Button", "target": "Screen", "component": "Canvas", "operation": "Ping"}]}
  ]
})";

} // namespace

TEST(ImageWidget, FillAmountIsLimitedToZeroToOne) {
    // NaN has a row of its own because every ordered comparison with it is false, so a plain clamp
    // would let it through; it has to end as 0.
    const std::pair<float, float> cases[] = {{-0.5f, 0},
                                             {0, 0},
                                             {0.3f, 0.3f},
                                             {1, 1},
                                             {2, 1},
                                             {1e9f, 1},
                                             {std::numeric_limits<float>::quiet_NaN(), 0}};
    ImageWidget image;
    EXPECT_FLOAT_EQ(image.FillAmount(), 1);
    for (auto [given, kept] : cases) {
        image.SetFillAmount(given);
        EXPECT_FLOAT_EQ(image.FillAmount(), kept) << given;
    }

    World w;
    // The limit must hold for values read from JSON as well as for the setter: 3 is loaded as 1.
    SceneObject& bar = w.Build(R"({"name": "Bar", "components": [{"type": "ImageWidget", "fillAmount": 3,
                                   "fillMethod": 1, "sprite": "bar"}]})");
    auto* loaded = bar.GetComponent<ImageWidget>();
    EXPECT_FLOAT_EQ(loaded->FillAmount(), 1);
    EXPECT_EQ(loaded->fillMethod, FillMethod::Horizontal);
    EXPECT_EQ(loaded->Name(), "Bar(Clone)");
}

TEST(Button, PressCallsTheBoundOperationWithItsArgument) {
    World w;
    SceneObject& screen = w.Build(kScreen);
    auto* retry = World::Child(screen, "Retry").GetComponent<Button>();
    auto* plain = World::Child(screen, "Plain").GetComponent<Button>();
    EXPECT_EQ(retry->target, &screen); // the reference points into the copy
    // Drops the lines written while the tree was built, so the exact comparison below sees the two
    // presses alone.
    w.journal.Take();

    EXPECT_TRUE(retry->Press());
    EXPECT_TRUE(plain->Press()); // no target: the button's own object
    // The argument 4 is written right after the operation's name, and the lines stand in the order
    // of the presses.
    EXPECT_EQ(w.journal.Take(), (Lines{"screen.Ping4", "plain.Ping"}));

    EXPECT_FALSE(World::Child(screen, "NoSuchOperation").GetComponent<Button>()->Press());
    EXPECT_FALSE(World::Child(screen, "NoSuchComponent").GetComponent<Button>()->Press());
    EXPECT_TRUE(w.journal.Take().empty());
    // A failed press logs one error naming the button and what was not found. Only the root
    // carries "(Clone)", so the button's name is plain while the target's has the suffix.
    EXPECT_EQ(w.E().GetLog().Count("Button 'NoSuchOperation': Recorder has no operation 'Fly'"), 1u);
    EXPECT_EQ(w.E().GetLog().Count("Button 'NoSuchComponent': no Canvas on 'Screen(Clone)'"), 1u);
}

// Each obstacle is put up alone and taken away before the next, so every refused press has a
// single cause.
TEST(Button, InactiveDisabledOrNonInteractableButtonsDoNothing) {
    World w;
    SceneObject& screen = w.Build(kScreen);
    SceneObject& retryObject = World::Child(screen, "Retry");
    auto* retry = retryObject.GetComponent<Button>();
    w.journal.Take();

    retryObject.SetActive(false);
    EXPECT_FALSE(retry->Press());
    retryObject.SetActive(true);
    screen.SetActive(false); // hidden with its parent, which also holds the target
    EXPECT_FALSE(retry->Press());
    screen.SetActive(true);
    retry->SetEnabled(false);
    EXPECT_FALSE(retry->Press());
    retry->SetEnabled(true);
    retry->interactable = false;
    EXPECT_FALSE(retry->Press());
    // Calls() is used instead of Take() because switching objects on and off can make the
    // recorders' hooks write lines too.
    EXPECT_TRUE(w.Calls().empty());

    // With the last obstacle gone the same button works again, which shows that the refusals came
    // from the switches and not from a broken binding.
    retry->interactable = true;
    EXPECT_TRUE(retry->Press());
    EXPECT_EQ(w.Calls(), (Lines{"screen.Ping4"}));
}

namespace {

// Panel's anchors span its parent and its sizeDelta is zero, so it takes the parent's full size.
// Badge has both anchors and its pivot at the top right, so its anchoredPosition is the offset
// between those two corners.
const char* kCanvas = R"({
  "name": "Canvas",
  "components": [{"type": "Canvas"}],
  "children": [
    {"name": "Panel", "components": [
      {"type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Button", "component": "Recorder", "operation": "Ping"},
      {"type": "Recorder", "label": "panel"}],
     "children": [
      {"name": "Badge", "position": [0, 0, 5], "components": [
        {"type": "RectLayout", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
         "anchoredPosition": [-20, -30], "sizeDelta": [200, 100]},
        {"type": "Button", "component": "Recorder", "operation": "Ping"},
        {"type": "Recorder", "label": "badge"}]}
     ]}
  ]
})";

} // namespace

TEST(RectLayout, AnchorsPlaceElementsInTheirParentsAndTheCanvasScalesToTheScreen) {
    World w;
    SceneObject& canvas = w.Build(kCanvas);
    auto* panel = World::Child(canvas, "Panel").GetComponent<RectLayout>();
    auto* badge = World::Child(canvas, "Panel/Badge").GetComponent<RectLayout>();
    // At scale 1 a reference unit is one pixel, so the numbers below can be read as either.
    EXPECT_FLOAT_EQ(canvas.GetComponent<Canvas>()->ScaleFactor(), 1);
    EXPECT_EQ(panel->Size(), Vec2(1080, 1920)); // stretched over the whole reference screen
    ExpectRect(panel->ScreenRect(), {0, 0}, {1080, 1920});
    // Top right corner, 20 in and 30 down; the world position is the pivot in screen pixels.
    EXPECT_EQ(badge->GetTransform().Position(), Vec3(1060, 1890, 5));
    // The pivot is the top right corner, so the size extends left and down: 1060 - 200 = 860 and
    // 1890 - 100 = 1790.
    ExpectRect(badge->ScreenRect(), {860, 1790}, {1060, 1890});

    // Moved by its transform, the element reports its offset from the anchors.
    badge->GetTransform().SetPosition(Vec3(1000, 1000, 5));
    // The anchor point is the panel's corner (1080, 1920), so 1000 - 1080 = -80 and 1000 - 1920 =
    // -920.
    EXPECT_EQ(badge->AnchoredPosition(), Vec2(-80, -920));
    badge->SetAnchoredPosition(Vec2(-10, -10));
    EXPECT_EQ(badge->GetTransform().Position(), Vec3(1070, 1910, 5));

    // A button is found by the pointer on top of the one behind it.
    EXPECT_EQ(Button::FindAt(w.E(), {1000, 1850}), badge->GetComponent<Button>());
    // The badge now covers 870 to 1070 by 1810 to 1910, so this point hits the panel alone, and x
    // = 2000 below lies beyond both.
    EXPECT_EQ(Button::FindAt(w.E(), {100, 100}), panel->GetComponent<Button>());
    EXPECT_EQ(Button::FindAt(w.E(), {2000, 100}), nullptr);
    badge->GetComponent<Button>()->interactable = false;
    // A button that can't be pressed doesn't block the pointer; the search goes on to the one
    // behind.
    EXPECT_EQ(Button::FindAt(w.E(), {1000, 1850}), panel->GetComponent<Button>());
}

TEST(Canvas, ScaleFactorFollowsTheScreenByWidthHeightOrBetween) {
    struct Case {
        Screen screen;
        float match;
        float scale;
        ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight;
    };
    // The ratios are width / 1080 and height / 1920. Match 0 takes the first, 1 the second, and
    // 0.5 their geometric mean: 2160x1920 has ratios 2 and 1, giving sqrt(2), where a plain
    // average would give 1.5.
    const Case cases[] = {
        {{540, 960}, 0, 0.5f},
        {{540, 960}, 1, 0.5f},
        {{1080, 2400}, 0, 1},
        {{1080, 2400}, 1, 1.25f},
        {{1080, 2400}, 0.5f, std::sqrt(1.25f)},
        {{2160, 1920}, 0.5f, std::sqrt(2.0f)},
        // Expand keeps the whole reference rectangle on screen: the smaller ratio, whatever the match.
        {{1080, 2340}, 1, 1, ScreenMatchMode::Expand},
        {{2340, 1080}, 0, 0.5625f, ScreenMatchMode::Expand},
        {{1536, 2048}, 0, 2048 / 1920.0f, ScreenMatchMode::Expand},
    };
    for (const Case& c : cases) {
        World w;
        Screen screen = c.screen;
        w.E().Provide<Screen>(&screen);
        // Build() would instantiate at once, but the match and mode have to be set on the source
        // before it is copied.
        SceneObject& source = SceneLoader(w.E(), "inline.json")
                                  .BuildRoot(nlohmann::json::parse(kCanvas), w.E().TemplateScene());
        source.GetComponent<Canvas>()->matchWidthOrHeight = c.match;
        source.GetComponent<Canvas>()->screenMatchMode = c.mode;
        SceneObject& canvas = w.E().Instantiate(source, Vec3(0), IdentityQuat());
        SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height << " match " << c.match);
        EXPECT_NEAR(canvas.GetComponent<Canvas>()->ScaleFactor(), c.scale, 1e-5f);
        // The elements keep their reference layout and land on the real screen scaled.
        auto* badge = World::Child(canvas, "Panel/Badge").GetComponent<RectLayout>();
        Rect r = badge->ScreenRect();
        // Offsets and sizes scale alike: at 540x960 and scale 0.5 the badge's right edge is 540 -
        // 10 = 530, its top 960 - 15 = 945 and its width 100.
        EXPECT_NEAR(r.max.x, c.screen.width - 20 * c.scale, 1e-2f);
        EXPECT_NEAR(r.max.y, c.screen.height - 30 * c.scale, 1e-2f);
        EXPECT_NEAR(r.Size().x, 200 * c.scale, 1e-2f);
    }
}

// On a screen with a notch and a home indicator, or turned with the notch at a side, the canvas scales
// to the safe area and keeps every element inside it; the pointer finds them where they are drawn.
TEST(Canvas, LaysItsElementsOutInsideTheScreensSafeArea) {
    struct Case {
        Screen screen;
        float scale;
    };
    // The scale comes from the width left between the side insets: 2340 - 141 - 141 = 2058, and
    // 2058 / 1080 is about 1.906.
    const Case cases[] = {
        {{1080, 2340, {0, 0, 141, 102}}, 1},
        {{2340, 1080, {141, 141, 0, 63}}, (2340 - 282) / 1080.0f},
    };
    for (const Case& c : cases) {
        World w;
        Screen screen = c.screen;
        w.E().Provide<Screen>(&screen);
        SceneObject& canvas = w.Build(kCanvas);
        SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height);
        EXPECT_NEAR(canvas.GetComponent<Canvas>()->ScaleFactor(), c.scale, 1e-5f);
        const Screen::Insets& in = c.screen.safe;
        Rect panel = World::Child(canvas, "Panel").GetComponent<RectLayout>()->ScreenRect();
        // The stretched panel must fill the safe area exactly, so its edges give away an inset
        // that is ignored or applied to the wrong side.
        EXPECT_NEAR(panel.min.x, in.left, 1e-2f);
        EXPECT_NEAR(panel.min.y, in.bottom, 1e-2f);
        EXPECT_NEAR(panel.max.x, c.screen.width - in.right, 1e-2f);
        EXPECT_NEAR(panel.max.y, c.screen.height - in.top, 1e-2f);
        auto* badge = World::Child(canvas, "Panel/Badge").GetComponent<RectLayout>();
        Rect r = badge->ScreenRect();
        EXPECT_NEAR(r.max.x, c.screen.width - in.right - 20 * c.scale, 1e-2f);
        EXPECT_NEAR(r.max.y, c.screen.height - in.top - 30 * c.scale, 1e-2f);
        EXPECT_EQ(Button::FindAt(w.E(), r.Center()), badge->GetComponent<Button>());
    }
}

// An element with wide values sits by them on a turned screen, and by its own again once the
// screen is upright.
TEST(WideLayout, ATurnedScreenUsesTheWideValuesAndTurningBackRestoresTheUprightOnes) {
    World w;
    Screen screen{1080, 1920};
    // The engine is given a pointer to this local, so the assignments below change the screen it
    // reads; Relayout() then applies the change.
    w.E().Provide<Screen>(&screen);
    SceneObject& canvas = w.Build(R"({
      "name": "Canvas", "components": [{"type": "Canvas", "screenMatchMode": 1}],
      "children": [{"name": "Retry", "components": [
        {"type": "RectLayout", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 400],
         "sizeDelta": [500, 100]},
        {"type": "WideLayout", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
         "anchoredPosition": [-40, 300], "sizeDelta": [400, 80]}]}]
    })");
    auto* retry = World::Child(canvas, "Retry").GetComponent<RectLayout>();
    auto* c = canvas.GetComponent<Canvas>();
    ExpectRect(retry->ScreenRect(), {290, 350}, {790, 450});
    screen = {3840, 1920};
    c->Relayout();
    // The height ratio stays 1920 / 1920 = 1 and is the smaller one, so the scale is still 1. The
    // right edge is 3840 - 40 = 3800 and the left 3800 - 400 = 3400.
    ExpectRect(retry->ScreenRect(), {3400, 300}, {3800, 380});
    screen = {1080, 1920};
    c->Relayout();
    // Getting the first rectangle back shows that the wide values did not overwrite the upright
    // ones.
    ExpectRect(retry->ScreenRect(), {290, 350}, {790, 450});
}
