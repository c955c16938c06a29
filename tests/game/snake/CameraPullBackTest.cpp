// The follow camera on shipped levels, played by the autopilot through the run
// loop at a phone's screen size with a long stored snake: each running frame
// notes what the main camera shows of the player's snake, as a player would see it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Autopilot.hpp"
#include "app/RunLoop.hpp"
#include "app/Session.hpp"
#include "engine/core/Engine.hpp"
#include "engine/render/Camera.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/shared/Links.hpp"
#include "game/snake/CameraPullBack.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

namespace {

using engine::Vec3;

constexpr int kMaxFrames = 4000;  // a level is won in under 2500 with a long snake, splash included
constexpr int kSettleFrames = 30; // half a second for the camera's glide after parts are added or cut

// One frame of the player's snake from the run's first drag until it has stopped for good.
struct Seen {
    int parts = 0;
    float distance = 0;     // from the camera to the head
    int outside = 0;        // framed parts whose centres project off the screen, or behind the camera
    Vec3 cameraLocal{0};    // the camera's position on its rig
    bool finishRun = false; // driving itself through the finish row
    int settledFor = 0;     // frames the part count has not changed
    float partStep = 0;     // how far the camera moves for a part more or less
};

std::vector<Seen> PlayLevel(int level, int length, engine::Screen screen) {
    snake_test::TempFolder data("camera-" + std::to_string(level) + "-" + std::to_string(length));
    app::RunOptions o = snake_test::OptionsFor(data.Path());
    o.engine.seed = 7;
    app::Session session(o);
    app::Autopilot pilot(session, o.dt, screen);
    app::RunLoop loop(session, pilot);
    engine::SettingsStore& store = engine::Settings(session.GetEngine());
    store.SetInt("Length", length);
    store.SetInt("Current_Level", level - 1);
    store.SetInt("Level", level);
    session.Start();

    std::vector<Seen> seen;
    for (int i = 0; i < kMaxFrames; ++i) {
        loop.Run({1, {}});
        const game::SnakeController* p = game::links::Player;
        if (!p || !p->canMove) continue;
        if (p->IsDestroyed()) break;
        const engine::Camera* camera = engine::Camera::Main(session.GetEngine());
        if (!camera) break;
        Seen s;
        s.parts = static_cast<int>(p->segments.size()) + 1;
        const Vec3 head = p->head->GetTransform().Position();
        s.distance = glm::distance(camera->GetTransform().Position(), head);
        std::vector<Vec3> parts{head};
        // The camera frames the head and the parts nearest it; a longer tail trails off behind.
        const auto* pullBack = camera->GetComponent<game::CameraPullBack>();
        for (const engine::SceneObject* seg : p->segments)
            if (static_cast<int>(parts.size()) < pullBack->maxPartsInView)
                parts.push_back(seg->GetTransform().Position());
        for (Vec3 part : parts) {
            const Vec3 q = camera->WorldToScreenPoint(part);
            if (q.z <= 0 || q.x < 0 || q.x > screen.width || q.y < 0 || q.y > screen.height) ++s.outside;
        }
        s.cameraLocal = camera->GetTransform().LocalPosition();
        s.partStep = glm::length(pullBack->pullBackPerPart);
        s.finishRun = p->isMovingForwardAutomatically;
        s.settledFor = !seen.empty() && seen.back().parts == s.parts ? seen.back().settledFor + 1 : 0;
        seen.push_back(s);
    }
    return seen;
}

struct ScreenCase {
    const char* name;
    engine::Screen screen;
    friend void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }
};

class CameraFraming : public testing::TestWithParam<ScreenCase> {};

