#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/host/GlWindow.hpp"
#include "engine/render/FrameBuilder.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/PngFile.hpp"
#include "engine/render/RenderAssets.hpp"
#include "engine/render/UiPainter.hpp"
#include "engine/render/gl/GlRenderer.hpp"
#include "tests/TempFolder.hpp"
#include "tests/engine/render/RenderScene.hpp"

using namespace engine;
using testing_support::RenderScene;

namespace {

constexpr int kWidth = 540, kHeight = 960;

struct Pixel {
    int r, g, b;
};

struct Picture {
    std::vector<uint8_t> rgba;
    Pixel At(int x, int y) const { // y from the top
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Pixels in the box whose channels are all at least v.
    int CountBright(int x0, int y0, int x1, int y1, int v) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Pixel p = At(x, y);
                n += p.r >= v && p.g >= v && p.b >= v;
            }
        return n;
    }
};

bool Reddish(Pixel p) {
    return p.r > p.g + 80 && p.r > p.b + 80;
}
bool Greenish(Pixel p) {
    return p.g > p.r + 80 && p.g > p.b + 60;
}

// An offscreen GLES window, or the reason there is none.
std::unique_ptr<GlWindow> OpenOffscreen(std::string& why) {
    try {
        return std::make_unique<GlWindow>(WindowOptions{kWidth, kHeight, true, false, "test"});
    } catch (const HostError& e) {
        why = e.what();
        return nullptr;
    }
}

class GlRendererTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        window = OpenOffscreen(why);
        if (!window) GTEST_SKIP() << "no GLES 3 context can be made here: " << why;
        assets = std::make_unique<RenderAssets>(scene.runner.GetEngine().GetResources().ContentDir(),
                                                scene.runner.GetEngine().GetLog());
        renderer = std::make_unique<GlRenderer>(*assets);
    }
    void TearDown() override {
        renderer.reset();
        window.reset();
    }
    Picture Draw() {
        RenderFrame frame;
        FrameBuilder(*assets).Build(scene.runner.GetEngine(), frame);
        renderer->Render(frame, kWidth, kHeight);
        return {renderer->ReadPixels(kWidth, kHeight)};
    }

    RenderScene scene;
    std::unique_ptr<GlWindow> window;
    std::unique_ptr<RenderAssets> assets;
    std::unique_ptr<GlRenderer> renderer;
};

} // namespace

TEST_F(GlRendererTest, DrawsTheCubeTheLabelAndTheHalfFilledBar) {
    scene.runner.Step();
    Picture pic = Draw();
    const testing_support::TempFolder folder("render");
    std::string png = folder.Path() + "/render-small-scene.png";
    ASSERT_TRUE(WritePng(png, kWidth, kHeight, pic.rgba));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);

    EXPECT_TRUE(Reddish(pic.At(kWidth / 2, kHeight / 2))) << "the cube at the centre";
    Pixel corner = pic.At(5, 5);
    EXPECT_GT(corner.b, corner.r) << "sky in the corner";
    // The label: white glyphs above the cube, none in the same rows far to the side.
    EXPECT_GT(pic.CountBright(150, 200, 390, 330, 230), 200);
    EXPECT_EQ(pic.CountBright(0, 200, 60, 330, 230), 0);
    // The bar spans x 70..470 at row 864; half filled from the left.
    EXPECT_TRUE(Greenish(pic.At(90, 864)));
    EXPECT_TRUE(Greenish(pic.At(250, 864)));
    EXPECT_FALSE(Greenish(pic.At(290, 864)));
    EXPECT_FALSE(Greenish(pic.At(450, 864)));
}

TEST_F(GlRendererTest, ChangesOfStateShowInTheNextPicture) {
    scene.runner.Step();
    Picture before = Draw();
    scene.bar->SetFillAmount(1.0f);
    scene.cube->GetMaterial()->color = Color(0.1f, 0.1f, 0.9f, 1);
    scene.label->Object().SetActive(false);
    Picture after = Draw();
    EXPECT_TRUE(Greenish(after.At(450, 864)));
    Pixel centre = after.At(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.b, centre.r + 80);
    EXPECT_EQ(after.CountBright(150, 200, 390, 330, 230), 0);
    EXPECT_NE(before.rgba, after.rgba);
}

TEST_F(GlRendererTest, ALostContextIsRebuiltAndDrawsTheSamePicture) {
    scene.runner.Step();
    Picture first = Draw();
    int calls = renderer->DrawCalls();
    window->RecreateContext();
    renderer->LoseContext();
    Picture again = Draw();
    EXPECT_EQ(renderer->DrawCalls(), calls);
    ASSERT_EQ(first.rgba.size(), again.rgba.size());
    EXPECT_TRUE(first.rgba == again.rgba) << "the rebuilt context draws another picture";
}

