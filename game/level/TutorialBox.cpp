#include "game/level/Tutorial.hpp"

#include "engine/anim/Animation.hpp"
#include "engine/core/Engine.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/Names.hpp"

namespace game {

const engine::AutoRegistration SetTextureSeamlessly::registration{
    [](engine::ComponentRegistry& r) { r.Register<SetTextureSeamlessly>("SetTextureSeamlessly"); }};

const engine::AutoRegistration LookAtMainCamera::registration{
    [](engine::ComponentRegistry& r) { r.Register<LookAtMainCamera>("LookAtMainCamera"); }};

const engine::AutoRegistration TutorialBoxSensor::registration{
    [](engine::ComponentRegistry& r) { r.Register<TutorialBoxSensor>("TutorialBoxSensor"); }};

const engine::AutoRegistration TutorialBox::registration{[](engine::ComponentRegistry& r) {
    r.Register<TutorialBox>("TutorialBox").Op("HideTutorialBox", &TutorialBox::HideTutorialBox);
}};

TutorialBox* TutorialBox::Instance = nullptr;

void TutorialBox::OnCreate() {
    Instance = this;
}

void TutorialBox::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void TutorialBox::Start() {
    anim = GetComponent<engine::Animation>();
}

void TutorialBox::ShowTutorialBox(TutorialType type, float hideAfterSeconds) {
    if (IsInvoking("HideTutorialBox")) CancelInvoke("HideTutorialBox");
    engine::Transform& t = GetTransform();
    engine::Transform* snake = t.Find(names::kEatSnake);
    engine::Transform* sphere = t.Find(names::kEatSphere);
    if (type == TutorialType::EatSnake || type == TutorialType::EatSphere) {
        const bool eatSnake = type == TutorialType::EatSnake;
        if (snake) snake->Object().SetActive(eatSnake);
        if (sphere) sphere->Object().SetActive(!eatSnake);
    }
    if (anim) anim->Play("TutorialBoxIn");
    Invoke("HideTutorialBox", hideAfterSeconds);
}

void TutorialBox::HideTutorialBox() {
    if (anim) anim->Play("TutorialBoxOut");
}

void TutorialBoxSensor::OnCreate() {
    if (auto* r = GetComponent<engine::MeshRenderer>()) r->SetEnabled(false);
}

void TutorialBoxSensor::OnTriggerEnter(engine::Collider& other) {
    if (!names::IsPlayerHead(other.Object())) return;
    if (TutorialBox::Instance)
        TutorialBox::Instance->ShowTutorialBox(typeOfTutorialToShow, tutorialShowDuration);
    GetEngine().Destroy(Object());
}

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

void SetTextureSeamlessly::Start() {
    auto* r = GetComponent<engine::MeshRenderer>();
    if (!r || !r->sharedMaterial) return;
    const engine::MaterialRef& m = r->GetMaterial();
    m->tiling = engine::Vec2(fixTilingAmountOnX, tilingOnY * GetTransform().LossyScale().z);
    m->offset = engine::Vec2(0, textureOffsetOnY);
}

} // namespace game
