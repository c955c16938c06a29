#include "engine/core/FieldVisitor.hpp"

#include "engine/core/Engine.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/core/Template.hpp"

namespace engine {

RefSlot RefSlot::Of(SceneObject*& p) {
    return RefSlot{RefKind::Object, &p, [](void* s) -> const void* { return *static_cast<SceneObject**>(s); },
                   [](void* s, const void* v) {
                       *static_cast<SceneObject**>(s) =
                           const_cast<SceneObject*>(static_cast<const SceneObject*>(v));
                       return true;
                   },
                   "SceneObject"};
}

RefSlot RefSlot::Of(Transform*& p) {
    return RefSlot{
        RefKind::Transform, &p, [](void* s) -> const void* { return *static_cast<Transform**>(s); },
        [](void* s, const void* v) {
            *static_cast<Transform**>(s) = const_cast<Transform*>(static_cast<const Transform*>(v));
            return true;
        },
        "Transform"};
}

RefSlot RefSlot::Of(Ref<SceneObject>& p) {
    return RefSlot{
        RefKind::Object, &p, [](void* s) -> const void* { return static_cast<Ref<SceneObject>*>(s)->Get(); },
        [](void* s, const void* v) {
            *static_cast<Ref<SceneObject>*>(s) = const_cast<SceneObject*>(static_cast<const SceneObject*>(v));
            return true;
        },
        "SceneObject"};
}

RefSlot RefSlot::Of(Ref<Transform>& p) {
    return RefSlot{
        RefKind::Transform, &p, [](void* s) -> const void* { return static_cast<Ref<Transform>*>(s)->Get(); },
        [](void* s, const void* v) {
            *static_cast<Ref<Transform>*>(s) = const_cast<Transform*>(static_cast<const Transform*>(v));
            return true;
        },
        "Transform"};
}

RefSlot RefSlot::Of(const Template*& p) {
    return RefSlot{RefKind::Template, &p,
                   [](void* s) -> const void* { return *static_cast<const Template**>(s); },
                   [](void* s, const void* v) {
                       *static_cast<const Template**>(s) = static_cast<const Template*>(v);
                       return true;
                   },
                   "Template"};
}

} // namespace engine
