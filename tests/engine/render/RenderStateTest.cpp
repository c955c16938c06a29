#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Gradient.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Screen.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/DirectionalLight.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "tests/TestContext.hpp"

using namespace engine;

namespace {

testing_support::ContextOptions TestContent(float dt = 1.0f / 60.0f) {
    testing_support::ContextOptions o;
    o.engine.contentDir = std::string(SNAKEDASH_TEST_DATA) + "/content";
    o.dt = dt;
    return o;
}

struct World {
    testing_support::TestContext runner;
    explicit World(testing_support::ContextOptions o = TestContent()) : runner(std::move(o)) {}
    Engine& E() { return runner.GetEngine(); }
    SceneObject& Make(const std::string& name) { return E().ActiveScene().CreateObject(name); }
};

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

TEST(MeshRenderer, OwnMaterialIsCopiedOnFirstWriteAndLeavesTheSharedOneAlone) {
    World w;
    MaterialRef shiny = w.E().GetResources().GetMaterial("Shiny");
    const Color authored = shiny->color;
    auto* a = w.Make("A").AddComponent<MeshRenderer>();
    auto* b = w.Make("B").AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shiny);
    b->SetSharedMaterial(shiny);

    const MaterialRef& own = a->GetMaterial();
    ASSERT_NE(own, shiny);
    EXPECT_EQ(own->name, "Shiny (Instance)");
    EXPECT_NE(own->name.find("Shiny"), std::string::npos);
    EXPECT_EQ(own->tiling, shiny->tiling); // a full copy
    own->color = Color(0, 0, 1, 1);
    EXPECT_EQ(shiny->color, authored);
    EXPECT_EQ(b->sharedMaterial, shiny);
    EXPECT_EQ(a->sharedMaterial, own); // what the renderer draws
    EXPECT_EQ(a->GetMaterial(), own);  // copied once

    // A copy of the object shares the copied material until it writes its own.
    SceneObject& clone = w.E().Instantiate(a->Object(), Vec3(0), IdentityQuat());
    auto* c = clone.GetComponent<MeshRenderer>();
    EXPECT_EQ(c->sharedMaterial, own);
    c->GetMaterial()->color = Color(1, 0, 0, 1);
    EXPECT_EQ(own->color, Color(0, 0, 1, 1));
    EXPECT_EQ(c->sharedMaterial->name, "Shiny (Instance) (Instance)");

    // Putting another shared material in place makes the next write copy that one.
    auto bad = std::make_shared<Material>();
    bad->name = "EnemyBad";
    a->SetSharedMaterial(bad);
    EXPECT_EQ(a->GetMaterial()->name, "EnemyBad (Instance)");
    EXPECT_EQ(bad->name, "EnemyBad");
    EXPECT_EQ(w.Make("D").AddComponent<MeshRenderer>()->GetMaterial()->name, "Default-Material (Instance)");
}

TEST(MeshRenderer, BoundsOfTheBuiltInMeshesFitCollidersAddedAtRunTime) {
    struct Case {
        const char* mesh;
        Vec3 size;
    };
    const Case cases[] = {{"cube", {1, 1, 1}},     {"sphere", {1, 1, 1}},  {"capsule", {1, 2, 1}},
                          {"cylinder", {1, 2, 1}}, {"plane", {10, 0, 10}}, {"Head.obj", {1, 1, 1}}};
    World w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh);
        SceneObject& o = w.Make(c.mesh);
        o.AddComponent<MeshRenderer>()->mesh = c.mesh;
        auto b = MeshRenderer::BoundsOf(o);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->size, c.size);
        EXPECT_EQ(o.AddComponent<BoxCollider>()->size, c.size);
    }
    EXPECT_FALSE(MeshRenderer::BoundsOf(w.Make("Empty")));
}

