#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/Session.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/StateDump.hpp"
#include "engine/host/GlWindow.hpp"
#include "engine/render/FrameBuilder.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/RenderAssets.hpp"
#include "engine/render/gl/GlRenderer.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/progress/CompletedPanelManager.hpp"
#include "game/shared/GameSounds.hpp"
#include "game/shared/Links.hpp"
#include "game/snake/HeadOfSnake.hpp"
#include "game/snake/SnakeController.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

// Whole level scenes built for these tests, played through injected input only:
// the splash brings the services up and loads the level; a finger then holds
// and drags as a player's would.
namespace {

struct Play {
    snake_test::TempFolder folder{"play"}; // first, so it goes after the session has closed
    std::string data = folder.Path();
    app::Session session{Options(data)};

    static app::RunOptions Options(const std::string& data) {
        app::RunOptions o = snake_test::OptionsFor(data);
        o.engine.contentOverlay = std::string(SNAKEDASH_TEST_DATA) + "/level";
        return o;
    }
    engine::Engine& E() { return session.GetEngine(); }
    void Step(bool held, float mouseX = 0) {
        engine::FrameInput in;
        in.pointerHeld = held;
        in.mouseX = mouseX;
        session.Stepper().Step(in);
    }
    // Through the splash into the level it loads.
    void Launch() {
        session.Start("Splash");
        for (int i = 0; i < 400 && E().GetScenes().ActiveName() == "Splash"; ++i) Step(false);
        ASSERT_EQ(E().GetScenes().ActiveName(), "TestRun");
    }
    engine::SceneObject& Panel(const std::string& name) {
        return E().ActiveScene().FindByName("Canvas")->GetTransform().Find(name)->Object();
    }
    // Holds the finger down, starting the run with a small drag, until done or the limit.
    bool HoldUntil(const std::function<bool()>& done, int frames) {
        Step(true, 0.6f);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step(true, 0);
        }
        return done();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step(false);
    }
    std::vector<std::string> Events() {
        std::vector<std::string> names;
        for (const std::string& n : snake_test::AnalyticsNames(data))
            if (n.rfind("Level_", 0) == 0 || n == "Splash" || n == "Interstitial_Shown") names.push_back(n);
        return names;
    }
};

} // namespace

TEST(LevelPlay, FromTheFirstDragToTheWin) {
    Play p;
    p.Launch();
    ASSERT_TRUE(p.HoldUntil([&] { return p.Panel("CompletedPanel").ActiveSelf(); }, 1800)) << "no win";
    // The snake of three (one start part and two pickups) ends in the second piece: X2.
    EXPECT_EQ(p.E().GetLog().Count("WON__2"), 1u);
    auto* screen = p.Panel("CompletedPanel").GetComponent<game::CompletedPanelManager>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->groundMultiplier, 2);
    EXPECT_TRUE((game::links::Player == nullptr));
    p.Step(false);
    EXPECT_EQ(p.Events(), (std::vector<std::string>{"Splash", "Level_Started_1", "Interstitial_Shown",
                                                    "Level_Completed_0"}));
    // The screen says where the last part landed, from its first frame on.
    bool named = false;
    std::string shown;
    for (auto* t : p.Panel("CompletedPanel").GetComponentsInChildren<engine::TextWidget>())
        if (t->Enabled()) {
            named = named || t->text == "LANDED IN X2";
            shown += " \"" + t->text + "\"";
        }
    EXPECT_TRUE(named) << "the level-complete screen does not name the multiplier; it shows" << shown;
}

