#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Screen.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "engine/render/FrameBuilder.hpp"
#include "engine/render/RenderAssets.hpp"
#include "engine/render/ShadowBlob.hpp"
#include "engine/render/UiPainter.hpp"
#include "tests/engine/render/RenderScene.hpp"

using namespace engine;
using testing_support::RenderScene;

namespace {

struct Built {
    RenderScene scene;
    RenderAssets assets{scene.runner.GetEngine().GetResources().ContentDir(),
                        scene.runner.GetEngine().GetLog()};
    RenderFrame frame;
    const RenderFrame& Build() {
        FrameBuilder(assets).Build(scene.runner.GetEngine(), frame);
        return frame;
    }
    MeshRenderer& Mesh(const std::string& name, Vec3 at, const std::string& mesh, Color c,
                       const std::string& texture = "", bool transparent = false) {
        auto* r = scene.Add(name, at).AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->sharedMaterial =
            std::make_shared<Material>(Material{name, c, texture, {1, 1}, {0, 0}, transparent});
        return *r;
    }
};

float Area(const std::vector<UiVertex>& tris) {
    float a = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vec2 u = tris[i + 1].position - tris[i].position, v = tris[i + 2].position - tris[i].position;
        a += std::fabs(u.x * v.y - u.y * v.x) / 2;
    }
    return a;
}

} // namespace

TEST(FrameBuilder, OpaqueMeshesBatchByMeshAndTextureWhateverTheirColour) {
    Built b;
    for (int i = 0; i < 5; ++i)
        b.Mesh("C" + std::to_string(i), {i - 2.0f, -1, 0}, "cube", Color(i / 5.0f, 1, 0, 1));
    b.Mesh("S1", {0, 2, 0}, "sphere", Color::White());
    b.Mesh("S2", {1, 2, 0}, "sphere", Color::Black());
    b.Mesh("T", {-1, 2, 0}, "cube", Color::White(), "checker");
    b.Mesh("Off", {0, 0, 1}, "cube", Color::White()).SetEnabled(false);
    b.Mesh("Hidden", {0, 0, 1}, "cube", Color::White()).Object().SetActive(false);
    b.Mesh("Behind", {0, 0, -20}, "cube", Color::White()); // behind the camera at z -5
    const RenderFrame& f = b.Build();
    ASSERT_EQ(f.opaque.size(), 3u);
    EXPECT_EQ(f.opaque[0].mesh, "cube");
    EXPECT_EQ(f.opaque[0].instances.size(), 6u); // the scene's red cube and the five
    EXPECT_EQ(f.opaque[1].mesh, "sphere");
    EXPECT_EQ(f.opaque[1].instances.size(), 2u);
    EXPECT_EQ(f.opaque[2].texture, "checker");
    EXPECT_EQ(f.opaque[1].instances[1].color, Color::Black());
}

TEST(FrameBuilder, SeeThroughMeshesDrawFarToNearAndNeighboursShareADraw) {
    Built b;
    b.Mesh("Near", {0, 0, 1}, "cube", Color(1, 1, 1, 1), "", true);
    b.Mesh("Far", {0, 0, 9}, "cube", Color(1, 1, 1, 0.5f)); // faded: see-through without the flag
    b.Mesh("Middle", {0, 0, 5}, "sphere", Color(1, 1, 1, 0.5f));
    b.Mesh("Middle2", {0, 0, 4}, "sphere", Color(1, 1, 1, 0.5f));
    const RenderFrame& f = b.Build();
    ASSERT_EQ(f.transparent.size(), 3u);
    EXPECT_EQ(f.transparent[0].mesh, "cube");
    EXPECT_FLOAT_EQ(f.transparent[0].instances[0].model[3].z, 9);
    EXPECT_EQ(f.transparent[1].mesh, "sphere");
    ASSERT_EQ(f.transparent[1].instances.size(), 2u);
    EXPECT_FLOAT_EQ(f.transparent[1].instances[0].model[3].z, 5);
    EXPECT_FLOAT_EQ(f.transparent[2].instances[0].model[3].z, 1);
    EXPECT_EQ(f.opaque.size(), 1u); // the scene's own cube
}