TEST_F(GlRendererTest, CountsOneDrawPerBatchWhateverTheInstances) {
    scene.runner.Step();
    Draw();
    int base = renderer->DrawCalls();
    // A hundred more cubes of other colours: the same mesh and texture, so the same batch.
    for (int i = 0; i < 100; ++i) {
        SceneObject& o =
            scene.Add("Cube" + std::to_string(i), {static_cast<float>(i % 10) - 5, -2, i * 0.5f});
        auto* r = o.AddComponent<MeshRenderer>();
        r->sharedMaterial = std::make_shared<Material>(
            Material{"C", Color(i / 100.0f, 0.5f, 0.5f, 1), "", {1, 1}, {0, 0}, false});
    }
    Draw();
    EXPECT_EQ(renderer->DrawCalls(), base);
    // A sphere adds one draw.
    scene.Add("Ball", {1, 1, 0}).AddComponent<MeshRenderer>()->mesh = "sphere";
    Draw();
    EXPECT_EQ(renderer->DrawCalls(), base + 1);
}

TEST_F(GlRendererTest, LabelsShowOverTheWorldAndUnderTheScreensUi) {
    // A count bubble hung from a point behind the cube, as above a far snake's head.
    SceneObject& anchor = scene.Add("Count", {0, 0, 3});
    SceneObject& bubble = scene.Add("Bubble", {0, 0, 0}, &anchor);
    bubble.AddComponent<RectLayout>()->sizeDelta = {80, 80};
    bubble.AddComponent<ImageWidget>()->color = Color::White();
    scene.runner.Step();
    const int centre[] = {kWidth / 2 - 10, kHeight / 2 - 10, kWidth / 2 + 10, kHeight / 2 + 10};
    Picture open = Draw();
    EXPECT_EQ(open.CountBright(centre[0], centre[1], centre[2], centre[3], 240), 400) << "hidden by the cube";
    EXPECT_GT(open.CountBright(150, 200, 390, 330, 230), 200) << "no world label";

    // A screen over the upper part of the picture hides both.
    SceneObject& canvas = *scene.runner.GetEngine().ActiveScene().FindByName("Canvas");
    SceneObject& panel = scene.Add("Panel", {0, 0, 0}, &canvas);
    auto* layout = panel.AddComponent<RectLayout>();
    layout->anchorMin = {0, 0.4f};
    layout->anchorMax = {1, 1};
    layout->sizeDelta = {0, 0};
    panel.AddComponent<ImageWidget>()->color = Color(0.2f, 0.2f, 0.25f, 1);
    canvas.GetComponent<Canvas>()->Relayout();
    Picture covered = Draw();
    EXPECT_EQ(covered.CountBright(centre[0], centre[1], centre[2], centre[3], 100), 0)
        << "the bubble shows through";
    EXPECT_EQ(covered.CountBright(150, 200, 390, 330, 100), 0) << "the world label shows through";
}

// A burst behind the cube, as the win's confetti: drawn with the world it is hidden by the cube; drawn
// on top it shows over the cube and the screens' UI, and under what the host paints after them (an ad).
TEST_F(GlRendererTest, ParticlesOnTopShowOverTheWorldAndTheScreensAndUnderTheHostsOverlay) {
    SceneObject& burst = scene.Add("Burst", {0, 0, 3});
    auto* ps = burst.AddComponent<ParticleSystem>();
    ps->Stop();
    ps->startSpeed = 0;
    ps->startSize = 1.5f;
    ps->startLifetime = 10;
    ps->startColor = Color(1, 0.85f, 0.1f, 1);
    ps->Emit(1);
    SceneObject& canvas = *scene.runner.GetEngine().ActiveScene().FindByName("Canvas");
    auto* layout = scene.Add("Panel", {0, 0, 0}, &canvas).AddComponent<RectLayout>();
    layout->sizeDelta = {0, 0};
    layout->anchorMin = {0, 0.4f};
    layout->anchorMax = {1, 1};
    auto* panel = layout->Object().AddComponent<ImageWidget>();
    panel->color = Color(0.2f, 0.2f, 0.25f, 1);
    panel->SetEnabled(false);
    canvas.GetComponent<Canvas>()->Relayout();
    scene.runner.Step();
    auto yellow = [](Pixel p) { return p.r > 220 && p.g > 180 && p.b < 80; };
    const int x = kWidth / 2, y = kHeight / 2;

    EXPECT_TRUE(Reddish(Draw().At(x, y))) << "a burst drawn with the world shows through the cube";
    ps->drawOnTop = true;
    EXPECT_TRUE(yellow(Draw().At(x, y))) << "the burst on top is hidden by the cube";
    panel->SetEnabled(true);
    EXPECT_TRUE(yellow(Draw().At(x, y))) << "the burst on top is hidden by the screen";

    RenderFrame frame;
    FrameBuilder(*assets).Build(scene.runner.GetEngine(), frame);
    UiPainter(frame.ui, assets->Fonts())
        .Image(Rect{{0, 0}, {frame.screenWidth, frame.screenHeight}}, Color(0, 0, 0, 1));
    renderer->Render(frame, kWidth, kHeight);
    Picture ad{renderer->ReadPixels(kWidth, kHeight)};
    EXPECT_FALSE(yellow(ad.At(x, y))) << "the burst shows over the host's overlay";
    EXPECT_LT(ad.At(x, y).r, 20);
}

