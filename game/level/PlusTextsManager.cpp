/*
 * Reuses its child objects in turn as floating texts, playing one child's animation per call and
 * moving it to the pickup's screen point. OnCreate publishes the instance through
 * links::PlusTexts, which is how pickups reach it.
 */
#include "game/level/PlusTextsManager.hpp"

#include "engine/anim/Animation.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/render/Camera.hpp"
#include "game/shared/Links.hpp"

namespace game {

const engine::AutoRegistration PlusTextsManager::registration{
    [](engine::ComponentRegistry& r) { r.Register<PlusTextsManager>("PlusTextsManager"); }};

void PlusTextsManager::OnCreate() {
    links::PlusTexts = this;
}

void PlusTextsManager::Start() {
    mainCam = engine::Camera::Main(GetEngine());
}

void PlusTextsManager::ActivatePlusText(engine::Vec3 posToSpawn) {
    engine::Transform& self = GetTransform();
    engine::Transform* child = self.Child(static_cast<size_t>(tempTextIndex));
    if (child) {
        if (auto* anim = child->Object().GetComponent<engine::Animation>()) anim->Play();
        if (mainCam) child->SetPosition(mainCam->WorldToScreenPoint(posToSpawn));
    }
    // With three children the index runs 0, 1, 2, 0; with none it falls straight back to 0.
    ++tempTextIndex;
    if (tempTextIndex >= static_cast<int>(self.ChildCount())) tempTextIndex = 0;
}

} // namespace game