TEST(UiPainter, FillsKeepTheirShareOfTheImage) {
    struct Case {
        FillMethod method;
        float amount;
        float share;
        Vec2 maxCorner; // the drawn part lies within min..maxCorner (fractions of the rectangle)
    };
    const Case cases[] = {
        {FillMethod::None, 0.3f, 1.0f, {1, 1}},        {FillMethod::Horizontal, 0.5f, 0.5f, {0.5f, 1}},
        {FillMethod::Vertical, 0.3f, 0.3f, {1, 0.3f}}, {FillMethod::Radial, 0.25f, 0.25f, {1, 1}},
        {FillMethod::Radial, 0.5f, 0.5f, {1, 1}},      {FillMethod::Radial, 1.0f, 1.0f, {1, 1}},
        {FillMethod::Horizontal, 0.0f, 0.0f, {0, 1}},
    };
    RenderScene scene;
    RenderAssets assets(scene.runner.GetEngine().GetResources().ContentDir(),
                        scene.runner.GetEngine().GetLog());
    const Rect r{{100, 200}, {500, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " at " << c.amount);
        std::vector<UiBatch> out;
        UiPainter(out, assets.Fonts()).Image(r, Color::White(), {}, c.method, c.amount);
        float area = out.empty() ? 0 : Area(out[0].triangles);
        EXPECT_NEAR(area / (400 * 100), c.share, 1e-4f);
        if (out.empty()) continue;
        for (const UiVertex& v : out[0].triangles) {
            EXPECT_LE(v.position.x, r.min.x + 400 * c.maxCorner.x + 1e-3f);
            EXPECT_LE(v.position.y, r.min.y + 100 * c.maxCorner.y + 1e-3f);
        }
    }
    // A quarter turn from the top, clockwise, is the top right quarter.
    std::vector<UiBatch> out;
    UiPainter(out, assets.Fonts()).Image(r, Color::White(), {}, FillMethod::Radial, 0.25f);
    for (const UiVertex& v : out[0].triangles) {
        EXPECT_GE(v.position.x, 300 - 1e-3f);
        EXPECT_GE(v.position.y, 250 - 1e-3f);
    }
    // The radial fill sweeps an angle: at 0.6 the fan ends 216 degrees round from the top.
    out.clear();
    UiPainter(out, assets.Fonts()).Image(r, Color::White(), {}, FillMethod::Radial, 0.6f);
    Vec2 end = out[0].triangles.back().position - r.Center();
    EXPECT_NEAR(std::atan2(end.x, end.y) + 2 * 3.14159265f, 0.6f * 2 * 3.14159265f, 1e-3f);
}

TEST(UiPainter, TextAndImagesShareABatchUntilTheTextureChanges) {
    RenderScene scene;
    RenderAssets assets(scene.runner.GetEngine().GetResources().ContentDir(),
                        scene.runner.GetEngine().GetLog());
    std::vector<UiBatch> out;
    UiPainter p(out, assets.Fonts());
    const Rect r{{0, 0}, {300, 80}};
    p.Image(r, Color::White());
    p.Text(r, "Level 12", 40, Color::Black());
    p.Image(r, Color(1, 0, 0, 1));
    p.Text(r, "more", 40, Color::Black());
    ASSERT_EQ(out.size(), 1u);
    p.Image(r, Color::White(), "checker");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].texture, "checker");
    // The text sits in the rectangle, centred.
    float lo = 1e9f, hi = -1e9f;
    for (const UiVertex& v : out[0].triangles)
        if (v.text > 0) lo = std::min(lo, v.position.x), hi = std::max(hi, v.position.x);
    EXPECT_NEAR((lo + hi) / 2, 150, 8);
    EXPECT_GT(hi - lo, 80);
}