// Glass thickens towards its outline: a see-through ball over the sky is darker near its edge
// than in its middle, so a pipe or a gate reads as a solid shape and not as a tint.
TEST_F(GlRendererTest, SeeThroughSurfacesAreDenserAtTheirOutline) {
    const Vec3 centre(-0.9f, -1.5f, 0); // below and left of the cube
    auto* ball = scene.Add("Glass", centre).AddComponent<MeshRenderer>();
    ball->mesh = "sphere";
    ball->sharedMaterial = std::make_shared<Material>(
        Material{"Glass", Color(0.1f, 0.1f, 0.1f, 0.3f), "", {1, 1}, {0, 0}, true});
    scene.runner.Step();
    RenderFrame frame;
    FrameBuilder(*assets).Build(scene.runner.GetEngine(), frame);
    auto pixel = [&](Vec3 world) {
        Vec4 clip = frame.projection * frame.view * Vec4(world, 1);
        Vec2 ndc = Vec2(clip) / clip.w;
        return glm::ivec2((ndc.x * 0.5f + 0.5f) * kWidth, (0.5f - ndc.y * 0.5f) * kHeight);
    };
    renderer->Render(frame, kWidth, kHeight);
    Picture pic{renderer->ReadPixels(kWidth, kHeight)};
    glm::ivec2 mid = pixel(centre), edge = pixel(centre - Vec3(0.47f, 0, 0)),
               sky = pixel(centre + Vec3(0.6f, 0, 0));
    ASSERT_EQ(mid.y, edge.y);
    auto sum = [](Pixel p) { return p.r + p.g + p.b; };
    int clear = sum(pic.At(sky.x, sky.y));
    EXPECT_LT(sum(pic.At(mid.x, mid.y)), clear) << "the ball's middle does not tint the sky";
    EXPECT_LT(sum(pic.At(edge.x, edge.y)), sum(pic.At(mid.x, mid.y)) - 30) << "the outline is no denser";
}

// Images and text in one batch are drawn with programs of their own; what overlaps keeps the order
// it was painted in, and a textured image still shows its texture.
TEST_F(GlRendererTest, ImagesAndTextInOneBatchOverlapInTheOrderPainted) {
    RenderFrame frame;
    frame.screenWidth = kWidth;
    frame.screenHeight = kHeight;
    UiPainter paint(frame.ui, assets->Fonts());
    const Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
    paint.Image(Rect{{0, 0}, {kWidth, kHeight}}, Color::White());
    paint.Text(Rect{{0, 380}, {kWidth, 580}}, "HHHH", 240, red);
    paint.Image(Rect{{270, 0}, {kWidth, kHeight}}, Color::White()); // hides the right half of the red
    paint.Text(Rect{{270, 380}, {kWidth, 580}}, "HH", 200, blue);
    ASSERT_EQ(frame.ui.size(), 1u) << "one batch with both kinds in turn";
    paint.Image(Rect{{0, 0}, {100, 100}}, Color::White(), "checker");
    renderer->Render(frame, kWidth, kHeight);
    Picture pic{renderer->ReadPixels(kWidth, kHeight)};

    auto count = [&](int x0, int x1, int y0, int y1, auto&& is) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += is(pic.At(x, y));
        return n;
    };
    auto isRed = [](Pixel p) { return p.r > 200 && p.g < 60 && p.b < 60; };
    auto isBlue = [](Pixel p) { return p.b > 200 && p.r < 60 && p.g < 60; };
    auto isDark = [](Pixel p) { return p.r < 235; }; // the checker's greys are 215 and 255
    EXPECT_GT(count(0, 265, 380, 580, isRed), 1000) << "the first text over the panel";
    EXPECT_EQ(count(275, kWidth, 380, 580, isRed), 0) << "the second image over the first text";
    EXPECT_GT(count(275, kWidth, 380, 580, isBlue), 1000) << "the second text over the second image";
    EXPECT_EQ(count(0, 265, 380, 580, isBlue), 0);
    const int dark = count(0, 100, kHeight - 100, kHeight, isDark);
    EXPECT_GT(dark, 1000) << "the checker's dark squares";
    EXPECT_LT(dark, 9000) << "and its light ones";
}
