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

namespace {

// The world is framed for the screen's safe area, as on a screen of its size; what lies beyond it (under
// a notch or a home indicator) is drawn as the same view reaching further, so the screens' UI, laid out
// in the safe area, meets the world where it would on a phone without insets.
bool HasInsets(const Screen& s) {
    return s.safe != Screen::Insets{};
}

float SafeAspect(const Screen& s) {
    const float h = s.SafeHeight();
    return h > 0 ? s.SafeWidth() / h : 1.0f;
}

} // namespace

float Camera::Aspect() const {
    return SafeAspect(Screen::Of(GetEngine()));
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // The inverse of the camera's placement: move to its position first, then undo the rotation,
    // where the conjugate serves as inverse only for a unit quaternion.
    return glm::mat4_cast(glm::conjugate(t.Rotation())) * glm::translate(Mat4(1.0f), -t.Position());
}

Mat4 Camera::ProjectionMatrix() const {
    const Mat4 safe = glm::perspectiveLH_NO(glm::radians(fieldOfView), Aspect(), nearClipPlane, farClipPlane);
    const Screen s = Screen::Of(GetEngine());
    if (!HasInsets(s) || s.width <= 0 || s.height <= 0) return safe;
    // The safe area's clip space placed inside the whole screen's.
    Mat4 fit(1.0f);
    fit[0][0] = s.SafeWidth() / s.width;
    fit[1][1] = s.SafeHeight() / s.height;
    fit[3][0] = (2 * s.safe.left + s.SafeWidth()) / s.width - 1;
    fit[3][1] = (2 * s.safe.bottom + s.SafeHeight()) / s.height - 1;
    return fit * safe;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Screen screen = Screen::Of(GetEngine());
    Vec3 c = Vec3(ViewMatrix() * Vec4(world, 1.0f));
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // A point in the camera's own plane has no projection; keep it finite, far off to its side.
    float z = std::fabs(c.z) < 1e-6f ? std::copysign(1e-6f, c.z) : c.z;
    float ndcX = c.x / (z * tanHalf * SafeAspect(screen));
    float ndcY = c.y / (z * tanHalf);
    return {screen.safe.left + (ndcX + 1.0f) * 0.5f * screen.SafeWidth(),
            screen.safe.bottom + (ndcY + 1.0f) * 0.5f * screen.SafeHeight(), c.z};
}

Ray Camera::ScreenPointToRay(Vec2 point) const {
    Screen screen = Screen::Of(GetEngine());
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    float ndcX = (point.x - screen.safe.left) / screen.SafeWidth() * 2.0f - 1.0f;
    float ndcY = (point.y - screen.safe.bottom) / screen.SafeHeight() * 2.0f - 1.0f;
    Vec3 local(ndcX * tanHalf * SafeAspect(screen), ndcY * tanHalf, 1.0f);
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
