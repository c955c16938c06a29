/*
 * Sets up everything in the constructor, where Add puts each object into the active scene of the
 * engine that runner holds. The public pointers then let a test change a component between two
 * pictures. Drawing is left to the test, which builds and renders its own frame.
 */
#pragma once
// A small scene every render test can read pixels of: a camera 5 units before a
// red cube at the origin, a white world label above it, and a green bar at the
// bottom of the screen filled to one half.
#include <memory>

#include "engine/core/Resources.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/DirectionalLight.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/RectLayout.hpp"
#include "engine/ui/TextLabel3D.hpp"
#include "engine/ui/TextWidget.hpp"
#include "tests/TestContext.hpp"

namespace testing_support {

struct RenderScene {
    static constexpr engine::Color kCube{0.9f, 0.1f, 0.1f, 1};
    static constexpr engine::Color kBar{0.1f, 0.8f, 0.2f, 1};
    static constexpr engine::Color kSky{0.2f, 0.4f, 0.9f, 1};

    testing_support::TestContext runner;
    // These pointers own nothing: they are good only while the runner's scene keeps the
    // components.
    engine::MeshRenderer* cube = nullptr;
    engine::ImageWidget* bar = nullptr;
    engine::TextLabel3D* label = nullptr;
    engine::Camera* camera = nullptr;

    // The position is local, so a child added at {0, 0, 0} sits on its parent's origin.
    engine::SceneObject& Add(const std::string& name, engine::Vec3 at,
                             engine::SceneObject* parent = nullptr) {
        auto& o =
            runner.GetEngine().ActiveScene().CreateObject(name, parent ? &parent->GetTransform() : nullptr);
        o.GetTransform().SetLocalPosition(at);
        return o;
    }

    RenderScene() {
        using namespace engine;
        SceneObject& cam = Add("Main Camera", {0, 0, -5});
        // Camera::Main finds a camera by this tag.
        cam.SetTag("MainCamera");
        camera = cam.AddComponent<Camera>();
        camera->backgroundColor = kSky;
        // A pitch of 90 shines straight down, so 50 slants the light downwards.
        Add("Light", {0, 0, 0}).AddComponent<DirectionalLight>()->GetTransform().SetEulerAngles({50, 30, 0});

        SceneObject& box = Add("Box", {0, 0, 0});
        cube = box.AddComponent<MeshRenderer>();
        cube->mesh = "cube";
        cube->sharedMaterial = std::make_shared<Material>(Material{"Red", kCube, "", {1, 1}, {0, 0}, false});

        SceneObject& text = Add("Label", {0, 1.3f, 0});
        label = text.AddComponent<TextLabel3D>();
        label->text = "HELLO";
        label->fontSize = 0.8f;
        label->color = Color::White();

        SceneObject& canvas = Add("Canvas", {0, 0, 0});
        Canvas* c = canvas.AddComponent<Canvas>();
        SceneObject& barObject = Add("Bar", {0, 0, 0}, &canvas);
        auto* layout = barObject.AddComponent<RectLayout>();
        // Both anchors share one point, so sizeDelta alone gives the size. The 0.1 counts from the
        // bottom: row 864 from the top of a picture 960 high.
        layout->anchorMin = layout->anchorMax = Vec2(0.5f, 0.1f);
        layout->sizeDelta = Vec2(800, 80);
        bar = barObject.AddComponent<ImageWidget>();
        bar->color = kBar;
        bar->fillMethod = FillMethod::Horizontal;
        bar->SetFillAmount(0.5f);
        // Runs last, once the bar's anchors and size are set.
        c->Relayout();
    }
};

} // namespace testing_support