// Every part on the screen on each frame of the run, but for the camera's glide just after the
// count changed; in the finish run, where the snake only shrinks, on every frame, while the camera
// comes in as its parts are shot, nearly to its own pose for the last part.
void ExpectWholeSnakeShown(const std::vector<Seen>& run, Vec3 authored) {
    size_t finish = 0;
    while (finish < run.size() && !run[finish].finishRun) ++finish;
    size_t end = finish;
    while (end + 1 < run.size() && run[end + 1].finishRun) ++end;
    ASSERT_LT(finish + 120, end) << "no two seconds of the finish run";
    int checked = 0, cropped = 0, receded = 0;
    std::string first;
    for (size_t i = 0; i <= end; ++i) {
        const Seen& s = run[i];
        if (i < finish && s.settledFor < kSettleFrames) continue;
        ++checked;
        if (i > finish &&
            glm::distance(s.cameraLocal, authored) > glm::distance(run[i - 1].cameraLocal, authored) + 1e-4f)
            ++receded;
        if (s.outside == 0) continue;
        if (cropped++ == 0)
            first = std::to_string(s.outside) + " of " + std::to_string(s.parts) +
                    " parts off the screen at frame " + std::to_string(i) + " of the run" +
                    (s.finishRun ? " (the finish run)" : "");
    }
    EXPECT_GT(checked, 300);
    EXPECT_EQ(cropped, 0) << "frames that left parts out; the first: " << first;
    EXPECT_EQ(receded, 0) << "frames of the finish run on which the camera drew back";
    EXPECT_EQ(run[end].parts, 1) << "the finish run ended before its last part";
    // In to within a part of its own pose; the last glide is still under way as the last part goes.
    EXPECT_LT(glm::distance(run[end].cameraLocal, authored), run[end].partStep);
}

} // namespace

// Up to the most parts it frames, the camera keeps the whole snake on screen; past them it stays
// there, so that the gates stay readable, with the head and the parts nearest it on screen.
TEST_P(CameraFraming, PullsBackAsTheSnakeGrowsUpToTheMostPartsItFramesAndKeepsThoseOnScreen) {
    const engine::Screen screen = GetParam().screen;
    float shorter = 0, capped = 0;
    Vec3 authored{0}; // a snake of one needs no pulling back
    for (int length : {1, 4, 6, 20, 40}) {
        SCOPED_TRACE("Level2 from " + std::to_string(length) + " parts");
        const std::vector<Seen> run = PlayLevel(2, length, screen);
        ASSERT_GT(run.size(), 300u) << "the run never started or stopped at once";
        EXPECT_EQ(run.front().parts, length);
        // Framed from the level's first frame on, not glided into at the start.
        if (length <= 6) {
            EXPECT_GT(run.front().distance, shorter + 1.0f) << "no further back than for fewer parts";
            capped = shorter = run.front().distance;
        } else {
            EXPECT_NEAR(run.front().distance, capped, 0.01f) << "pulled back past the most parts it frames";
        }
        if (length == 1) authored = run.front().cameraLocal;
        if (length >= 6) ExpectWholeSnakeShown(run, authored);
    }
    // Level 7 rides pipes over water and grows past 60 parts; Level 8 swerves round blocks and
    // snakes, so the tail trails furthest to the side.
    for (int level : {7, 8}) {
        SCOPED_TRACE("Level" + std::to_string(level) + " from 40 parts");
        ExpectWholeSnakeShown(PlayLevel(level, 40, screen), authored);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, CameraFraming,
                         testing::Values(ScreenCase{"Phone9to19_5", {1080, 2340}},
                                         ScreenCase{"Window540x960", {540, 960}},
                                         ScreenCase{"Landscape", {2340, 1080}}),
                         [](const auto& info) { return std::string(info.param.name); });

// One of Level 3's blocks takes most of the snake's tail: the camera glides in after the cut
// and comes to rest where it frames a snake that started the level at the length left.
TEST(CameraPullBack, EasesBackInAfterTheTailIsCut) {
    const engine::Screen phone{1080, 2340};
    const std::vector<Seen> run = PlayLevel(3, 6, phone);
    size_t cut = 1;
    while (cut < run.size() && run[cut].parts > run[cut - 1].parts - 3) ++cut;
    ASSERT_LT(cut, run.size()) << "no cut of three parts or more";
    const int left = run[cut].parts;
    size_t end = cut;
    while (end + 1 < run.size() && run[end + 1].parts == left && !run[end + 1].finishRun) ++end;
    ASSERT_GE(end - cut, 60u) << "the snake changed again too soon to see the camera settle";

    const float before = run[cut - 1].distance;
    const float rest = PlayLevel(3, left, phone).front().distance;
    ASSERT_LT(rest, before - 1.5f);
    // A glide: no jump on the cut's frame, closer every frame, then at rest.
    EXPECT_GT(run[cut].distance, before - 0.25f * (before - rest));
    for (size_t i = cut; i < end; ++i)
        EXPECT_LE(run[i + 1].distance, run[i].distance + 1e-4f) << "frame " << i - cut << " after the cut";
    EXPECT_NEAR(run[end].distance, rest, 0.05f * (before - rest));
    for (size_t i = cut; i <= end; ++i)
        EXPECT_EQ(run[i].outside, 0) << "frame " << i - cut << " after the cut";
}
