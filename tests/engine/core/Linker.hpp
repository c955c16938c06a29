/*
 * Gives tests a component that exposes its members to a FieldVisitor by name, and a function that
 * registers it together with Recorder. A loader can then create one from the type name "Linker"
 * and fill it from JSON.
 */
#pragma once
// A component with one field of each kind, for loader and copy tests.
#include "engine/core/Component.hpp"
#include "engine/core/Curve.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Gradient.hpp"
#include "engine/core/Material.hpp"
#include "tests/engine/core/Recorder.hpp"

namespace testing_support {

class Linker : public engine::Component {
public:
    engine::SceneObject* target = nullptr;
    engine::Transform* targetTransform = nullptr;
    Recorder* recorder = nullptr;
    const engine::Template* spawn = nullptr;
    std::vector<engine::SceneObject*> list;
    engine::MaterialRef material;
    int count = 0;
    float speed = 1.5f;
    bool flag = false;
    std::string text;
    engine::Vec3 offset{0, 0, 0};
    engine::Color color;
    engine::LayerMask mask;
    engine::Curve curve;
    engine::Gradient gradient;

    // The names are the keys authored files use, and a key that is not listed here is reported as
    // an unknown field of Linker.
    void Fields(engine::FieldVisitor& v) override {
        v.Visit("target", target);
        v.Visit("targetTransform", targetTransform);
        v.Visit("recorder", recorder);
        v.Visit("spawn", spawn);
        v.Visit("list", list);
        v.Visit("material", material);
        v.Visit("count", count);
        v.Visit("speed", speed);
        v.Visit("flag", flag);
        v.Visit("text", text);
        v.Visit("offset", offset);
        v.Visit("color", color);
        v.Visit("mask", mask);
        v.Visit("curve", curve);
        v.Visit("gradient", gradient);
    }
};

// Call it before reading content that names "Linker" as a component type.
inline void RegisterTestComponents(engine::Engine& e) {
    RegisterRecorder(e);
    e.Registry().Register<Linker>("Linker");
}

} // namespace testing_support