// The win's confetti on a phone as it bursts and as it rains down a second later: each piece big
// enough to see, drawn over the level-complete screen's dimming and the track, in its own colour.
TEST(LevelPlay, TheWinsConfettiFliesFullSizeInFrontOfTheScreen) {
    const int w = 1080, h = 2340;
    engine::WindowOptions window;
    window.width = w;
    window.height = h;
    window.offscreen = true;
    window.vsync = false;
    std::unique_ptr<engine::GlWindow> gl;
    try {
        gl = std::make_unique<engine::GlWindow>(window);
    } catch (const engine::HostError& err) {
        GTEST_SKIP() << "no GLES 3 context can be made here: " << err.what();
    }
    Play p;
    engine::Screen phone{static_cast<float>(w), static_cast<float>(h)};
    p.E().Provide<engine::Screen>(&phone);
    p.Launch();
    ASSERT_TRUE(p.HoldUntil([&] { return p.Panel("CompletedPanel").ActiveSelf(); }, 1800)) << "no win";
    engine::RenderAssets assets(p.E().GetResources().ContentDir(), p.E().GetLog());
    engine::GlRenderer renderer(assets);
    const engine::Color dim = p.Panel("CompletedPanel").GetComponent<engine::ImageWidget>()->color;

    int stepped = 0;
    for (int after : {10, 70}) {
        SCOPED_TRACE(std::to_string(after) + " frames after the win");
        p.Steps(after - stepped);
        stepped = after;
        engine::RenderFrame frame;
        engine::FrameBuilder(assets).Build(p.E(), frame);
        renderer.Render(frame, w, h);
        const std::vector<uint8_t> pixels = renderer.ReadPixels(w, h);

        // The particles drawn over the screens are the confetti's, and come after the screen's dimming.
        const size_t pieces = frame.topParticles.size() / 4;
        ASSERT_GE(pieces, 50u) << "the confetti is not drawn in front";
        std::optional<size_t> dimBatch;
        for (size_t i = 0; i < frame.ui.size(); ++i)
            for (const engine::UiVertex& v : frame.ui[i].triangles)
                if (v.text == 0 && v.color == dim) dimBatch = i;
        ASSERT_TRUE(dimBatch) << "the screen's dimming was not drawn";
        EXPECT_GT(frame.topParticlesAfterUi, *dimBatch);

        const engine::Mat4 toClip = frame.projection * frame.view;
        auto onScreen = [&](engine::Vec3 world) {
            engine::Vec4 c = toClip * engine::Vec4(world, 1);
            return engine::Vec2((c.x / c.w * 0.5f + 0.5f) * w, (0.5f - c.y / c.w * 0.5f) * h);
        };
        std::vector<float> widths;
        int seen = 0, inColour = 0;
        for (size_t q = 0; q < pieces; ++q) {
            const engine::QuadVertex* corner = &frame.topParticles[q * 4];
            const engine::Vec2 a = onScreen(corner[0].position), b = onScreen(corner[2].position);
            widths.push_back(std::abs(b.x - a.x));
            const engine::Vec2 mid = 0.5f * (a + b);
            if (mid.x < 0 || mid.y < 0 || mid.x >= w || mid.y >= h) continue;
            ++seen;
            const size_t i = (static_cast<size_t>(mid.y) * w + static_cast<size_t>(mid.x)) * 4;
            // A piece's middle shows its colour, or that of another piece drawn over it.
            for (size_t other = 0; other < pieces; ++other) {
                const engine::Color c = frame.topParticles[other * 4].color;
                if (std::abs(pixels[i] - c.r * 255) < 30 && std::abs(pixels[i + 1] - c.g * 255) < 30 &&
                    std::abs(pixels[i + 2] - c.b * 255) < 30) {
                    ++inColour;
                    break;
                }
            }
        }
        std::sort(widths.begin(), widths.end());
        EXPECT_GE(widths[widths.size() / 2], w / 30.0f) << "half the pieces are narrower on screen than this";
        ASSERT_GT(seen, 20);
        // Pieces overlap, and one's soft edge may lie over another's middle.
        EXPECT_GE(inColour, seen * 3 / 4) << "only " << inColour << " of " << seen
                                          << " pieces on screen show a confetti colour: dimmed or hidden";
    }
}