TEST(Camera, WorldToScreenPointOfKnownPoints) {
    World w;
    SceneObject& o = w.Make("Cam");
    auto* cam = o.AddComponent<Camera>();
    cam->fieldOfView = 90; // tan(45°) = 1 keeps the numbers round
    const float aspect = 1080.0f / 1920.0f;
    struct Case {
        Vec3 world;
        Vec3 screen;
    };
    const Case cases[] = {
        {{0, 0, 10}, {540, 960, 10}},              // centre of view: centre of the screen
        {{10 * aspect, 0, 10}, {1080, 960, 10}},   // right edge
        {{0, -10, 10}, {540, 0, 10}},              // bottom edge
        {{2.5f * aspect, 5, 10}, {675, 1440, 10}}, // a quarter right, a quarter up
        {{0, 0, 2}, {540, 960, 2}},                // depth is the distance along the view axis
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.world.x << "," << c.world.y << "," << c.world.z);
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
    }
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0); // behind the camera
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, -5}).z, -5, 1e-4f);

    // Moved and turned, the camera sees its target in the middle at its distance.
    o.GetTransform().SetPosition({3, 4, -8});
    o.GetTransform().LookAt({3, 0, -5});
    ExpectNear(cam->WorldToScreenPoint({3, 0, -5}), {540, 960, 5});
    Vec3 right = cam->WorldToScreenPoint(Vec3(3, 0, -5) + o.GetTransform().Right());
    EXPECT_GT(right.x, 540);
    EXPECT_NEAR(right.y, 960, 1e-2f);

    // A ray through a point's screen position passes through the point.
    for (Vec3 p : {Vec3(1, 2, 3), Vec3(-4, 0, 1), Vec3(3, 0, -5)}) {
        Vec3 s = cam->WorldToScreenPoint(p);
        Ray ray = cam->ScreenPointToRay({s.x, s.y});
        Vec3 toPoint = p - ray.origin;
        ExpectNear(glm::normalize(toPoint), ray.direction, 1e-4f);
        float ahead = glm::dot(ray.origin - o.GetTransform().Position(), o.GetTransform().Forward());
        EXPECT_NEAR(ahead, cam->nearClipPlane, 1e-4f); // starts on the near plane
    }

    // The screen's shape sets the aspect.
    Screen wide{1920, 1080};
    w.E().Provide<Screen>(&wide);
    EXPECT_NEAR(cam->Aspect(), 1920.0f / 1080.0f, 1e-6f);
}

TEST(Camera, FramesTheWorldForTheSafeAreaAndDrawsItOnToTheScreensEdges) {
    // A phone with a notch and a home indicator, and the same view on a screen the size of its safe area.
    World w;
    SceneObject& o = w.Make("Cam");
    auto* cam = o.AddComponent<Camera>();
    o.GetTransform().SetPosition({1, 6, -9});
    o.GetTransform().LookAt({0, 0, 4});
    Screen phone{1170, 2532, {.left = 10, .right = 30, .top = 141, .bottom = 102}};
    Screen safeSized{phone.SafeWidth(), phone.SafeHeight()};
    const Vec3 points[] = {{0, 0, 4}, {2, 0, 10}, {-3, 1, 0}, {0.5f, 0, 30}};
    std::vector<Vec3> onSafeSized;
    w.E().Provide<Screen>(&safeSized);
    for (Vec3 p : points) onSafeSized.push_back(cam->WorldToScreenPoint(p));
    w.E().Provide<Screen>(&phone);
    EXPECT_NEAR(cam->Aspect(), phone.SafeWidth() / phone.SafeHeight(), 1e-6f);
    const Mat4 viewProjection = cam->ProjectionMatrix() * cam->ViewMatrix();
    for (size_t i = 0; i < std::size(points); ++i) {
        SCOPED_TRACE(i);
        // Where it would be on the safe-sized screen, moved by the insets...
        const Vec3 s = cam->WorldToScreenPoint(points[i]);
        ExpectNear(s, onSafeSized[i] + Vec3(phone.safe.left, phone.safe.bottom, 0), 1e-2f);
        // ...which is where the projection the renderer draws with puts it on the whole screen...
        const Vec4 clip = viewProjection * Vec4(points[i], 1);
        EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * phone.width, s.x, 1e-2f);
        EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * phone.height, s.y, 1e-2f);
        // ...and a touch there points back at it.
        const Ray ray = cam->ScreenPointToRay({s.x, s.y});
        ExpectNear(glm::normalize(points[i] - ray.origin), ray.direction, 1e-4f);
    }
}

TEST(Camera, MainIsTheFirstActiveCameraTaggedMainCamera) {
    World w;
    EXPECT_EQ(Camera::Main(w.E()), nullptr);
    w.Make("Untagged").AddComponent<Camera>();
    SceneObject& hidden = w.Make("Hidden");
    hidden.SetTag("MainCamera");
    auto* hiddenCam = hidden.AddComponent<Camera>();
    hidden.SetActive(false);
    SceneObject& main = w.Make("Main");
    main.SetTag("MainCamera");
    auto* mainCam = main.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(w.E()), mainCam);
    hidden.SetActive(true);
    EXPECT_EQ(Camera::Main(w.E()), hiddenCam);
    hiddenCam->SetEnabled(false);
    EXPECT_EQ(Camera::Main(w.E()), mainCam);
}

