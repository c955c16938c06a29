/*
 * Ends the pointer's run and hands back the value it stood on, using two animations: the
 * component's own moves the pointer, the referenced one highlights the zone.
 */
#include "game/progress/PointerChoose.hpp"

#include "engine/anim/Animation.hpp"
#include "engine/core/Format.hpp"
#include "engine/core/SceneObject.hpp"

namespace game {

PointerChoose* PointerChoose::Instance = nullptr;

const engine::AutoRegistration PointerChoose::registration{
    [](engine::ComponentRegistry& r) { r.Register<PointerChoose>("PointerChoose"); }};

void PointerChoose::Fields(engine::FieldVisitor& v) {
    v.Visit("tempMultiplierValue", tempMultiplierValue);
    v.Visit("multiplierAnim", multiplierAnim);
}

void PointerChoose::OnCreate() {
    Instance = this;
}

void PointerChoose::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

int PointerChoose::GetMultiplierValue() {
    // Stopped before the value is read, so a later frame of the clip cannot move the pointer off
    // the choice; 3 plays "MultiplierX3".
    if (auto* own = GetComponent<engine::Animation>()) own->Stop();
    if (multiplierAnim) multiplierAnim->Play("MultiplierX" + engine::FormatInt(tempMultiplierValue));
    return tempMultiplierValue;
}

} // namespace game
