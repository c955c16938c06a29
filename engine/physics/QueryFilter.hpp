#pragma once
// Which colliders a query sees, passed as one small object whose defaults see every one:
// `Raycast(origin, direction, reach, {.layerMask = mask.bits})`.
#include <cstdint>

namespace engine {

// Every layer, 0 to 31.
inline constexpr std::uint32_t kAllLayers = 0xffffffffu;

// The layers of what a subtree of a broadphase holds, and of its solids (what is not a trigger).
struct SeenLayers {
    std::uint32_t layers = kAllLayers;
    std::uint32_t solidLayers = kAllLayers;
    static SeenLayers Of(int layer, bool trigger) {
        const std::uint32_t bit = 1u << (layer & 31);
        return {bit, trigger ? 0u : bit};
    }
};

struct QueryFilter {
    std::uint32_t layerMask = kAllLayers; // bit n: layer n is seen
    bool triggers = true;                 // trigger volumes on those layers are seen too

    bool Accepts(std::uint32_t layerBit, bool trigger) const {
        return (layerMask & layerBit) != 0 && (triggers || !trigger);
    }
    // Whether anything in a subtree holding these may be seen.
    bool AcceptsAnyOf(const SeenLayers& seen) const {
        return (layerMask & (triggers ? seen.layers : seen.solidLayers)) != 0;
    }
};

} // namespace engine