TEST(FrameBuilder, WidgetsOutsideACanvasHangFromTheirPointInTheWorld) {
    Built b;
    SceneObject& anchor = b.scene.Add("Label", {0, 0, 5}); // straight ahead of the camera
    SceneObject& bubble = b.scene.Add("Bubble", {0, 0, 0}, &anchor);
    auto* layout = bubble.AddComponent<RectLayout>();
    layout->sizeDelta = {100, 50};
    layout->anchoredPosition = {0, 40};
    bubble.AddComponent<ImageWidget>()->color = Color(1, 0, 1, 1);
    const RenderFrame& f = b.Build();
    // The bar of the scene's canvas and the bubble; find the bubble by its colour.
    std::vector<UiVertex> magenta;
    for (const UiBatch& batch : f.ui)
        for (const UiVertex& v : batch.triangles)
            if (v.color == Color(1, 0, 1, 1)) magenta.push_back(v);
    ASSERT_EQ(magenta.size(), 6u);
    Vec2 lo(1e9f), hi(-1e9f);
    for (const UiVertex& v : magenta) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    // Reference pixels on the reference screen: the centre of the screen, 40 up.
    EXPECT_NEAR((lo.x + hi.x) / 2, 540, 0.5f);
    EXPECT_NEAR((lo.y + hi.y) / 2, 960 + 40, 0.5f);
    EXPECT_NEAR(hi.x - lo.x, 100, 0.5f);
    // A turned phone scales them like the screens' canvases, by the smaller side, not by its width.
    Screen turned{2340, 1080};
    b.scene.runner.GetEngine().Provide<Screen>(&turned);
    Vec2 tlo(1e9f), thi(-1e9f);
    for (const UiBatch& batch : b.Build().ui)
        for (const UiVertex& v : batch.triangles)
            if (v.color == Color(1, 0, 1, 1))
                tlo = glm::min(tlo, v.position), thi = glm::max(thi, v.position);
    EXPECT_NEAR(thi.x - tlo.x, 100 * 1080.0f / 1920.0f, 0.5f);
    b.scene.runner.GetEngine().Provide<Screen>(nullptr);
    anchor.GetTransform().SetPosition({0, 0, -10}); // behind the camera: not drawn
    const RenderFrame& g = b.Build();
    for (const UiBatch& batch : g.ui)
        for (const UiVertex& v : batch.triangles) EXPECT_NE(v.color, Color(1, 0, 1, 1));
}

// Rays are kept from frame to frame; whatever moves, the shadow lies where a fresh cast puts it:
// on the ground under the blob, following the blob, the ground, and a solid thing coming between.
TEST(FrameBuilder, ShadowsFollowTheBlobAndTheGroundItStandsOn) {
    Built b;
    Engine& e = b.scene.runner.GetEngine();
    SceneObject& ground = b.scene.Add("Ground", {0, -2, 0});
    ground.AddComponent<BoxCollider>()->size = {20, 1, 20}; // top at y = -1.5
    MeshRenderer& ball = b.Mesh("Ball", {0, 0, 0}, "sphere", Color::White());
    ball.Object().AddComponent<ShadowBlob>();
    SceneObject& pickup = b.scene.Add("Pickup", {0, 0, 3}); // a trigger in the way is no ground
    pickup.AddComponent<BoxCollider>()->SetTrigger(true);
    FrameBuilder builder(b.assets);
    auto shadowY = [&]() {
        Physics(e).Step(); // the poses as the next frame's physics step sees them
        builder.Build(e, b.frame);
        EXPECT_EQ(b.frame.shadows.size(), 1u);
        return b.frame.shadows.empty() ? NAN : b.frame.shadows[0].center.y;
    };
    struct Move {
        const char* what;
        std::function<void()> move;
        float groundY;
    };
    const Move moves[] = {
        {"nothing yet", [] {}, -1.5f},
        {"nothing moved", [] {}, -1.5f},
        {"the ground went down",
         [&] {
             ground.GetTransform().SetPosition({0, -2.5f, 0});
         },
         -2},
        {"the ball moved over it",
         [&] {
             ball.GetTransform().SetPosition({3, 0, 3});
         },
         -2},
        {"a trigger came under the ball",
         [&] {
             pickup.GetTransform().SetPosition({3, -1, 3});
         },
         -2},
        {"the trigger turned solid", [&] { pickup.GetComponent<BoxCollider>()->SetTrigger(false); }, -0.5f},
        {"the solid box went", [&] { pickup.SetActive(false); }, -2},
    };
    for (const Move& m : moves) {
        m.move();
        EXPECT_NEAR(shadowY(), m.groundY, 1e-4f) << "after " << m.what;
    }
}
