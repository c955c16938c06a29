#pragma once
// The component types the loader can build by name, how to copy each, which
// hooks each overrides (so the frame loop walks only those), and the
// operations that may be called by name (delayed calls, buttons, clip events).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentList.hpp"
#include "engine/core/Registration.hpp"

namespace engine {

struct Operation {
    std::function<void(Component&, int)> call;
    bool takesInt = false;
};

class ComponentType {
public:
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    bool hasUpdate = false;
    bool hasLateUpdate = false;
    // Set by TypeBuilder::Listed: the engine keeps the type's ComponentList as its components are
    // enabled on active objects and leave again.
    void (*listed)(Component&, bool join) = nullptr;
    std::map<std::string, Operation, std::less<>> operations;

    const Operation* FindOperation(std::string_view op) const {
        auto it = operations.find(op);
        return it == operations.end() ? nullptr : &it->second;
    }
};

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : type_(type) {}
    TypeBuilder& Op(std::string name, void (T::*fn)()) {
        type_.operations[std::move(name)] = {[fn](Component& c, int) { (static_cast<T&>(c).*fn)(); }, false};
        return *this;
    }
    TypeBuilder& Op(std::string name, void (T::*fn)(int)) {
        type_.operations[std::move(name)] = {[fn](Component& c, int a) { (static_cast<T&>(c).*fn)(a); },
                                             true};
        return *this;
    }
    // Keeps the enabled components of this type on active objects in the engine's ComponentList<T>, for
    // those that look them up often: walking it costs what is live, not every component there is.
    TypeBuilder& Listed() {
        type_.listed = [](Component& c, bool join) {
            auto& list = ListsOf(c).template Of<T>();
            if (join)
                list.Join(static_cast<T&>(c));
            else
                list.Leave(static_cast<T&>(c));
        };
        return *this;
    }

private:
    ComponentType& type_;
};

class ComponentRegistry {
public:
    // Registers T under name; registering the same type again returns the same entry.
    template <class T> TypeBuilder<T> Register(std::string name);

    const ComponentType* Find(std::string_view name) const {
        auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : it->second;
    }
    // The entry for T, made on first use under its C++ name for types nobody registered.
    template <class T> const ComponentType& Get() {
        auto it = byType_.find(std::type_index(typeid(T)));
        if (it != byType_.end()) return *it->second;
        Register<T>(typeid(T).name());
        return *byType_.at(std::type_index(typeid(T)));
    }

private:
    std::unordered_map<std::type_index, std::unique_ptr<ComponentType>> byType_;
    std::map<std::string, ComponentType*, std::less<>> byName_;
};

// A registration every registry applies when it is made, so each component type
// registers beside its class and no list has to know them all. Define one as a
// static data member of the class: its lambda then has the class's access.
//
//     const engine::AutoRegistration Foo::registration{[](engine::ComponentRegistry& r) {
//         r.Register<Foo>("Foo").Op("Bar", &Foo::Bar);
//     }};
//
// The libraries holding them link whole (WHOLE_ARCHIVE), or the linker would
// drop an object file nothing else refers to.
using AutoRegistration = Registration<ComponentRegistry>;

template <class T> TypeBuilder<T> ComponentRegistry::Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto key = std::type_index(typeid(T));
    auto& slot = byType_[key];
    if (!slot) {
        slot = std::make_unique<ComponentType>();
        ComponentType* t = slot.get();
        slot->create = [t] {
            auto c = std::unique_ptr<Component>(new T());
            c->type_ = t;
            return c;
        };
        slot->clone = [](const Component& c) {
            return std::unique_ptr<Component>(new T(static_cast<const T&>(c)));
        };
        // A type that declares its own hook gives a member pointer of its own class.
        slot->hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        slot->hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    }
    if (!slot->name.empty() && slot->name != name) byName_.erase(slot->name);
    slot->name = name;
    byName_[name] = slot.get();
    return TypeBuilder<T>(*slot);
}

} // namespace engine
