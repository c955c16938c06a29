/*
 * Builds small scenes, turns them into RenderFrames and checks the batches, instances and vertices
 * that come out, without drawing them. Expected values come from hand-worked numbers, from a
 * second calculation such as view planes or RectLayout::ScreenRect, or from a newly made
 * FrameBuilder whose frame Difference compares with that of a long-lived one. Built ties a scene,
 * its assets and a frame together for the FrameBuilder tests, while the UiPainter tests call the
 * painter directly. Tests that keep a builder across changes step the scene or its physics before
 * they build, so that colliders are where the transforms say.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>

#include "engine/core/Screen.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "engine/render/FrameBuilder.hpp"
#include "engine/render/RenderAssets.hpp"
#include "engine/render/ShadowBlob.hpp"
#include "engine/render/UiPainter.hpp"
#include "engine/ui/Button.hpp"
#include "tests/engine/render/RenderScene.hpp"

using namespace engine;
using testing_support::RenderScene;

namespace {

// The order of the members matters: assets is initialised from scene, so scene has to be declared
// before it.
struct Built {
    RenderScene scene;
    RenderAssets assets{scene.runner.GetEngine().GetResources().ContentDir(),
                        scene.runner.GetEngine().GetLog()};
    RenderFrame frame;
    // Makes a new builder for each call, so nothing a builder keeps carries over. The result
    // refers to the one frame member, so the next call overwrites what an earlier reference shows.
    const RenderFrame& Build() {
        FrameBuilder(assets).Build(scene.runner.GetEngine(), frame);
        return frame;
    }
    // Each mesh gets a Material of its own, even when the values are equal, so batching in these
    // tests cannot come from shared material pointers.
    MeshRenderer& Mesh(const std::string& name, Vec3 at, const std::string& mesh, Color c,
                       const std::string& texture = "", bool transparent = false) {
        auto* r = scene.Add(name, at).AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->sharedMaterial =
            std::make_shared<Material>(Material{name, c, texture, {1, 1}, {0, 0}, transparent});
        return *r;
    }
};

// Byte for byte, so a cache that is off in the last bit shows.
template <class T> bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    // The empty check keeps memcmp from being handed the null pointer an empty vector may give.
    // Padding would be compared too, so T should have none.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
// Vectors go to the overload above, which is the more specialised one; here their internal
// pointers would be compared instead of their elements.
template <class T> bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// What differs between two frames, or nothing: every field, every batch, every vertex.
std::string Difference(const RenderFrame& a, const RenderFrame& b) {
    std::ostringstream d;
    // Adds the name of a part that differs and carries on, so one failure lists all the parts that
    // are off.
    auto note = [&](bool same, const std::string& what) {
        if (!same) d << what << "; ";
    };
    note(a.screenWidth == b.screenWidth && a.screenHeight == b.screenHeight, "screen");
    note(a.hasCamera == b.hasCamera && SameBytes(a.view, b.view) && SameBytes(a.projection, b.projection) &&
             SameBytes(a.cameraPosition, b.cameraPosition),
         "camera");
    note(SameBytes(a.skyColor, b.skyColor) && SameBytes(a.horizonColor, b.horizonColor) &&
             a.fogStart == b.fogStart && a.fogEnd == b.fogEnd,
         "sky");
    note(SameBytes(a.lightDirection, b.lightDirection) && SameBytes(a.lightColor, b.lightColor), "light");
    auto meshes = [&](const std::vector<MeshBatch>& x, const std::vector<MeshBatch>& y, const char* what) {
        note(x.size() == y.size(), std::string(what) + " batch count");
        // Runs to the shorter length, so that lists of unequal size still have their common
        // batches compared without reading past the end.
        for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
            note(x[i].mesh == y[i].mesh && x[i].texture == y[i].texture &&
                     SameBytes(x[i].instances, y[i].instances),
                 std::string(what) + " batch " + std::to_string(i));
    };
    meshes(a.opaque, b.opaque, "opaque");
    meshes(a.transparent, b.transparent, "transparent");
    note(SameBytes(a.shadows, b.shadows), "shadows");
    note(a.worldText.size() == b.worldText.size(), "world text batch count");
    for (size_t i = 0; i < std::min(a.worldText.size(), b.worldText.size()); ++i)
        note(a.worldText[i].font == b.worldText[i].font &&
                 SameBytes(a.worldText[i].quads, b.worldText[i].quads),
             "world text batch " + std::to_string(i));
    note(SameBytes(a.particles, b.particles), "particles");
    note(a.ui.size() == b.ui.size(), "ui batch count");
    for (size_t i = 0; i < std::min(a.ui.size(), b.ui.size()); ++i)
        note(a.ui[i].texture == b.ui[i].texture && a.ui[i].font == b.ui[i].font &&
                 a.ui[i].hasImages == b.ui[i].hasImages && SameBytes(a.ui[i].triangles, b.ui[i].triangles),
             "ui batch " + std::to_string(i));
    note(SameBytes(a.topParticles, b.topParticles) && a.topParticlesAfterUi == b.topParticlesAfterUi,
         "top particles");
    return d.str();
}

// Sums half the absolute cross product of each triangle's edges, so winding does not matter but
// overlaps count twice. The corners (0,0), (400,0), (0,100) give 400 * 100 / 2 = 20000. Fewer than
// three vertices give 0.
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
    // Two separate ways to be left out: here the renderer is disabled, on the next line its whole
    // object is inactive.
    b.Mesh("Off", {0, 0, 1}, "cube", Color::White()).SetEnabled(false);
    b.Mesh("Hidden", {0, 0, 1}, "cube", Color::White()).Object().SetActive(false);
    b.Mesh("Behind", {0, 0, -20}, "cube", Color::White()); // behind the camera at z -5
    const RenderFrame& f = b.Build();
    // Plain cubes, spheres and the checker cube make the three batches. The checks below rely on
    // that order, and on S2 following S1 within its batch.
    ASSERT_EQ(f.opaque.size(), 3u);
    EXPECT_EQ(f.opaque[0].mesh, "cube");
    EXPECT_EQ(f.opaque[0].instances.size(), 6u); // the scene's red cube and the five
    EXPECT_EQ(f.opaque[1].mesh, "sphere");
    EXPECT_EQ(f.opaque[1].instances.size(), 2u);
    EXPECT_EQ(f.opaque[2].texture, "checker");
    EXPECT_EQ(f.opaque[1].instances[1].color, Color::Black());
}

// What is drawn is what testing each mesh's bounds from its matrix keeps, for meshes all around the edges
// of the view: turned, scaled, their rotations not all of unit length.
TEST(FrameBuilder, MeshesAtTheEdgesOfTheViewAreKeptAsTheirBoundsFromTheirMatricesSay) {
    Built b;
    // A fixed seed places the same 600 meshes on each run, so a failure repeats.
    std::mt19937 rng(5);
    const auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    std::vector<const Transform*> placed;
    for (int i = 0; i < 600; ++i) {
        std::string name = "M";
        name += std::to_string(i); // appended: GCC 12's -O3 warns falsely on a literal put before a temporary
        Transform& t =
            b.Mesh(name, {uniform(-25, 25), uniform(-25, 25), uniform(-15, 40)}, "sphere", Color::White())
                .GetTransform();
        const Quat q = glm::normalize(Quat(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)));
        // A quaternion that is not of unit length changes the lengths of the matrix's columns, so
        // a bound taken from the scale alone could disagree with one taken from the matrix.
        t.SetLocalRotation(q * uniform(0.6f, 1.4f));
        t.SetLocalScale({uniform(0.1f, 4), uniform(0.1f, 4), uniform(0.1f, 4)});
        placed.push_back(&t);
    }
    const RenderFrame& f = b.Build();
    const Mat4 m = f.projection * f.view;
    // GLM stores matrices by column, so row i is gathered from the i-th component of the four
    // columns.
    const auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    // A point is in view when its clip x, y and z each lie between -w and w. Each of these limits
    // is the last row plus or minus another row, which makes six planes facing inwards. Dividing
    // by the length of the normal turns the plane equation into a distance in world units, which
    // can then be compared with a radius.
    std::vector<Vec4> planes;
    for (int i = 0; i < 3; ++i)
        for (const Vec4 p : {row(3) + row(i), row(3) - row(i)}) planes.push_back(p / glm::length(Vec3(p)));
    size_t seen = 0, culled = 0;
    for (const Transform* t : placed) {
        const Mat4 model = t->LocalToWorld();
        const Vec3 centre(model[3]);
        // The half diagonal of a unit cube, 0.5 * sqrt(3) = 0.866, times the longest column of the
        // matrix. With a longest column of 4 the radius is about 3.46.
        const float radius =
            0.5f * glm::length(Vec3(1)) *
            std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        // A sphere is dropped once it lies wholly beyond one plane. One that touches or straddles
        // a plane still counts as seen.
        const bool sees = std::all_of(planes.begin(), planes.end(), [&](const Vec4& p) {
            return glm::dot(Vec3(p), centre) + p.w >= -radius;
        });
        ++(sees ? seen : culled);
    }
    // Makes sure the scene really puts many meshes out of view; otherwise a builder that culled
    // nothing might pass.
    ASSERT_GT(culled, 100u);
    // The placed meshes share mesh and texture, so those kept sit in one batch and its size is the
    // whole count.
    size_t drawn = 0;
    for (const MeshBatch& batch : f.opaque)
        if (batch.mesh == "sphere") drawn = batch.instances.size();
    EXPECT_EQ(drawn, seen);
}

TEST(FrameBuilder, SeeThroughMeshesDrawFarToNearAndNeighboursShareADraw) {
    Built b;
    // Opaque by its colour, so it is the transparent flag that puts it among the see-through
    // meshes.
    b.Mesh("Near", {0, 0, 1}, "cube", Color(1, 1, 1, 1), "", true);
    b.Mesh("Far", {0, 0, 9}, "cube", Color(1, 1, 1, 0.5f)); // faded: see-through without the flag
    b.Mesh("Middle", {0, 0, 5}, "sphere", Color(1, 1, 1, 0.5f));
    b.Mesh("Middle2", {0, 0, 4}, "sphere", Color(1, 1, 1, 0.5f));
    const RenderFrame& f = b.Build();
    // From far to near the order is cube at 9, spheres at 5 and 4, cube at 1. The spheres are
    // neighbours and merge; the two cubes cannot, because drawing them together would break the
    // order around the spheres.
    ASSERT_EQ(f.transparent.size(), 3u);
    EXPECT_EQ(f.transparent[0].mesh, "cube");
    // Column 3 of the model matrix is the translation, so its z shows which mesh this is.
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
    // With None the amount is ignored: 0.3 still draws the whole image. The radial cases limit
    // nothing by corner here, as a sweep can reach any side of the rectangle.
    const Case cases[] = {
        {FillMethod::None, 0.3f, 1.0f, {1, 1}},        {FillMethod::Horizontal, 0.5f, 0.5f, {0.5f, 1}},
        {FillMethod::Vertical, 0.3f, 0.3f, {1, 0.3f}}, {FillMethod::Radial, 0.25f, 0.25f, {1, 1}},
        {FillMethod::Radial, 0.5f, 0.5f, {1, 1}},      {FillMethod::Radial, 1.0f, 1.0f, {1, 1}},
        {FillMethod::Horizontal, 0.0f, 0.0f, {0, 1}},
    };
    RenderScene scene;
    RenderAssets assets(scene.runner.GetEngine().GetResources().ContentDir(),
                        scene.runner.GetEngine().GetLog());
    // 400 wide and 100 high, so a full image covers 40000 and a quarter turn must cover 10000.
    const Rect r{{100, 200}, {500, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " at " << c.amount);
        std::vector<UiBatch> out;
        UiPainter(out, assets.Fonts()).Image(r, Color::White(), {}, c.method, c.amount);
        // A fill of 0 may give no batch at all, which counts as no area.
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
    // The centre is (300, 250) and y grows upwards, so the top right quarter has x from 300 and y
    // from 250.
    for (const UiVertex& v : out[0].triangles) {
        EXPECT_GE(v.position.x, 300 - 1e-3f);
        EXPECT_GE(v.position.y, 250 - 1e-3f);
    }
    // The radial fill sweeps an angle: at 0.6 the fan ends 216 degrees round from the top.
    out.clear();
    UiPainter(out, assets.Fonts()).Image(r, Color::White(), {}, FillMethod::Radial, 0.6f);
    // The last vertex of the last triangle is taken as the end of the sweep, so this check depends
    // on the fan being written in sweep order.
    Vec2 end = out[0].triangles.back().position - r.Center();
    // With x passed first, atan2 measures clockwise from straight up, but gives results from -pi
    // to pi. 216 degrees comes out as -144, and adding a full turn brings it back to 216.
    EXPECT_NEAR(std::atan2(end.x, end.y) + 2 * 3.14159265f, 0.6f * 2 * 3.14159265f, 1e-3f);
}

TEST(UiPainter, TextAndImagesShareABatchUntilTheTextureChanges) {
    RenderScene scene;
    RenderAssets assets(scene.runner.GetEngine().GetResources().ContentDir(),
                        scene.runner.GetEngine().GetLog());
    std::vector<UiBatch> out;
    // One painter is used throughout, since sharing a batch depends on what was last added to out.
    UiPainter p(out, assets.Fonts());
    const Rect r{{0, 0}, {300, 80}};
    p.Image(r, Color::White());
    p.Text(r, "Level 12", 40, Color::Black());
    p.Image(r, Color(1, 0, 0, 1));
    p.Text(r, "more", 40, Color::Black());
    // Two images and two texts without a named texture end up in one batch, even though their
    // colours differ.
    ASSERT_EQ(out.size(), 1u);
    p.Image(r, Color::White(), "checker");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].texture, "checker");
    // The text sits in the rectangle, centred.
    float lo = 1e9f, hi = -1e9f;
    // A text value above 0 marks glyph vertices, which leaves out the images filling the
    // rectangle. Both strings are centred in it, so their joint extent is centred too.
    for (const UiVertex& v : out[0].triangles)
        if (v.text > 0) lo = std::min(lo, v.position.x), hi = std::max(hi, v.position.x);
    // The tolerance of 8 leaves room for glyph boxes that do not sit evenly around the middle of
    // the line.
    EXPECT_NEAR((lo + hi) / 2, 150, 8);
    EXPECT_GT(hi - lo, 80);
}

TEST(FrameBuilder, WidgetsOutsideACanvasHangFromTheirPointInTheWorld) {
    Built b;
    // On the camera's axis, so the anchor lands in the middle of the screen and any offset comes
    // from the layout.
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
    // One rectangle is two triangles, so six vertices and nothing else in this colour.
    ASSERT_EQ(magenta.size(), 6u);
    Vec2 lo(1e9f), hi(-1e9f);
    for (const UiVertex& v : magenta) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    // Reference pixels on the reference screen: the centre of the screen, 40 up.
    EXPECT_NEAR((lo.x + hi.x) / 2, 540, 0.5f);
    EXPECT_NEAR((lo.y + hi.y) / 2, 960 + 40, 0.5f);
    EXPECT_NEAR(hi.x - lo.x, 100, 0.5f);
    // A turned phone scales them like the screens' canvases, by the smaller side, not by its width.
    Screen turned{2340, 1080};
    // Hands over the address of a local that dies before the engine does, so it is withdrawn again
    // below.
    b.scene.runner.GetEngine().Provide<Screen>(&turned);
    Vec2 tlo(1e9f), thi(-1e9f);
    // Build returns a reference to b.frame, so looping over its ui is sound, but f now shows this
    // newer frame too.
    for (const UiBatch& batch : b.Build().ui)
        for (const UiVertex& v : batch.triangles)
            if (v.color == Color(1, 0, 1, 1))
                tlo = glm::min(tlo, v.position), thi = glm::max(thi, v.position);
    // The expected width is 100 * 1080 / 1920 = 56.25 pixels.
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
    // Kept for all the moves, unlike the one in Built::Build, because rays held over from earlier
    // frames are what is under test.
    FrameBuilder builder(b.assets);
    auto shadowY = [&]() {
        Physics(e).Step(); // the poses as the next frame's physics step sees them
        builder.Build(e, b.frame);
        EXPECT_EQ(b.frame.shadows.size(), 1u);
        // NAN fails the comparison below, so a lost shadow is reported for its move instead of
        // reading an empty vector.
        return b.frame.shadows.empty() ? NAN : b.frame.shadows[0].center.y;
    };
    struct Move {
        const char* what;
        std::function<void()> move;
        float groundY;
    };
    // The moves add up: each starts from the scene the one before it left. The second changes
    // nothing, so a shadow from kept rays must give the same height.
    const Move moves[] = {
        {"nothing yet", [] {}, -1.5f},
        {"nothing moved", [] {}, -1.5f},
        {"the ground went down",
         [&] {
             // The box is 1 high, so with its centre at -2.5 the top is at -2.5 + 0.5 = -2.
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
             // Its top now lies at -0.5, between ball and ground, yet the shadow stays at -2 while
             // it is a trigger. The next move turns it solid in the same place, and the shadow
             // must rise to -0.5.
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

// The builder keeps things from frame to frame (ground rays, text layouts, the frame's storage) and
// reads widgets off objects by type; after each change a player meets, the frame it builds is the one a
// builder that never saw the scene before builds, byte for byte.
TEST(FrameBuilder, AFrameBuiltAfterAChangeIsTheFrameBuiltFromScratch) {
    Built b;
    Engine& e = b.scene.runner.GetEngine();
    SceneObject& ground = b.scene.Add("Ground", {0, -2, 0});
    ground.AddComponent<BoxCollider>()->size = {20, 1, 20};
    MeshRenderer& ball = b.Mesh("Ball", {1, 0, 0}, "sphere", Color(0.2f, 0.4f, 1, 1));
    ball.Object().AddComponent<ShadowBlob>();
    // The name counts: renaming this object further down is expected to change the picture,
    // although mesh and material stay the same.
    MeshRenderer& head = b.Mesh("SnakeHead", {-1, -0.5f, 1}, "sphere", Color::White());
    b.Mesh("Glass", {0, 0, 2}, "cube", Color(1, 1, 1, 0.5f));

    SceneObject& canvas = *e.Find("Canvas");
    // Equal anchors pin the widget to one point of its parent, with a size of its own. The layout
    // is applied after its fields are set, and again by callers that change them later.
    auto widget = [&](const std::string& name, Vec2 anchor, SceneObject& parent) -> SceneObject& {
        SceneObject& o = b.scene.Add(name, {0, 0, 0}, &parent);
        auto* layout = o.AddComponent<RectLayout>();
        layout->anchorMin = layout->anchorMax = anchor;
        layout->sizeDelta = {300, 90};
        layout->ApplyLayout();
        return o;
    };
    SceneObject& panel = widget("Panel", {0.5f, 0.7f}, canvas);
    panel.AddComponent<ImageWidget>()->color = Color(0, 0, 0, 0.5f);
    SceneObject& scoreObject = widget("Score", {0.5f, 0.8f}, canvas);
    auto* score = scoreObject.AddComponent<TextWidget>();
    score->text = "12";
    score->alignment = TextAlignment::Left;
    // Moving the score into the panel later gives it another parent width, so a rectangle kept
    // from the canvas would show as a difference.
    auto* stretched = scoreObject.GetComponent<RectLayout>(); // its width follows its parent's
    stretched->anchorMin.x = 0.3f;
    stretched->anchorMax.x = 0.7f;
    stretched->ApplyLayout();
    auto* badge = widget("Badge", {0.2f, 0.8f}, canvas).AddComponent<ImageWidget>();
    badge->color = Color(1, 0.8f, 0, 1);
    // Starts disabled, so that enabling it later is a change that shows.
    badge->SetEnabled(false);
    SceneObject& anchor = b.scene.Add("Bubble", {0, 0.5f, 1});
    auto* bubble = widget("BubbleText", {0.5f, 0.5f}, anchor).AddComponent<TextWidget>();
    bubble->text = "+3";

    // This builder and its frame live through all the changes, so anything stale in either can
    // surface in the comparison.
    FrameBuilder kept(b.assets);
    RenderFrame keptFrame;
    Screen turned{1920, 1080};
    struct Change {
        const char* what;
        std::function<void()> make;
        // Guards the test itself: a change that altered nothing drawn would let a stale frame pass
        // unnoticed.
        bool shows = true; // the picture changes with it
    };
    // The order matters, as changes pile up. Nothing may use ball once its renderer is destroyed,
    // and the score is hidden along with the panel because it was moved there first. The first
    // entry counts as a change since it is compared with an empty frame.
    const Change changes[] = {
        {"the scene built", [] {}},
        {"nothing", [] {}, false},
        {"the ball moved",
         [&] {
             ball.GetTransform().SetPosition({1.5f, 0.2f, 0.5f});
         }},
        {"the ball hidden", [&] { ball.Object().SetActive(false); }},
        {"the ball shown again", [&] { ball.Object().SetActive(true); }},
        {"the ball re-coloured", [&] { ball.GetMaterial()->color = Color(1, 0, 0, 1); }},
        {"the ball faded", [&] { ball.SetAlpha(0.4f); }},
        {"the ball given a texture", [&] { ball.GetMaterial()->texture = "checker"; }},
        {"the ball made a cube", [&] { ball.mesh = "cube"; }},
        {"the ball's renderer destroyed", [&] { e.Destroy(ball); }},
        {"the head renamed", [&] { head.Object().SetName("Tail"); }},
        {"the ground moved",
         [&] {
             // The ground has no mesh and the ball's renderer is already gone, but the blob stays
             // on the ball's object, so what changes is its shadow.
             ground.GetTransform().SetPosition({0, -2.5f, 0});
         }},
        {"the world label's text changed", [&] { b.scene.label->text = "HELLO AGAIN"; }},
        {"the world label resized", [&] { b.scene.label->fontSize = 1.2f; }},
        {"the score changed", [&] { score->text = "13"; }},
        {"the score re-coloured", [&] { score->color = Color(1, 1, 0, 1); }},
        {"the badge enabled", [&] { badge->SetEnabled(true); }},
        {"the score moved into the panel",
         [&] { score->GetTransform().SetParent(&panel.GetTransform(), false); }},
        {"the panel scaled",
         [&] {
             // The score is a child of the panel by now, so the scale has to reach it as well.
             panel.GetTransform().SetLocalScale({1.5f, 1.5f, 1});
         }},
        {"the panel hidden", [&] { panel.SetActive(false); }},
        {"the bubble's text changed", [&] { bubble->text = "+4"; }},
        {"the bubble moved in the world",
         [&] {
             anchor.GetTransform().SetPosition({-1, 0, 3});
         }},
        {"the bubble's text hidden", [&] { bubble->SetEnabled(false); }},
        {"the screen turned", [&] { e.Provide<Screen>(&turned); }},
    };
    RenderFrame before;
    for (const Change& c : changes) {
        c.make();
        // Comes after the change and before both builds, so the two builders read the same settled
        // scene.
        b.scene.runner.Step(); // destruction at the frame's end; the physics sees the poses
        kept.Build(e, keptFrame);
        RenderFrame fresh;
        FrameBuilder(b.assets).Build(e, fresh);
        EXPECT_EQ(Difference(keptFrame, fresh), "") << "after " << c.what;
        // Compares with the fresh frame of the previous change, so this judges the change itself
        // and not what the kept builder made of it.
        EXPECT_EQ(Difference(before, fresh) != "", c.shows)
            << c.what << (c.shows ? " changed nothing drawn" : "");
        before = fresh;
    }
    // The screen is a local of this test, so the engine is made to let go of it before it goes out
    // of scope.
    e.Provide<Screen>(nullptr);
}

// The builder lays canvas trees out from the top down; each image lands exactly where its own
// RectLayout says it is on screen, nested, stretched and scaled ones too.
TEST(FrameBuilder, CanvasImagesDrawInTheRectanglesTheirLayoutsGive) {
    Built b;
    SceneObject* parent = b.scene.runner.GetEngine().Find("Canvas");
    std::vector<const RectLayout*> layouts;
    // Each box becomes the parent of the next, so errors in position or scale would add up with
    // depth. The x scales are 1, 1.25 and 1.5, which makes 1.875 in all for the innermost.
    for (int depth = 0; depth < 3; ++depth) {
        SceneObject& o = b.scene.Add("Box" + std::to_string(depth), {0, 0, 0}, parent);
        auto* layout = o.AddComponent<RectLayout>();
        layout->anchorMin = {0.1f * depth, 0.2f};
        layout->anchorMax = {0.9f, 0.3f + 0.2f * depth};
        layout->sizeDelta = {-20.0f * depth, 40};
        // A pivot away from the centre makes scaling move opposite edges by different amounts, so
        // a builder that scaled about the middle would miss.
        layout->pivot = {0.25f, 0.75f};
        layout->anchoredPosition = {15, -10.0f * depth};
        // The parent is laid out before its child is added in the next round, so each box is
        // fitted to a finished rectangle.
        layout->ApplyLayout();
        o.GetTransform().SetLocalScale(Vec3(1 + 0.25f * depth, 1, 1));
        // Red is 0, 0.1 or 0.2 by depth and serves as a tag by which the box's vertices are found
        // in the frame.
        o.AddComponent<ImageWidget>()->color = Color(0.1f * depth, 0, 1, 1);
        layouts.push_back(layout);
        parent = &o;
    }
    const RenderFrame& f = b.Build();
    for (int depth = 0; depth < 3; ++depth) {
        Vec2 lo(1e9f), hi(-1e9f);
        for (const UiBatch& batch : f.ui)
            for (const UiVertex& v : batch.triangles)
                if (v.color == Color(0.1f * depth, 0, 1, 1))
                    lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
        Rect want = layouts[depth]->ScreenRect();
        // Compared bit for bit, without a tolerance: the corners found in the frame must be the
        // very floats ScreenRect gives.
        EXPECT_TRUE(SameBytes(lo, want.min) && SameBytes(hi, want.max))
            << "depth " << depth << ": " << lo.x << "," << lo.y << " " << hi.x << "," << hi.y << " for "
            << want.min.x << "," << want.min.y << " " << want.max.x << "," << want.max.y;
    }
}

// Raised elements draw after the rest of their canvas, lowest order first, each with what is below it
// unless that is raised higher still; a press goes to what is drawn on top.
TEST(FrameBuilder, RaisedElementsDrawAndTakePressesOverTheRestOfTheirCanvas) {
    Built b;
    SceneObject* canvas = b.scene.runner.GetEngine().Find("Canvas");
    // Each element covers its whole parent, so all of them overlap and the order alone decides
    // which is on top. The red value tells them apart in the frame.
    auto add = [&](const std::string& name, int order, float red, SceneObject* parent) -> SceneObject& {
        SceneObject& o = b.scene.Add(name, {0, 0, 0}, parent);
        auto* layout = o.AddComponent<RectLayout>();
        layout->anchorMin = {0, 0};
        layout->anchorMax = {1, 1};
        layout->sizeDelta = {0, 0};
        layout->drawOrder = order;
        layout->ApplyLayout();
        o.AddComponent<ImageWidget>()->color = Color(red, 0.5f, 0.5f, 1);
        o.AddComponent<Button>();
        return o;
    };
    SceneObject& raised = add("Raised", 2, 0.1f, canvas);
    add("InRaised", 1, 0.2f, &raised);
    SceneObject& top = add("Top", 3, 0.3f, &raised);
    add("Mid", 1, 0.4f, canvas);
    add("Plain", 0, 0.5f, canvas);

    std::vector<float> drawn; // the elements' reds, in drawing order
    // Green at 0.5 picks out these elements. Repeats of the last red are skipped, so the six
    // vertices of a rectangle leave one entry, while an element drawn in two separate places would
    // appear twice.
    for (const UiBatch& batch : b.Build().ui)
        for (const UiVertex& v : batch.triangles)
            if (v.color.g == 0.5f && (drawn.empty() || drawn.back() != v.color.r)) drawn.push_back(v.color.r);
    // Plain has order 0 and comes first, then Mid with 1, then Raised with 2. InRaised has order
    // 1, which is below that of its parent, so it is drawn along with Raised and not beside Mid.
    // Top has 3 and leaves its parent to come last.
    EXPECT_EQ(drawn, (std::vector<float>{0.5f, 0.4f, 0.1f, 0.2f, 0.3f}));

    // The frame was filled by the Build in the loop above. Its middle lies inside all five
    // buttons.
    const Vec2 middle(b.frame.screenWidth * 0.5f, b.frame.screenHeight * 0.5f);
    EXPECT_EQ(Button::FindAt(b.scene.runner.GetEngine(), middle), top.GetComponent<Button>());
    // A button that is not interactable lets the press through to the next one below it in drawing
    // order, InRaised, and not to its parent Raised.
    top.GetComponent<Button>()->interactable = false;
    EXPECT_EQ(Button::FindAt(b.scene.runner.GetEngine(), middle)->Object().Name(), "InRaised");
}
