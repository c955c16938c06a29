#pragma once
// One list of a component's authored and runtime fields serves loading from
// scene files, remapping references when a tree is copied, and dumping state.
// A component lists its fields once, in Component::Fields.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Color.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"

namespace engine {

class Component;
class SceneObject;
class Transform;
class Template;
class Curve;
class Gradient;
struct Material;

// A component type. The object, transform and template kinds are ruled out first: clang 14 checks this
// for them too when it weighs the overloads, and their types are incomplete here.
template <class T>
concept ComponentKind = !std::same_as<T, SceneObject> && !std::same_as<T, Transform> &&
                        !std::same_as<T, const Template> && std::derived_from<T, Component>;

// A set of physics layers, one bit per layer 0..31.
struct LayerMask {
    uint32_t bits = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    bool operator==(const LayerMask&) const = default;
};

enum class RefKind { Object, Transform, Component, Template };

// A pointer field of any referenced kind, seen through one interface.
struct RefSlot {
    RefKind kind;
    void* slot;
    // The pointer as a generic value: SceneObject*, Transform*, Component* or const Template*.
    const void* (*get)(void* slot);
    // Stores value (same kinds as get); false when it is not of the field's type.
    bool (*set)(void* slot, const void* value);
    const char* typeName; // the component type's C++ name, for messages

    static RefSlot Of(SceneObject*& p);
    static RefSlot Of(Transform*& p);
    static RefSlot Of(const Template*& p);
    template <class T>
    requires ComponentKind<T>
    static RefSlot Of(T*& p);
    // The same kinds held as Ref: get reads null once the target is freed.
    static RefSlot Of(Ref<SceneObject>& p);
    static RefSlot Of(Ref<Transform>& p);
    template <class T>
    requires ComponentKind<T>
    static RefSlot Of(Ref<T>& p);
};

struct RefListSlot {
    void* list;
    size_t (*size)(void* list);
    void (*resize)(void* list, size_t n);
    RefSlot (*element)(void* list, size_t i);
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Visit(const char* name, bool& v) = 0;
    virtual void Visit(const char* name, int& v) = 0;
    virtual void Visit(const char* name, float& v) = 0;
    virtual void Visit(const char* name, std::string& v) = 0;
    virtual void Visit(const char* name, Vec2& v) = 0;
    virtual void Visit(const char* name, Vec3& v) = 0;
    virtual void Visit(const char* name, Quat& v) = 0;
    virtual void Visit(const char* name, Color& v) = 0;
    virtual void Visit(const char* name, LayerMask& v) = 0;
    virtual void Visit(const char* name, std::shared_ptr<Material>& v) = 0;
    virtual void Visit(const char* name, Curve& v) = 0;
    virtual void Visit(const char* name, Gradient& v) = 0;
    virtual void Visit(const char* name, std::vector<float>& v) = 0;
    virtual void Visit(const char* name, std::vector<int>& v) = 0;
    virtual void Visit(const char* name, std::vector<std::string>& v) = 0;
    virtual void VisitRef(const char* name, const RefSlot& ref) = 0;
    virtual void VisitRefList(const char* name, const RefListSlot& list) = 0;
    // A list of shared materials; visitors that neither load nor show values may ignore it.
    virtual void Visit(const char* name, std::vector<std::shared_ptr<Material>>& v) {
        (void)name;
        (void)v;
    }
    // A record held by value, authored as a nested object; fields lists its members.
    // By default its members are visited as if they were the component's own.
    virtual void VisitRecord(const char* name, const std::function<void(FieldVisitor&)>& fields) {
        (void)name;
        fields(*this);
    }

