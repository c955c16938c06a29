#pragma once
// The object that follows the player's head along x and z (the camera rig).
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Ref.hpp"

namespace game {

class FollowHead : public engine::Component {
public:
    static const engine::AutoRegistration registration;

    void OnCreate() override;
    void Update() override;
    // Stores the transform to follow; nullptr stops the following.
    void AssignHead(engine::Transform* headTr) { head = headTr; }
    engine::Transform* Head() const { return head; }

private:
    engine::Ref<engine::Transform> head;
};

} // namespace game
