#pragma once
// Light from far away along its object's forward axis.
#include "engine/core/Color.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/ComponentList.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Transform.hpp"

namespace engine {

class DirectionalLight : public Component {
public:
    static const AutoRegistration registration;
    Color color = Color::White();
    float intensity = 1.0f;

    void Fields(FieldVisitor& v) override {
        v.Visit("color", color);
        v.Visit("intensity", intensity);
    }
    // In the frame builder's list while enabled on an active object.
    void OnEnable() override { JoinList(*this); }
    void OnDisable() override { LeaveList(*this); }
    // The way the light travels, in world space (unit length).
    Vec3 Direction() const { return GetTransform().Forward(); }
};

} // namespace engine
