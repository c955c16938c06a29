#pragma once
// A reference that knows when its target's memory is gone: the target was
// destroyed (freed at the end of that frame) or its scene was unloaded. Calling
// through an expired one is the caller's no-op.
#include <memory>

namespace engine {

// Shared by an object and every Weak to it; dies with the object's memory.
using LifeToken = std::shared_ptr<const char>;

template <class T> class Weak {
public:
    Weak() = default;
    Weak(T* target, const LifeToken& token) : target_(target), token_(token) {}

    // The target while its memory lives (destroyed this frame still counts), else nullptr.
    T* Get() const { return token_.expired() ? nullptr : target_; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    bool Expired() const { return token_.expired(); }

private:
    T* target_ = nullptr;
    std::weak_ptr<const char> token_;
};

} // namespace engine
