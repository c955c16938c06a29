#include "engine/render/Camera.hpp"

#include <cmath>

#include "engine/core/Engine.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Screen.hpp"

namespace engine {

const AutoRegistration Camera::registration{[](ComponentRegistry& r) { r.Register<Camera>("Camera"); }};

void Camera::Fields(FieldVisitor& v) {
    v.Visit("fieldOfView", fieldOfView);
    v.Visit("nearClipPlane", nearClipPlane);
    v.Visit("farClipPlane", farClipPlane);
    v.Visit("backgroundColor", backgroundColor);
}

void Camera::OnEnable() {
    JoinList(*this);
}

void Camera::OnDisable() {
    LeaveList(*this);
}

float Camera::Aspect() const {
    return Screen::Of(GetEngine()).Aspect();
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    return glm::mat4_cast(glm::conjugate(t.Rotation())) * glm::translate(Mat4(1.0f), -t.Position());
}

Mat4 Camera::ProjectionMatrix() const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), Aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Screen screen = Screen::Of(GetEngine());
    Vec3 c = Vec3(ViewMatrix() * Vec4(world, 1.0f));
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // A point in the camera's own plane has no projection; keep it finite, far off to its side.
    float z = std::fabs(c.z) < 1e-6f ? std::copysign(1e-6f, c.z) : c.z;
    float ndcX = c.x / (z * tanHalf * screen.Aspect());
    float ndcY = c.y / (z * tanHalf);
    return {(ndcX + 1.0f) * 0.5f * screen.width, (ndcY + 1.0f) * 0.5f * screen.height, c.z};
}

Ray Camera::ScreenPointToRay(Vec2 point) const {
    Screen screen = Screen::Of(GetEngine());
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    float ndcX = point.x / screen.width * 2.0f - 1.0f;
    float ndcY = point.y / screen.height * 2.0f - 1.0f;
    Vec3 local(ndcX * tanHalf * screen.Aspect(), ndcY * tanHalf, 1.0f);
    const Transform& t = GetTransform();
    Ray ray;
    ray.origin = t.Position() + t.Rotation() * (local * nearClipPlane);
    ray.direction = glm::normalize(t.Rotation() * local);
    return ray;
}

Camera* Camera::Main(Engine& engine) {
    for (Camera* c : engine.Lists().Of<Camera>().Items())
        if (c->Object().CompareTag("MainCamera")) return c;
    return nullptr;
}

} // namespace engine