struct LossCase {
    const char* scene;
};

void PrintTo(const LossCase& c, std::ostream* os) {
    *os << c.scene;
}

namespace {

// A level played into its loss: the frame of the hit and what the player sees after it.
struct Lost : Play {
    explicit Lost(const char* scene) {
        Launch();
        E().GetScenes().LoadSceneNow(scene);
        Step(false);
        lostOk = HoldUntil([&] { return (game::links::Player == nullptr); }, 600);
        hitAt = E().GetTime().time;
    }
    bool lostOk = false;
    double hitAt = 0;
    double SinceHit() { return E().GetTime().time - hitAt; }

    // The failed screen as drawn: some glyph of its title is on this frame's UI.
    bool FailedScreenDrawn() {
        engine::RenderFrame frame;
        engine::FrameBuilder(assets).Build(E(), frame);
        for (const engine::UiBatch& b : frame.ui)
            for (const engine::UiVertex& v : b.triangles)
                if (v.text == 1 && v.color == TitleColour()) return true;
        return false;
    }
    engine::Color TitleColour() {
        for (auto* t : Panel("FailedPanel").GetComponentsInChildren<engine::TextWidget>(true))
            if (t->text == "LEVEL FAILED") return t->color;
        ADD_FAILURE() << "the failed screen has no title";
        return {};
    }
    size_t HitEffects() {
        size_t n = 0;
        for (engine::SceneObject* o : E().ActiveScene().Roots()) n += o->NameContains("HitParticle");
        return n;
    }
    size_t BigBanners() {
        size_t n = 0;
        for (const auto& b : session.StandIns().GetDesktopAds().VisibleBanners())
            n += b.format == sdk::AdFormat::BigBanner;
        return n;
    }

    engine::RenderAssets assets{E().GetResources().ContentDir(), E().GetLog()};
};

const std::vector<std::string> kLostEvents{"Splash", "Level_Started_1", "Level_Failed_0"};

} // namespace

class LevelLoss : public ::testing::TestWithParam<LossCase> {};

// The snake stops at the hit and its effect plays for half a second before the failed screen comes
// up with the big banner (which the levels put in the middle of the screen, over the hit). The event
// goes at the hit, once, however long the head lies in the water.
TEST_P(LevelLoss, ShowsTheHitForABeatThenTheFailedScreenWithOneEvent) {
    Lost p(GetParam().scene);
    ASSERT_TRUE(p.lostOk) << "never lost";
    EXPECT_FALSE(p.Panel("CompletedPanel").ActiveSelf());
    EXPECT_EQ(p.Events(), kLostEvents) << "the event waits for the screen";

    // The loss's one hit effect: shown, then over by itself, and none after it.
    size_t mostHits = 0;
    bool hitOver = false, hitAgain = false;
    auto watchHits = [&] {
        const size_t n = p.HitEffects();
        mostHits = std::max(mostHits, n);
        hitAgain = hitAgain || (hitOver && n > 0);
        hitOver = hitOver || (mostHits > 0 && n == 0);
    };
    watchHits();
    std::optional<double> shownAfter;
    bool hitSeen = false;
    while (!shownAfter && p.SinceHit() < 2) {
        p.Step(false);
        watchHits();
        if (p.FailedScreenDrawn()) {
            shownAfter = p.SinceHit();
            break;
        }
        engine::RenderFrame frame;
        engine::FrameBuilder(p.assets).Build(p.E(), frame);
        hitSeen = hitSeen || !frame.particles.empty();
        EXPECT_EQ(p.BigBanners(), 0u) << "the big banner covers the hit";
    }
    ASSERT_TRUE(shownAfter) << "the failed screen never came up";
    EXPECT_GE(*shownAfter, 0.45);
    EXPECT_LE(*shownAfter, 0.55);
    EXPECT_TRUE(hitSeen) << "no hit effect was drawn before the screen";

    for (int i = 0; i < 60; ++i) {
        p.Step(false);
        watchHits();
    }
    EXPECT_EQ(p.Events(), kLostEvents); // once, however long it lies there
    EXPECT_EQ(mostHits, 1u);
    EXPECT_TRUE(hitOver) << "the hit effect never ended";
    EXPECT_FALSE(hitAgain);
    EXPECT_EQ(p.BigBanners(), 1u) << "the big banner does not come with the screen";
    auto buttons = p.Panel("FailedPanel").GetComponentsInChildren<engine::Button>();
    ASSERT_EQ(buttons.size(), 1u);
    ASSERT_TRUE(buttons[0]->Press()) << "retry";
    EXPECT_EQ(p.BigBanners(), 0u);
    p.Step(false);
    EXPECT_EQ(p.E().GetScenes().ActiveName(), "2-Loading");
}

