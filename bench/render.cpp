// Frames per second drawing offscreen at 540 x 960 with the GLES renderer (building the frame on the
// CPU, drawing it, and waiting for the pixels), and draw calls per frame, for every scene in content/
// and for a busy runner scene made here: a track of 400 blocks, a snake of 100 segments, enemies,
// gates with labels, particles and a full screen of UI. The last line printed is the most draw calls
// any of them took in a frame.
// The frame builder beside the logic: the autopilot plays the busiest shipped level (the level scene with
// the most objects) headless from the splash, and in every frame of that level the builder's Build at
// the render step and the rest of the frame are timed apart; the ratio of their sums is
// frame_builder_vs_logic. No GL is needed for it: the builder works on the CPU.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Autopilot.hpp"
#include "app/RunLoop.hpp"
#include "app/Session.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/host/GlWindow.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/DirectionalLight.hpp"
#include "engine/render/FrameBuilder.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderAssets.hpp"
#include "engine/render/ShadowBlob.hpp"
#include "engine/render/gl/GlRenderer.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/RectLayout.hpp"
#include "engine/ui/TextLabel3D.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/services/ServiceStartup.hpp"
#include "game/shared/Keys.hpp"

namespace {

using namespace engine;

constexpr int kWidth = 540, kHeight = 960;
// RenderFrames raises this and main prints it after all benchmarks have run; it stays 0 when no
// render benchmark got a window.
int g_maxDrawCalls = 0;

// Each call makes a new Material, so objects meant to share one must be handed the same
// MaterialRef, as the scene builder does.
MaterialRef Mat(const std::string& name, Color c, const std::string& texture = "", Vec2 tiling = {1, 1},
                bool transparent = false) {
    return std::make_shared<Material>(Material{name, c, texture, tiling, {0, 0}, transparent});
}

SceneObject& Add(Engine& e, const std::string& name, Vec3 at, Vec3 scale = {1, 1, 1},
                 Transform* parent = nullptr) {
    SceneObject& o = e.ActiveScene().CreateObject(name, parent);
    o.GetTransform().SetLocalPosition(at);
    o.GetTransform().SetLocalScale(scale);
    return o;
}

// Returns the renderer so that a caller can go on through Object() and hang a ShadowBlob on the
// same object.
MeshRenderer& Mesh(SceneObject& o, const std::string& mesh, MaterialRef m) {
    auto* r = o.AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->sharedMaterial = std::move(m);
    return *r;
}

// The text picks the kind of widget: empty gives an ImageWidget, anything else a TextWidget, for
// which fill and amount are ignored. Font size follows the box height, so a 70 high label gets
// size 56.
void Widget(Engine& e, Transform& parent, const std::string& name, Vec2 anchor, Vec2 size, Color c,
            const std::string& text = "", FillMethod fill = FillMethod::None, float amount = 1) {
    SceneObject& o = Add(e, name, {0, 0, 0}, {1, 1, 1}, &parent);
    auto* l = o.AddComponent<RectLayout>();
    l->anchorMin = l->anchorMax = anchor;
    l->sizeDelta = size;
    if (text.empty()) {
        auto* img = o.AddComponent<ImageWidget>();
        img->color = c;
        img->fillMethod = fill;
        img->SetFillAmount(amount);
    } else {
        auto* t = o.AddComponent<TextWidget>();
        t->text = text;
        t->color = c;
        t->fontSize = size.y * 0.8f;
    }
}

// The busiest frame the game makes, and then some.
void BuildBusyScene(Engine& e) {
    SceneObject& cam = Add(e, "Main Camera", {0, 9, -9});
    cam.SetTag("MainCamera");
    cam.GetTransform().SetEulerAngles({35, 0, 0});
    cam.AddComponent<Camera>()->backgroundColor = Color(0.45f, 0.75f, 1.0f, 1);
    Add(e, "Sun", {0, 0, 0}).GetTransform().SetEulerAngles({50, -30, 0});
    // The chain above ends in SetEulerAngles, so the object is fetched again by name to receive
    // its light.
    e.Find("Sun")->AddComponent<DirectionalLight>();

    const Color palette[] = {{0.95f, 0.35f, 0.3f}, {0.3f, 0.7f, 0.95f}, {0.98f, 0.8f, 0.25f},
                             {0.45f, 0.85f, 0.4f}, {0.7f, 0.45f, 0.9f}, {0.95f, 0.6f, 0.3f}};
    std::vector<MaterialRef> blocks;
    for (int i = 0; i < 6; ++i) blocks.push_back(Mat("Block" + std::to_string(i), palette[i]));
    MaterialRef ground = Mat("Ground", Color(0.92f, 0.92f, 0.95f, 1), "checker", {1, 8});
    // Tiles are spaced by their own z scale of 20, which puts their centres at 0, 20 and so on up
    // to 380, under nearly the whole run of blocks.
    for (int i = 0; i < 20; ++i)
        Mesh(Add(e, "Ground" + std::to_string(i), {0, -0.5f, i * 20.0f}, {8, 1, 20}), "cube", ground);
    for (int i = 0; i < 400; ++i) {
        float z = 4 + i * 1.0f;
        // Even blocks go left and odd ones right, and the sine keeps their distance from the
        // middle between 4.1 and 4.7. Block 0 lands at x = -4.4, block 1 at about 4.59.
        float x = (i % 2 ? 1 : -1) * (4.4f + 0.3f * std::sin(i * 0.7f));
        Mesh(Add(e, "Obstacle" + std::to_string(i), {x, 0.5f, z}), "cube", blocks[i % 6]);
    }
    MaterialRef snake = Mat("PlayerSnake", Color(0.35f, 0.85f, 0.35f, 1));
    Mesh(Add(e, "SnakeHead", {0, 0.5f, 2}), "sphere", snake);
    // The body weaves within 1.5 of the middle and runs back from z = 1.2 to -78. From i = 13 on
    // (1.2 - 10.4 = -9.2) segments lie behind the camera's z of -9, so the frame also holds
    // objects the camera has passed.
    for (int i = 0; i < 100; ++i) {
        SceneObject& s = Add(e, "Segment" + std::to_string(i),
                             {std::sin(i * 0.3f) * 1.5f, 0.45f, 1.2f - i * 0.8f}, Vec3(0.9f));
        Mesh(s, "sphere", snake).Object().AddComponent<ShadowBlob>();
    }
    MaterialRef enemy = Mat("EnemyBad", Color(0.9f, 0.3f, 0.2f, 1));
    // Heads stand 12 apart from z = 20 to 68, each with eight parts after it. The first enemy's
    // parts end at 20.8 + 5.6 = 26.4, well short of the next head at 32.
    for (int k = 0; k < 5; ++k) {
        Mesh(Add(e, "EnemyHead" + std::to_string(k), {k * 1.5f - 3, 0.5f, 20.0f + k * 12}), "sphere", enemy);
        for (int j = 0; j < 8; ++j)
            Mesh(Add(e, "EnemyPart" + std::to_string(k), {k * 1.5f - 3, 0.45f, 20.8f + k * 12 + j * 0.8f},
                     Vec3(0.9f)),
                 "sphere", enemy)
                .Object()
                .AddComponent<ShadowBlob>();
    }
    MaterialRef good = Mat("GateGood", Color(0.3f, 0.6f, 1.0f, 0.55f), "", {1, 1}, true);
    MaterialRef bad = Mat("GateBad", Color(1.0f, 0.35f, 0.3f, 0.55f), "", {1, 1}, true);
    // Eight pairs stand 25 apart, from z = 14 to 189, with the good panel at x = -2 and the bad
    // one at x = 2. A label sits at 13.8 + g * 25, which is 0.2 closer to the camera than its
    // panel's centre.
    for (int g = 0; g < 8; ++g) {
        for (int side = 0; side < 2; ++side) {
            SceneObject& gate =
                Add(e, "Gate", {side ? 2.0f : -2.0f, 1.2f, 14.0f + g * 25}, {3.8f, 2.4f, 0.2f});
            Mesh(gate, "cube", side ? bad : good);
            SceneObject& label = Add(e, "GateLabel", {side ? 2.0f : -2.0f, 1.3f, 13.8f + g * 25});
            auto* t = label.AddComponent<TextLabel3D>();
            t->text = side ? "-2" : "+5";
            t->fontSize = 0.9f;
        }
        Mesh(Add(e, "Pole", {0, 1, 14.0f + g * 25}, {0.2f, 1, 0.2f}), "cylinder", blocks[g % 6]);
        Mesh(Add(e, "Pickup", {g % 3 - 1.0f, 0.5f, 8.0f + g * 25}, Vec3(0.6f)), "capsule", blocks[2]);
    }
    for (int p = 0; p < 3; ++p) {
        auto* ps = Add(e, "Burst", {p - 1.0f, 0.8f, 6}).AddComponent<ParticleSystem>();
        ps->burstCount = 60;
        ps->looping = true;
        ps->startSize = 0.25f;
        ps->startColor = palette[p];
        ps->Play();
    }

    SceneObject& canvas = Add(e, "Canvas", {0, 0, 0});
    auto* c = canvas.AddComponent<Canvas>();
    Transform& ct = canvas.GetTransform();
    Widget(e, ct, "TopBar", {0.5f, 0.96f}, {1080, 140}, Color(0, 0, 0, 0.25f));
    Widget(e, ct, "Level", {0.2f, 0.96f}, {300, 70}, Color::White(), "LEVEL 7");
    Widget(e, ct, "Money", {0.8f, 0.96f}, {300, 70}, Color(1, 0.85f, 0.2f, 1), "1,250");
    Widget(e, ct, "ProgressBack", {0.5f, 0.9f}, {700, 40}, Color(1, 1, 1, 0.5f));
    // Same anchor and size as ProgressBack, so the partly filled bar lies over its backing.
    Widget(e, ct, "Progress", {0.5f, 0.9f}, {700, 40}, Color(0.3f, 0.9f, 0.4f, 1), "", FillMethod::Horizontal,
           0.6f);
    Widget(e, ct, "Timer", {0.85f, 0.8f}, {140, 140}, Color(1, 1, 1, 0.9f), "", FillMethod::Radial, 0.7f);
    Widget(e, ct, "Hint", {0.5f, 0.25f}, {900, 80}, Color::White(), "HOLD AND DRAG TO PLAY");
    for (int i = 0; i < 12; ++i)
        Widget(e, ct, "Coin", {0.1f + 0.07f * i, 0.12f}, {60, 60}, Color(1, 0.8f, 0.2f, 1));
    // Done last, when all the widgets are already under the canvas.
    c->Relayout();
}

// A HostError while making the window is kept as text in why and leaves window null, so a machine
// without GLES can still run the builder benchmark.
struct Offscreen {
    std::unique_ptr<GlWindow> window;
    std::string why;
    Offscreen() {
        try {
            window = std::make_unique<GlWindow>(WindowOptions{kWidth, kHeight, true, false, "bench"});
        } catch (const HostError& e) {
            why = e.what();
        }
    }
};

// The window is made on the first call and shared by all the render benchmarks. A failure is
// remembered too: the constructor has finished, so it isn't tried again and each later caller sees
// the same reason.
Offscreen& Surface() {
    static Offscreen s;
    return s;
}

// Steps the session for warmFrames first, then times only build, draw and read-back. The session
// isn't stepped inside the timed loop, so each iteration builds the same moment of the scene
// again.
void RenderFrames(benchmark::State& state, app::Session& session, int warmFrames) {
    if (!Surface().window) {
        state.SkipWithError(("no GLES context: " + Surface().why).c_str());
        return;
    }
    Engine& e = session.GetEngine();
    session.Stepper().Run(static_cast<uint64_t>(warmFrames));
    RenderAssets assets(e.GetResources().ContentDir(), e.GetLog());
    // Builder and renderer are both constructed from assets, so they are declared after it and
    // destroyed before it.
    FrameBuilder builder(assets);
    GlRenderer renderer(assets);
    RenderFrame frame;
    int calls = 0;
    for (auto _ : state) {
        builder.Build(e, frame);
        renderer.Render(frame, kWidth, kHeight);
        benchmark::DoNotOptimize(renderer.ReadPixels(1, 1)); // waits for the frame to be drawn
        calls = std::max(calls, renderer.DrawCalls());
    }
    g_maxDrawCalls = std::max(g_maxDrawCalls, calls);
    // kIsRate divides the iteration count by the measured time, here wall time: 120 iterations in
    // 2 seconds show as 60.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = calls;
}

void BM_BusyScene(benchmark::State& state) {
    app::Session session(app::RunOptions{});
    BuildBusyScene(session.GetEngine());
    RenderFrames(state, session, 2);
}
// Wall time is needed because waiting for the pixels may cost little CPU time, which the default
// measure would miss.
BENCHMARK(BM_BusyScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// Starts straight in the given scene and lets it run 120 frames before timing, against 2 for the
// hand-made scene.
void BM_ContentScene(benchmark::State& state, std::string scene) {
    app::Session session(app::RunOptions{});
    session.Start(scene);
    RenderFrames(state, session, 120);
}

// The level scene with the most objects once loaded.
std::string BusiestLevel(const std::vector<std::string>& scenes) {
    std::string busiest;
    size_t most = 0;
    for (const std::string& s : scenes) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        if (s.rfind("Level", 0) != 0) continue;
        // A new session for each level keeps objects left by one from being counted in the next.
        app::Session session(app::RunOptions{});
        session.GetEngine().GetScenes().LoadSceneNow(s);
        // Strictly greater, so on a tie the earlier name wins; main passes the names sorted, which
        // makes the choice repeatable.
        if (size_t n = session.GetEngine().ActiveScene().ObjectCount(); n > most) {
            most = n;
            busiest = s;
        }
    }
    return busiest;
}

// Sums in nanoseconds over the frames counted as in the level; the splash and other scenes are
// left out.
struct BuilderVsLogic {
    double buildNs = 0, logicNs = 0;
    size_t frames = 0;
};
// Cleared at the start of each BM_FrameBuilderVsLogic call, added to by each play, and read by
// main for the closing line.
BuilderVsLogic g_builderVsLogic;

// One play of the level from the splash; the builder and the rest of each of its frames, summed.
BuilderVsLogic PlayAndBuild(const std::string& level) {
    using Clock = std::chrono::steady_clock;
    // Needs a name made of "Level" and a number: "Level12" gives 12.
    const int n = std::stoi(level.substr(5));
    app::RunOptions options;
    options.engine.seed = 7;
    app::Session session(options);
    Engine& e = session.GetEngine();
    // The two keys differ by one: for Level7, kCurrentLevel is 6 and kLevel is 7. Both are written
    // before Start, so the run from the splash finds them in place.
    engine::Settings(e).SetInt(game::keys::kCurrentLevel, n - 1);
    engine::Settings(e).SetInt(game::keys::kLevel, n);
    game::ServiceStartup::isInitialized = false; // process-wide, set by the previous play
    app::Autopilot pilot(session, options.dt);
    app::RunLoop loop(session, pilot);
    RenderAssets assets(e.GetResources().ContentDir(), e.GetLog());
    assets.Fonts().Get(""); // loaded before timing: the first frame's wait is bench_startup's figure
    FrameBuilder builder(assets);
    RenderFrame frame;
    double buildNs = 0;
    // The hook runs inside loop.Frame and leaves its time in buildNs, where the loop below picks
    // it up. It holds references to locals of this function.
    e.SetRenderHook([&] {
        const auto start = Clock::now();
        builder.Build(e, frame);
        buildNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        benchmark::DoNotOptimize(frame.opaque.data());
    });
    session.Start();
    BuilderVsLogic out;
    bool seen = false;
    // The cap ends a play that never reaches or never leaves the level; the pilot can also end it
    // by returning no sample.
    for (uint64_t f = 1; f <= 20000; ++f) {
        std::optional<app::FrameSample> sample = pilot.Next(f);
        if (!sample) break;
        // Read before the frame runs, so a frame that switches to the level isn't counted, while
        // the one that switches away from it still is.
        const bool inLevel = e.GetScenes().ActiveName() == level;
        if (seen && !inLevel) break; // won and paid in, or lost and retried
        seen = seen || inLevel;
        // Zeroed each time so that a frame in which the hook doesn't run can't inherit the
        // previous frame's build time.
        buildNs = 0;
        const auto start = Clock::now();
        loop.Frame(*sample);
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        if (!inLevel) continue;
        out.buildNs += buildNs;
        // The frame's time includes the hook, so the build is taken out: 900 us with 300 us of
        // building counts as 600 us of logic.
        out.logicNs += ns - buildNs;
        ++out.frames;
    }
    // The session is declared before the builder and frame and so outlives them; the hook must go
    // before the things it refers to do.
    e.SetRenderHook(nullptr);
    game::ServiceStartup::isInitialized = false;
    return out;
}

void BM_FrameBuilderVsLogic(benchmark::State& state, std::string level) {
    g_builderVsLogic = {};
    for (auto _ : state) {
        BuilderVsLogic played = PlayAndBuild(level);
        // Without this check the per-frame averages below would divide by zero.
        if (played.frames == 0) {
            state.SkipWithError("the level scene never came up");
            return;
        }
        // Manual time is given in seconds, hence 1e9. Only the level's own frames count, not
        // session setup or the way there from the splash.
        state.SetIterationTime((played.buildNs + played.logicNs) / 1e9);
        g_builderVsLogic.buildNs += played.buildNs;
        g_builderVsLogic.logicNs += played.logicNs;
        g_builderVsLogic.frames += played.frames;
    }
    state.counters["build_us"] =
        g_builderVsLogic.buildNs / 1000 / static_cast<double>(g_builderVsLogic.frames);
    state.counters["logic_us"] =
        g_builderVsLogic.logicNs / 1000 / static_cast<double>(g_builderVsLogic.frames);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> scenes;
    for (const auto& f : std::filesystem::directory_iterator(std::string(SNAKEDASH_CONTENT_DIR) + "/scenes"))
        if (f.path().extension() == ".json") scenes.push_back(f.path().stem().string());
    // Directory order is unspecified; sorting fixes both the order of the benchmarks and which
    // level wins a tie.
    std::sort(scenes.begin(), scenes.end());
    for (const std::string& s : scenes)
        benchmark::RegisterBenchmark(("BM_ContentScene/" + s).c_str(), BM_ContentScene, s)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    // Loads each level once before the command line is parsed, so this cost is paid even when a
    // filter leaves the builder benchmark out.
    const std::string busiest = BusiestLevel(scenes);
    benchmark::RegisterBenchmark(("BM_FrameBuilderVsLogic/" + busiest).c_str(), BM_FrameBuilderVsLogic,
                                 busiest)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // Initialize removes the flags it knows from argv; whatever is left is reported and ends the
    // program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("draw_calls_per_frame_max: %d\n", g_maxDrawCalls);
    // Skipped when the builder benchmark was filtered out or got no frames, which also keeps the
    // divisions off zero. Dividing the sums gives long frames more weight than averaging per-frame
    // ratios would.
    if (g_builderVsLogic.frames > 0 && g_builderVsLogic.logicNs > 0)
        std::printf("frame_builder_vs_logic: %.2f (%s, frame builder %.1f us, logic %.1f us a frame)\n",
                    g_builderVsLogic.buildNs / g_builderVsLogic.logicNs, busiest.c_str(),
                    g_builderVsLogic.buildNs / 1000 / static_cast<double>(g_builderVsLogic.frames),
                    g_builderVsLogic.logicNs / 1000 / static_cast<double>(g_builderVsLogic.frames));
    return 0;
}
