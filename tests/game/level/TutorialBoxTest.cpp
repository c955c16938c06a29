// The first level's hint box as a player meets it: the head runs into its
// sensors, the box grows open, and everything it draws must stay inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/Session.hpp"
#include "engine/anim/Animation.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/RenderAssets.hpp"
#include "engine/render/UiPainter.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/RectLayout.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/level/TutorialBox.hpp"
#include "game/services/ServiceStartup.hpp"
#include "game/shared/Links.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

using engine::Rect;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

bool Within(const Rect& inner, const Rect& outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
           inner.max.y <= outer.max.y;
}
bool Overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

struct FirstLevel {
    snake_test::TempFolder folder{"tutorial-box"}; // first, so it goes after the session has closed
    app::Session session{snake_test::OptionsFor(folder.Path())};
    engine::RenderAssets assets{session.GetEngine().GetResources().ContentDir(),
                                session.GetEngine().GetLog()};
    std::map<const engine::ImageWidget*, Vec2> sideways; // each picture's least and greatest x on screen

    FirstLevel() {
        game::ServiceStartup::isInitialized = false; // process-wide: another test may have set it
        session.Start();
        for (int i = 0; i < 600 && E().GetScenes().ActiveName() != "Level1"; ++i) Step(false);
    }
    ~FirstLevel() { game::ServiceStartup::isInitialized = false; }

    engine::Engine& E() { return session.GetEngine(); }
    void Step(bool held, float mouseX = 0) {
        engine::FrameInput in;
        in.pointerHeld = held;
        in.mouseX = mouseX;
        session.Stepper().Step(in);
    }
    SceneObject& Box() { return game::links::Tutorial->Object(); }
    SceneObject* Shown() {
        for (const char* name : {"EatSnake", "EatSphere"})
            if (auto* t = Box().GetTransform().Find(name); t && t->Object().ActiveSelf()) return &t->Object();
        return nullptr;
    }
    bool Open() { return Box().GetTransform().LocalScale().y >= 0.999f && Shown(); }

    // Where the glyphs of a text widget land on screen, drawn as the frame draws it.
    Rect Ink(const SceneObject& o) {
        const auto* text = o.GetComponent<engine::TextWidget>();
        std::vector<engine::UiBatch> out;
        engine::UiPainter(out, assets.Fonts())
            .Text(o.GetComponent<engine::RectLayout>()->ScreenRect(), text->text,
                  text->fontSize * o.GetTransform().LossyScale().y, text->color, text->alignment, text->font);
        Rect ink{Vec2(1e9f), Vec2(-1e9f)};
        for (const auto& b : out)
            for (const auto& v : b.triangles)
                ink.min = glm::min(ink.min, v.position), ink.max = glm::max(ink.max, v.position);
        return ink;
    }

    // The open box holds every picture it draws and its text, and the text clears the pictures.
    // Notes how far each drawn picture has moved sideways.
    void ExpectInsideTheBox(const SceneObject& shown) {
        const Rect box = Box().GetComponent<engine::RectLayout>()->ScreenRect();
        std::vector<Rect> pictures;
        int drawn = 0; // pictures drawn from an image, not a plain rectangle
        for (auto* image : shown.GetComponentsInChildren<engine::ImageWidget>()) {
            // The plain plates behind the picture and the text are no pictures.
            if (!image->Object().ActiveInHierarchy() || image->sprite.empty()) continue;
            const Rect r = image->Object().GetComponent<engine::RectLayout>()->ScreenRect();
            pictures.push_back(r);
            if (image->sprite.empty() || assets.Textures().Get(image->sprite).width <= 1) continue;
            ++drawn;
            auto [at, added] = sideways.try_emplace(image, Vec2(r.Center().x));
            at->second = {std::min(at->second.x, r.Center().x), std::max(at->second.y, r.Center().x)};
        }
        EXPECT_GT(drawn, 0) << shown.Name() << " shows no picture";
        int texts = 0;
        for (auto* text : shown.GetComponentsInChildren<engine::TextWidget>()) {
            ++texts;
            const Rect ink = Ink(text->Object());
            EXPECT_TRUE(Within(ink, box))
                << shown.Name() << ": '" << text->text << "' runs from x " << ink.min.x << " to " << ink.max.x
                << " in a box from " << box.min.x << " to " << box.max.x;
            for (const Rect& p : pictures)
                EXPECT_FALSE(Overlap(ink, p))
                    << shown.Name() << ": '" << text->text << "' runs into a picture";
        }
        EXPECT_EQ(texts, 1) << shown.Name();
        for (const Rect& p : pictures)
            EXPECT_TRUE(Within(p, box)) << shown.Name() << ": a picture leaves the box";
    }
};

} // namespace