TEST(ParticleSystem, BurstsAndRatesEmitTheirCountsAndParticlesLiveTheirLifetime) {
    World w(TestContent(0.125f));
    SceneObject& o = w.Make("Hit");
    o.GetTransform().SetPosition({1, 2, 3});
    auto* ps = o.AddComponent<ParticleSystem>(); // playOnAwake: plays with its (empty) burst at once
    EXPECT_TRUE(ps->IsPlaying());
    ps->Stop();
    ps->emissionRate = 0;
    ps->burstCount = 12;
    ps->startLifetime = 0.45f;
    ps->startSpeed = 2;
    ps->startColor = Color(1, 0.5f, 0, 1);
    ps->colorOverLifetime = Gradient({}, {{0, 1}, {1, 0}});
    ps->Play();
    ASSERT_EQ(ps->Particles().size(), 12u); // the burst comes out at once, from the object
    for (const Particle& p : ps->Particles()) {
        ExpectNear(p.position, {1, 2, 3});
        EXPECT_NEAR(glm::length(p.velocity), 2, 1e-4f);
    }
    w.runner.Step();
    for (const Particle& p : ps->Particles()) {
        EXPECT_NEAR(glm::distance(p.position, Vec3(1, 2, 3)), 0.25f, 1e-4f); // speed 2 for 0.125 s
        EXPECT_NEAR(ps->ColorOf(p).a, 1 - 0.125f / 0.45f, 1e-4f);
        EXPECT_FLOAT_EQ(ps->ColorOf(p).g, 0.5f);
    }
    w.runner.Run(2);
    EXPECT_EQ(ps->Particles().size(), 12u); // 0.375 s old
    EXPECT_TRUE(ps->IsPlaying());
    w.runner.Run(6); // the burst died at 0.45 s and the 1 s cycle is over: not looping, it stops
    EXPECT_TRUE(ps->Particles().empty());
    EXPECT_FALSE(ps->IsPlaying());

    ps->burstCount = 0;
    ps->emissionRate = 8;
    ps->startLifetime = 5;
    ps->Play();
    w.runner.Run(4); // 0.5 s at 8 per second
    EXPECT_EQ(ps->Particles().size(), 4u);
    w.runner.Run(4); // emission ends with the 1 s cycle
    w.runner.Run(4);
    EXPECT_EQ(ps->Particles().size(), 8u);
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsPlaying()); // its particles are still out
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    ps->Emit(3);
    EXPECT_EQ(ps->Particles().size(), 11u);
}

TEST(ParticleSystem, LoopsBurstEachCycleAndEffectsThatEndThemselvesAreDestroyed) {
    World w(TestContent(0.25f));
    SceneObject& o = w.Make("Confetti");
    auto* ps = o.AddComponent<ParticleSystem>();
    ps->Stop();
    ps->looping = true;
    ps->emissionRate = 0;
    ps->burstCount = 4;
    ps->startLifetime = 10;
    ps->Play();
    w.runner.Run(8); // two more cycles of 1 s
    EXPECT_EQ(ps->Particles().size(), 12u);
    EXPECT_TRUE(ps->IsPlaying());

    SceneObject& hit = w.Make("HitParticle");
    auto* once = hit.AddComponent<ParticleSystem>();
    once->Stop();
    once->destroyWhenDone = true;
    once->burstCount = 3;
    once->emissionRate = 0;
    once->startLifetime = 0.5f;
    once->coneAngle = 0; // straight along forward
    once->Play();
    for (const Particle& p : once->Particles()) ExpectNear(glm::normalize(p.velocity), {0, 0, 1}, 1e-5f);
    Weak<SceneObject> weakHit = hit.WeakRef();
    w.runner.Run(3);
    ASSERT_NE(weakHit.Get(), nullptr);
    EXPECT_FALSE(hit.IsDestroyed()); // the cycle of 1 s is not over
    w.runner.Run(2);
    EXPECT_EQ(weakHit.Get(), nullptr); // destroyed and freed
}

TEST(ParticleSystem, SameSeedGivesTheSameParticles) {
    auto positions = [](uint64_t seed) {
        testing_support::ContextOptions o = TestContent();
        o.engine.seed = seed;
        World w(o);
        auto* ps = w.Make("P").AddComponent<ParticleSystem>();
        ps->shapeRadius = 1;
        ps->Emit(5);
        std::vector<Vec3> out;
        for (const Particle& p : ps->Particles()) out.push_back(p.position + p.velocity);
        return out;
    };
    EXPECT_EQ(positions(7), positions(7));
    EXPECT_NE(positions(7), positions(8));
}

// Confetti: keys in pairs make flat colours, and every particle is born in one of them, tinted by
// the start colour.
TEST(ParticleSystem, APaletteGradientBearsEachParticleInOneOfItsColours) {
    World w;
    auto* ps = w.Make("P").AddComponent<ParticleSystem>();
    const Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
    ps->startColor = Color(1, 1, 1, 0.5f);
    ps->startColorGradient = Gradient({{0, red}, {0.5f, red}, {0.5f, blue}, {1, blue}}, {});
    ps->Emit(200);
    int reds = 0, blues = 0;
    for (const Particle& p : ps->Particles()) {
        reds += p.color == Color(1, 0, 0, 0.5f);
        blues += p.color == Color(0, 0, 1, 0.5f);
    }
    EXPECT_EQ(reds + blues, 200);
    EXPECT_GT(reds, 60);
    EXPECT_GT(blues, 60);
}

TEST(DirectionalLight, ShinesAlongItsObjectsForwardAxis) {
    World w;
    SceneObject& o = w.Make("Sun");
    auto* light = o.AddComponent<DirectionalLight>();
    o.GetTransform().SetEulerAngles({90, 0, 0});
    ExpectNear(light->Direction(), {0, -1, 0}, 1e-5f);
}
