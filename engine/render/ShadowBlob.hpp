#pragma once
// Marks an object that casts a soft round shadow on the ground below it (snake
// segments and pickups carry one), while its mesh renderer, if it has one, is on.
// Objects whose names contain "Head" cast one without it.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentList.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace engine {

class ShadowBlob : public Component {
public:
    static const AutoRegistration registration;
    float size = 1.0f;      // diameter as a share of the object's mesh footprint
    float strength = 0.35f; // darkness at the middle, 0..1

    void Fields(FieldVisitor& v) override {
        v.Visit("size", size);
        v.Visit("strength", strength);
    }
    // In the frame builder's list while enabled on an active object.
    void OnEnable() override { JoinList(*this); }
    void OnDisable() override { LeaveList(*this); }
};

} // namespace engine
