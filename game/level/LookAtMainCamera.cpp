#include "game/level/LookAtMainCamera.hpp"

#include "engine/core/Engine.hpp"
#include "engine/render/Camera.hpp"

namespace game {

const engine::AutoRegistration LookAtMainCamera::registration{
    [](engine::ComponentRegistry& r) { r.Register<LookAtMainCamera>("LookAtMainCamera"); }};

void LookAtMainCamera::Start() {
    if (auto* cam = engine::Camera::Main(GetEngine())) mainCam = &cam->GetTransform();
}

void LookAtMainCamera::LateUpdate() {
    if (!mainCam) return;
    engine::Transform& t = GetTransform();
    t.LookAt(mainCam->Position(), engine::Vec3(0, 1, 0));
    // Facing away from the camera is what makes a text label read the right way round.
    t.SetRotation(t.Rotation() * glm::angleAxis(glm::radians(180.0f), engine::Vec3(0, 1, 0)));
}

} // namespace game