// R reloads the level during the beat too, though the snake's controller has gone with the loss;
// the reloaded level is a fresh run that no failed screen from the last one comes over.
TEST_P(LevelLoss, RDuringTheBeatReloadsTheLevelAndNoFailedScreenFollows) {
    Lost p(GetParam().scene);
    ASSERT_TRUE(p.lostOk) << "never lost";
    const engine::Scene* lost = &p.E().ActiveScene();
    p.Steps(15);
    engine::FrameInput r;
    r.keysDown = {engine::Key::R};
    p.session.Stepper().Step(r);
    p.Step(false);
    ASSERT_NE(&p.E().ActiveScene(), lost) << "R did not reload the level";
    EXPECT_EQ(p.E().GetScenes().ActiveName(), GetParam().scene);
    for (int i = 0; i < 60; ++i) {
        p.Step(false);
        ASSERT_FALSE(p.Panel("FailedPanel").ActiveSelf()) << "a failed screen came over the new run";
        ASSERT_FALSE(p.FailedScreenDrawn());
    }
    EXPECT_FALSE((game::links::Player == nullptr));
    EXPECT_EQ(p.Events(), kLostEvents);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LevelLoss, ::testing::Values(LossCase{"TestObstacle"}, LossCase{"TestWater"}),
                         [](const auto& info) { return std::string(info.param.scene); });

// Level 8's first snake walks into a block in its lane while the player comes up behind it.
TEST(LevelPlay, AnEnemyThatMeetsABlockSwervesRoundItAndWigglesInItsNewLane) {
    Play p;
    p.Launch();
    p.E().GetScenes().LoadSceneNow("Level8");
    p.Step(false);
    game::SnakeController* enemy = nullptr;
    for (auto* c : p.E().FindObjectsOfType<game::SnakeController>())
        if (c->isEnemy && (!enemy || c->GetTransform().Position().z < enemy->GetTransform().Position().z))
            enemy = c;
    ASSERT_NE(enemy, nullptr);
    engine::SceneObject* block = nullptr; // the first obstacle ahead of it
    const float start = enemy->GetTransform().Position().z;
    for (engine::SceneObject* o : p.E().ActiveScene().Roots())
        if (o->Name().find("Obstacle") != std::string::npos && o->GetTransform().Position().z > start &&
            (!block || o->GetTransform().Position().z < block->GetTransform().Position().z))
            block = o;
    ASSERT_NE(block, nullptr);
    const engine::Transform& bt = block->GetTransform();
    const float blockLeft = bt.Position().x - 0.5f * bt.LossyScale().x;
    const float blockRight = bt.Position().x + 0.5f * bt.LossyScale().x;
    const float pastBlock = bt.Position().z + 0.5f * bt.LossyScale().z;

    engine::Transform& head = enemy->head->GetTransform();
    auto* driver = enemy->head->GetComponent<game::HeadOfSnake>();
    const float lane = head.Position().x;
    bool swerved = false, wigglingAgain = false, clear = true;
    float xWhenWiggling = 0, wiggleMin = 1e9f, wiggleMax = -1e9f;
    p.HoldUntil(
        [&] {
            const engine::Vec3 h = head.Position();
            if (!driver->CanWiggle()) swerved = true;
            if (swerved && driver->CanWiggle() && !wigglingAgain) {
                wigglingAgain = true;
                xWhenWiggling = h.x;
            }
            if (wigglingAgain) {
                wiggleMin = std::min(wiggleMin, h.x);
                wiggleMax = std::max(wiggleMax, h.x);
            }
            // Alongside the block the head's capsule (radius 0.5) stays out of it.
            if (std::abs(h.z - bt.Position().z) < 1.1f && h.x - 0.5f < blockRight && h.x + 0.5f > blockLeft)
                clear = false;
            return h.z - 0.6f > pastBlock; // the head's back end is past the block
        },
        600);
    ASSERT_TRUE(swerved) << "the enemy never chose another lane";
    ASSERT_TRUE(wigglingAgain) << "the enemy stopped wiggling for good at x " << head.Position().x;
    EXPECT_GT(std::abs(xWhenWiggling - lane), 1.0f) << "it wiggles again without having moved over";
    EXPECT_GT(head.Position().z - 0.6f, pastBlock) << "it never got past the block";
    EXPECT_TRUE(clear) << "the enemy went through the block";
    EXPECT_GT(wiggleMax - wiggleMin, 0.4f) << "its x stands still in the new lane";
}

