#pragma once
// A perspective camera looking down its object's +z, with +x right and +y up on
// screen. Screen points are in the pixels of Screen (origin bottom left).
#include "engine/core/Color.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Math.hpp"

namespace engine {

class Engine;

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1}; // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    static const AutoRegistration registration;
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    void Fields(FieldVisitor& v) override;
    // In the frame builder's list while enabled on an active object.
    void OnEnable() override;
    void OnDisable() override;

    // Width over height of the screen's safe area (the whole screen where it has no insets): the world is
    // framed for the safe area and drawn on to the screen's edges beyond it.
    float Aspect() const;
    // World to camera space (x right, y up, z forward); the object's scale is not used.
    Mat4 ViewMatrix() const;
    // Camera space to clip space with depth -1..1 (what a GL renderer draws with).
    Mat4 ProjectionMatrix() const;

    // Screen pixels of a world point: x right, y up from the bottom left, z the distance from the
    // camera along its view axis (negative behind it).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // The ray from the near plane through a screen point.
    Ray ScreenPointToRay(Vec2 screen) const;

    // The first active camera whose object is tagged "MainCamera"; nullptr when there is none.
    static Camera* Main(Engine& engine);
};

} // namespace engine