TEST(TutorialBox, OpensOnTheFirstLevelWithItsTextAndPictureInsideTheBox) {
    FirstLevel level;
    ASSERT_EQ(level.E().GetScenes().ActiveName(), "Level1");
    std::vector<std::string> seen;
    float width = 0;        // of the open box's picture
    level.Step(true, 0.6f); // a drag starts the run; the head then runs straight on
    for (int i = 0; i < 900 && !testing::Test::HasFailure(); ++i) {
        level.Step(true);
        if (!level.Open()) continue;
        SceneObject& shown = *level.Shown();
        if (seen.empty() || seen.back() != shown.Name()) seen.push_back(shown.Name());
        width = shown.GetTransform()
                    .Find("Picture")
                    ->Object()
                    .GetComponent<engine::RectLayout>()
                    ->ScreenRect()
                    .Size()
                    .x;
        SCOPED_TRACE("frame " + std::to_string(i));
        level.ExpectInsideTheBox(shown);
    }
    // The sphere's hint at the first spheres, the snake's where the smaller snake waits.
    EXPECT_EQ(seen, (std::vector<std::string>{"EatSphere", "EatSnake"}));
    // Each shows a drag: a picture slides from side to side, a good part of its picture's width.
    int sliding = 0;
    for (const auto& [image, range] : level.sideways) sliding += range.y - range.x > 0.25f * width;
    EXPECT_EQ(sliding, 2) << "no picture slides sideways";
}

// The box and its sensor on a small track of their own.
using snake_test::EnemyObject;
using snake_test::json;
using snake_test::SnakeWorld;

TEST(Tutorial, ASecondShowReplacesThePendingClose) {
    SnakeWorld w("tutorial");
    json box = {{"name", "Box"},
                {"components", json::array({{{"type", "TutorialBox"}},
                                            {{"type", "Animation"},
                                             {"clips", {"TutorialBoxIn", "TutorialBoxOut"}},
                                             {"playAutomatically", false}}})},
                {"children", json::array({{{"name", "EatSnake"}}, {{"name", "EatSphere"}}})}};
    w.Load({box});
    w.Step();
    auto* tb = game::links::Tutorial.Get();
    ASSERT_NE(tb, nullptr);
    auto* anim = tb->GetComponent<engine::Animation>();
    tb->ShowTutorialBox(game::TutorialType::EatSphere, 5);
    EXPECT_FALSE(w.Named("EatSnake").ActiveSelf());
    EXPECT_TRUE(w.Named("EatSphere").ActiveSelf());
    w.Steps(120); // 2 s
    tb->ShowTutorialBox(game::TutorialType::EatSnake, 5);
    EXPECT_TRUE(w.Named("EatSnake").ActiveSelf());
    EXPECT_FALSE(w.Named("EatSphere").ActiveSelf());
    w.Steps(240); // 4 s after the second show: past the first close's time
    EXPECT_FALSE(anim->IsPlaying("TutorialBoxOut"));
    w.Steps(70);
    EXPECT_TRUE(anim->IsPlaying("TutorialBoxOut"));
}

TEST(Tutorial, SensorOpensForThePlayersHeadOnlyAndGoes) {
    SnakeWorld w("tutorial-sensor");
    json box = {
        {"name", "Box"},
        {"components", json::array({{{"type", "TutorialBox"}}})},
        {"children", json::array({{{"name", "EatSnake"}, {"active", false}}, {{"name", "EatSphere"}}})}};
    w.Load({box,
            EnemyObject("EnemySnake", 3, 2),
            {{"template", "TutorialBoxSensor"}, {"name", "Sensor"}, {"position", {0, 1, 3}}}});
    w.Steps(3); // the enemy head and its segments sit in the sensor: ignored
    EXPECT_NE(w.E().ActiveScene().FindByName("Sensor"), nullptr);
    w.Head().SetPosition(Vec3(0, 0, 3));
    w.Steps(2);
    EXPECT_EQ(w.E().ActiveScene().FindByName("Sensor"), nullptr);
    EXPECT_TRUE(w.Named("EatSnake").ActiveSelf());
}
