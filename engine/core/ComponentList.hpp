#pragma once
// Per-type lists of the components that are enabled on active objects, in creation order, kept by the
// components themselves: JoinList in OnEnable, LeaveList in OnDisable, which the engine calls on every
// way in and out (activation, SetEnabled, destruction, scene unload). A system that walks one every
// frame then costs what is live, where FindObjectsOfType pays for every component there is.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.hpp"

namespace engine {

template <class T> class ComponentList {
public:
    // Creation order is serial order; a component enabled late lands in its place, not at the end.
    void Join(T& c) {
        const uint64_t serial = c.Serial();
        if (serials_.empty() || serial > serials_.back()) {
            serials_.push_back(serial);
            items_.push_back(&c);
            return;
        }
        auto at = std::lower_bound(serials_.begin(), serials_.end(), serial);
        const auto i = at - serials_.begin();
        if (at != serials_.end() && *at == serial) {
            items_[i] = &c;
            return;
        }
        serials_.insert(at, serial);
        items_.insert(items_.begin() + i, &c);
    }
    // Leaves a gap, closed at the next read: a scene unloading shifts the list once, not once a component.
    void Leave(T& c) {
        auto at = std::lower_bound(serials_.begin(), serials_.end(), c.Serial());
        if (at == serials_.end() || *at != c.Serial()) return;
        T*& slot = items_[at - serials_.begin()];
        if (slot != &c) return;
        slot = nullptr;
        gaps_ = true;
    }
    // The members in creation order; valid until the next Join or Leave.
    const std::vector<T*>& Items() {
        if (gaps_) Close();
        return items_;
    }

private:
    void Close() {
        size_t kept = 0;
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i]) {
                items_[kept] = items_[i];
                serials_[kept++] = serials_[i];
            }
        items_.resize(kept);
        serials_.resize(kept);
        gaps_ = false;
    }

    std::vector<uint64_t> serials_;
    std::vector<T*> items_;
    bool gaps_ = false;
};

// One engine's lists, made on first use.
class ComponentLists {
public:
    template <class T> ComponentList<T>& Of() {
        auto& slot = lists_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<Holder<T>>();
        return static_cast<Holder<T>&>(*slot).list;
    }

private:
    struct Base {
        virtual ~Base() = default;
    };
    template <class T> struct Holder final : Base { ComponentList<T> list; };
    std::unordered_map<std::type_index, std::unique_ptr<Base>> lists_;
};

// The lists of the component's engine.
ComponentLists& ListsOf(const Component& c);
template <class T> void JoinList(T& c) {
    ListsOf(c).template Of<T>().Join(c);
}
template <class T> void LeaveList(T& c) {
    ListsOf(c).template Of<T>().Leave(c);
}

} // namespace engine