// Every level starts its heads at height 0 on ground whose top face is at 0: they must rise to rest on it
// (half the head's height plus 0.1 above), before the run and during it, enemies too.
class HeadsOnTheGround : public ::testing::TestWithParam<std::string> {};

TEST_P(HeadsOnTheGround, RestAboveTheTopFaceTheyStartOn) {
    Play p;
    p.Launch();
    if (GetParam() != "TestRun") p.E().GetScenes().LoadSceneNow(GetParam());
    p.Steps(60);
    const auto heads = p.E().FindObjectsOfType<game::HeadOfSnake>();
    ASSERT_FALSE(heads.empty());
    for (game::HeadOfSnake* h : heads)
        EXPECT_NEAR(h->GetTransform().Position().y, 0.6f, 1e-3f) << h->Object().Name() << " before the run";
    p.HoldUntil([] { return false; }, 30);
    EXPECT_NEAR(game::links::Player->head->GetTransform().Position().y, 0.6f, 1e-3f) << "running";
}

// On the start screen, where the player's snake waits without following its head, every snake's
// segments stand at the height its head rides at, none sunk into the ground.
TEST_P(HeadsOnTheGround, AndSegmentsStandAtTheirHeightOnTheStartScreen) {
    Play p;
    engine::Settings(p.E()).SetInt("Length", 4);
    p.Launch();
    if (GetParam() != "TestRun") p.E().GetScenes().LoadSceneNow(GetParam());
    p.Steps(60);
    ASSERT_EQ(game::links::Player->segments.size(), 3u);
    for (game::SnakeController* c : p.E().FindObjectsOfType<game::SnakeController>())
        for (engine::SceneObject* s : c->segments)
            EXPECT_NEAR(s->GetTransform().Position().y, 0.6f, 1e-3f)
                << s->Name() << " of " << c->Object().Name();
}

INSTANTIATE_TEST_SUITE_P(Levels, HeadsOnTheGround,
                         ::testing::Values("TestRun", "Level1", "Level2", "Level3", "Level4", "Level5",
                                           "Level6", "Level7", "Level8", "Level9", "Level10"),
                         [](const auto& info) { return std::string(info.param); });

