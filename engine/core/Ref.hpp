#pragma once
// A reference field to an object, its transform or a component that reads as null once the target's
// memory is gone (a destroyed target is freed at the end of its frame). It reads and writes like the
// pointer it stands for; the field visitor loads, remaps and dumps it as one.
#include <cstddef>

#include "engine/core/Weak.hpp"

namespace engine {

class Transform;

// The life token of a target: its own, or for a transform its object's.
const LifeToken& LifeOf(const Transform& t);
template <class T> const LifeToken& LifeOf(const T& t) {
    return t.Life();
}

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Set(target); }
    Ref& operator=(T* target) {
        Set(target);
        return *this;
    }

    // The target while its memory lives (a destroyed one still counts until the frame's end), else nullptr.
    T* Get() const { return target_ && !token_.expired() ? target_ : nullptr; }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    // Set to a target that has since been freed (a null one never was).
    bool Gone() const { return target_ && token_.expired(); }

private:
    void Set(T* target) {
        target_ = target;
        if (target)
            token_ = LifeOf(*target);
        else
            token_.reset();
    }

    T* target_ = nullptr;
    std::weak_ptr<const char> token_;
};

} // namespace engine
