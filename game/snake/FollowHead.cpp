/*
 * Keeps the camera rig above the assigned head while leaving its height alone, and publishes the
 * rig through links::CameraRig.
 */
#include "game/snake/FollowHead.hpp"

#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "game/shared/Links.hpp"

namespace game {

const engine::AutoRegistration FollowHead::registration{
    [](engine::ComponentRegistry& r) { r.Register<FollowHead>("FollowHead"); }};

void FollowHead::OnCreate() {
    links::CameraRig = this;
}

void FollowHead::Update() {
    // Without a head the rig stays where it last was.
    if (!head) return;
    engine::Transform& t = GetTransform();
    engine::Vec3 h = head->Position();
    t.SetPosition(engine::Vec3(h.x, t.Position().y, h.z));
}

} // namespace game
