/*
 * Stops a moving pointer on request and hands back the multiplier held in a field that the code
 * itself only reads.
 */
#include "game/progress/PointerChoose.hpp"

#include "engine/anim/Animation.hpp"
#include "engine/core/Format.hpp"
#include "engine/core/SceneObject.hpp"
#include "game/shared/Links.hpp"

namespace game {

const engine::AutoRegistration PointerChoose::registration{
    [](engine::ComponentRegistry& r) { r.Register<PointerChoose>("PointerChoose"); }};

void PointerChoose::Fields(engine::FieldVisitor& v) {
    v.Visit("tempMultiplierValue", tempMultiplierValue);
    v.Visit("multiplierAnim", multiplierAnim);
}

void PointerChoose::OnCreate() {
    links::Pointer = this;
}

int PointerChoose::GetMultiplierValue() {
    if (auto* own = GetComponent<engine::Animation>()) own->Stop();
    // A value of 3 plays "MultiplierX3", so multiplierAnim needs a clip of that form for each
    // value that can occur.
    if (multiplierAnim) multiplierAnim->Play("MultiplierX" + engine::FormatInt(tempMultiplierValue));
    return tempMultiplierValue;
}

} // namespace game
