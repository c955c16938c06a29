#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "tests/TestContext.hpp"

using namespace engine;

namespace {

// What the list must hold: the enabled components on active objects, in creation order.
template <class T> std::vector<T*> Expected(Engine& e) {
    std::vector<T*> out;
    for (T* r : e.FindObjectsOfType<T>())
        if (r->Enabled()) out.push_back(r);
    return out;
}

// Every way in and out of the list, in a long mixed run: enabling, activation of the object or an
// ancestor, reparenting under an inactive parent, components added to inactive objects and enabled
// later (they go back to their place, not the end), destruction of components and objects, and
// the unload of the scene.
template <class T> void FollowEveryWayInAndOut() {
    testing_support::TestContext runner;
    Engine& e = runner.GetEngine();
    // Refs: what is destroyed is freed at the frame's end, and a pick of it then does nothing.
    std::vector<engine::Ref<SceneObject>> objects;
    std::vector<engine::Ref<T>> renderers;
    uint32_t state = 12345;
    auto next = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    for (int step = 0; step < 600; ++step) {
        uint32_t what = objects.size() < 4 ? 0 : next(8);
        if (what == 0) {
            SceneObject* parentObject =
                objects.empty() || next(2) ? nullptr : objects[next(objects.size())].Get();
            Transform* parent = parentObject ? &parentObject->GetTransform() : nullptr;
            SceneObject& o = e.ActiveScene().CreateObject("o", parent);
            if (next(3) == 0) o.SetActive(false);
            renderers.push_back(o.AddComponent<T>());
            objects.push_back(&o);
        } else if (what == 1 || what == 2) {
            if (T* r = renderers[next(renderers.size())]) r->SetEnabled(!r->Enabled());
        } else if (what == 3 || what == 4) {
            if (SceneObject* o = objects[next(objects.size())]) o->SetActive(!o->ActiveSelf());
        } else if (what == 5) {
            SceneObject* o = objects[next(objects.size())];
            SceneObject* p = objects[next(objects.size())];
            const bool under = next(2);
            if (o && (p || !under)) o->GetTransform().SetParent(under ? &p->GetTransform() : nullptr, true);
        } else if (what == 6) {
            if (T* r = renderers[next(renderers.size())]) e.Destroy(*r);
        } else {
            if (SceneObject* o = objects[next(objects.size())]) e.Destroy(*o);
        }
        if (next(4) == 0) runner.Step();
        ASSERT_EQ(e.Lists().Of<T>().Items(), Expected<T>(e)) << "after step " << step;
    }
    e.GetScenes().LoadSceneFromDocument("Empty", {{"objects", nlohmann::json::array()}}, "Empty.json");
    EXPECT_TRUE(e.Lists().Of<T>().Items().empty());
}

} // namespace

// A renderer joins its list in its own OnEnable; a button is kept there by the engine, as its type is
// registered Listed.
TEST(ComponentList, FollowsEveryWayInAndOutInCreationOrder) {
    FollowEveryWayInAndOut<MeshRenderer>();
    FollowEveryWayInAndOut<Button>();
}