// Level5's enemy snakes as its first frame draws them: each head and segment already in the colour
// its marks give it half a second later, one stronger (red), one weaker (blue), neither in the
// player's green.
TEST(LevelPlay, EnemiesAreDrawnInTheirMarkedColoursFromTheFirstFrame) {
    Play p;
    engine::Settings(p.E()).SetInt("Length", 5); // against enemies of 12 and 3 parts
    p.Launch();
    p.E().GetScenes().LoadSceneNow("Level5");
    p.Step(false);
    engine::RenderAssets assets(p.E().GetResources().ContentDir(), p.E().GetLog());
    engine::RenderFrame frame;
    engine::FrameBuilder(assets).Build(p.E(), frame);
    auto drawn = [&](const engine::SceneObject& o) -> std::optional<engine::Color> {
        const engine::Vec3 at = o.GetTransform().Position();
        for (const engine::MeshBatch& b : frame.opaque)
            for (const engine::MeshInstance& i : b.instances)
                if (glm::distance(engine::Vec3(i.model[3]), at) < 1e-4f) return i.color;
        return std::nullopt;
    };
    std::vector<std::pair<game::SnakeController*, std::vector<std::optional<engine::Color>>>> enemies;
    for (game::SnakeController* c : p.E().FindObjectsOfType<game::SnakeController>()) {
        if (c == game::links::Player) continue;
        std::vector<std::optional<engine::Color>> parts{drawn(*c->head)};
        for (engine::SceneObject* s : c->segments) parts.push_back(drawn(*s));
        enemies.emplace_back(c, parts);
    }
    ASSERT_EQ(enemies.size(), 2u);

    p.Steps(40); // the marks, 0.5 s after the first frame
    std::vector<std::string> marks;
    for (const auto& [c, parts] : enemies) {
        const auto& mark = c->head->GetComponent<engine::MeshRenderer>()->sharedMaterial;
        marks.push_back(mark->name);
        for (size_t i = 0; i < parts.size(); ++i) {
            ASSERT_TRUE(parts[i]) << c->Object().Name() << " part " << i << " was not drawn";
            EXPECT_EQ(*parts[i], mark->color)
                << c->Object().Name() << " part " << i << " before its mark, " << mark->name;
        }
    }
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(marks, (std::vector<std::string>{"EnemyBad", "EnemyGood"}));
}

// A run through one pickup and one gate pair into the finish row, counted from the state dump: each
// moment sounds once (not once a frame its contact lasts), and every part shot lands with a sound.
TEST(LevelPlay, APickupAGateAndEachFinishShotPlayTheirSoundOnce) {
    namespace sounds = game::sounds;
    Play p;
    p.Launch();
    p.E().GetScenes().LoadSceneNow("TestSounds");
    p.Step(false);
    auto played = [&](std::string_view name) {
        return engine::DumpState(p.E())["sounds"]["played"].value(std::string(name), 0);
    };
    const int landedBefore = played(sounds::kFinishShot);
    game::SnakeController* player = game::links::Player;
    ASSERT_NE(player, nullptr);
    auto parts = [&] { return static_cast<int>(player->segments.size()) + 1; };

    ASSERT_TRUE(p.HoldUntil([&] { return parts() == 2; }, 300)) << "the pickup was never taken";
    EXPECT_EQ(played(sounds::kPickup), 1);
    ASSERT_TRUE(p.HoldUntil([&] { return parts() == 4; }, 300)) << "the +2 gate was never passed";
    for (int i = 0; i < 30; ++i) p.Step(true); // the head goes on through the gate's collider
    EXPECT_EQ(played(sounds::kPickup), 1);
    EXPECT_EQ(played(sounds::kGoodGate), 1);
    EXPECT_EQ(played(sounds::kBadGate), 0);
    EXPECT_EQ(played(sounds::kFinishShot), landedBefore);

    ASSERT_TRUE(p.HoldUntil([&] { return p.Panel("CompletedPanel").ActiveSelf(); }, 1800)) << "no win";
    p.Steps(240); // the last part settles and the panel shows its multiplier
    EXPECT_EQ(played(sounds::kFinishShot) - landedBefore, 4);
    EXPECT_EQ(played(sounds::kMultiplierReveal), 1);
}