    // Enums are stored as their integer value.
    template <class E>
    requires std::is_enum_v<E>
    void Visit(const char* name, E& e) {
        int v = static_cast<int>(e);
        Visit(name, v);
        e = static_cast<E>(v);
    }
    void Visit(const char* name, SceneObject*& p) { VisitRef(name, RefSlot::Of(p)); }
    void Visit(const char* name, Transform*& p) { VisitRef(name, RefSlot::Of(p)); }
    void Visit(const char* name, const Template*& p) { VisitRef(name, RefSlot::Of(p)); }
    template <class T>
    requires ComponentKind<T>
    void Visit(const char* name, T*& p) { VisitRef(name, RefSlot::Of(p)); }
    template <class T>
    requires(std::same_as<T, SceneObject> || std::same_as<T, Transform> ||
             ComponentKind<T>) void Visit(const char* name, std::vector<T*>& list);
    void Visit(const char* name, Ref<SceneObject>& p) { VisitRef(name, RefSlot::Of(p)); }
    void Visit(const char* name, Ref<Transform>& p) { VisitRef(name, RefSlot::Of(p)); }
    template <class T>
    requires ComponentKind<T>
    void Visit(const char* name, Ref<T>& p) { VisitRef(name, RefSlot::Of(p)); }
    template <class T>
    requires(std::same_as<T, SceneObject> || std::same_as<T, Transform> ||
             ComponentKind<T>) void Visit(const char* name, std::vector<Ref<T>>& list);
    // A struct with its own Fields(FieldVisitor&) is a record.
    template <class R>
    requires requires(R& r, FieldVisitor& v) { r.Fields(v); }
    void Visit(const char* name, R& record) {
        VisitRecord(name, [&record](FieldVisitor& v) { record.Fields(v); });
    }
};

// A visitor that ignores every field: derive from it to act on a few kinds only.
class NoOpFieldVisitor : public FieldVisitor {
public:
    using FieldVisitor::Visit;
    void Visit(const char*, bool&) override {}
    void Visit(const char*, int&) override {}
    void Visit(const char*, float&) override {}
    void Visit(const char*, std::string&) override {}
    void Visit(const char*, Vec2&) override {}
    void Visit(const char*, Vec3&) override {}
    void Visit(const char*, Quat&) override {}
    void Visit(const char*, Color&) override {}
    void Visit(const char*, LayerMask&) override {}
    void Visit(const char*, std::shared_ptr<Material>&) override {}
    void Visit(const char*, Curve&) override {}
    void Visit(const char*, Gradient&) override {}
    void Visit(const char*, std::vector<float>&) override {}
    void Visit(const char*, std::vector<int>&) override {}
    void Visit(const char*, std::vector<std::string>&) override {}
    void VisitRef(const char*, const RefSlot&) override {}
    void VisitRefList(const char*, const RefListSlot&) override {}
};

// ---- implementation of the templates ----

namespace detail {
// A field holds its target as a plain pointer or as a Ref; the slot reads and writes both alike.
template <class T> T* TargetOf(T* const& p) {
    return p;
}
template <class T> T* TargetOf(const Ref<T>& p) {
    return p.Get();
}

// Object and transform fields: any value of the kind fits.
template <class T, class Holder> RefSlot SlotOf(RefKind kind, Holder& p, const char* typeName) {
    return RefSlot{kind, &p, [](void* s) -> const void* { return TargetOf(*static_cast<Holder*>(s)); },
                   [](void* s, const void* v) {
                       *static_cast<Holder*>(s) = const_cast<T*>(static_cast<const T*>(v));
                       return true;
                   },
                   typeName};
}

// Component fields: a component of another type does not fit.
template <class T, class Holder> RefSlot ComponentSlotOf(Holder& p) {
    return RefSlot{RefKind::Component, &p,
                   [](void* s) -> const void* {
                       return static_cast<const Component*>(TargetOf(*static_cast<Holder*>(s)));
                   },
                   [](void* s, const void* v) {
                       auto* c = const_cast<Component*>(static_cast<const Component*>(v));
                       T* t = c ? dynamic_cast<T*>(c) : nullptr;
                       if (c && !t) return false;
                       *static_cast<Holder*>(s) = t;
                       return true;
                   },
                   typeid(T).name()};
}
} // namespace detail

template <class T>
requires ComponentKind<T> RefSlot RefSlot::Of(T*& p) {
    return detail::ComponentSlotOf<T>(p);
}

template <class T>
requires ComponentKind<T> RefSlot RefSlot::Of(Ref<T>& p) {
    return detail::ComponentSlotOf<T>(p);
}

template <class T>
requires(std::same_as<T, SceneObject> || std::same_as<T, Transform> ||
         ComponentKind<T>) void FieldVisitor::Visit(const char* name, std::vector<Ref<T>>& list) {
    RefListSlot slot{
        &list, [](void* l) { return static_cast<std::vector<Ref<T>>*>(l)->size(); },
        [](void* l, size_t n) { static_cast<std::vector<Ref<T>>*>(l)->resize(n); },
        [](void* l, size_t i) { return RefSlot::Of((*static_cast<std::vector<Ref<T>>*>(l))[i]); }};
    VisitRefList(name, slot);
}

template <class T>
requires(std::same_as<T, SceneObject> || std::same_as<T, Transform> ||
         ComponentKind<T>) void FieldVisitor::Visit(const char* name, std::vector<T*>& list) {
    RefListSlot slot{&list, [](void* l) { return static_cast<std::vector<T*>*>(l)->size(); },
                     [](void* l, size_t n) { static_cast<std::vector<T*>*>(l)->resize(n, nullptr); },
                     [](void* l, size_t i) { return RefSlot::Of((*static_cast<std::vector<T*>*>(l))[i]); }};
    VisitRefList(name, slot);
}

} // namespace engine
