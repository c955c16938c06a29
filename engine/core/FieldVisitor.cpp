/*
 * Builds the RefSlot for object, transform and template fields. A slot holds the address of the
 * field, not a copy of its pointer, so the field must stay in place while the slot is used.
 */
#include "engine/core/FieldVisitor.hpp"

#include "engine/core/Engine.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/core/Template.hpp"

namespace engine {

RefSlot RefSlot::Of(SceneObject*& p) {
    return detail::SlotOf<SceneObject>(RefKind::Object, p, "SceneObject");
}
RefSlot RefSlot::Of(Transform*& p) {
    return detail::SlotOf<Transform>(RefKind::Transform, p, "Transform");
}
RefSlot RefSlot::Of(Ref<SceneObject>& p) {
    return detail::SlotOf<SceneObject>(RefKind::Object, p, "SceneObject");
}
RefSlot RefSlot::Of(Ref<Transform>& p) {
    return detail::SlotOf<Transform>(RefKind::Transform, p, "Transform");
}

RefSlot RefSlot::Of(const Template*& p) {
    return RefSlot{RefKind::Template, &p,
                   [](void* s) -> const void* { return *static_cast<const Template**>(s); },
                   [](void* s, const void* v) {
                       *static_cast<const Template**>(s) = static_cast<const Template*>(v);
                       // Nothing is checked here: v must already point to a Template or be null,
                       // since a void pointer carries no type.
                       return true;
                   },
                   "Template"};
}

} // namespace engine
