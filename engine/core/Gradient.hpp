#pragma once
// A colour over 0 to 1: colour keys and alpha keys, each blended linearly and clamped past its ends.
#include "engine/core/Color.hpp"

#include <vector>

namespace engine {

class Gradient {
public:
    struct ColorKey {
        float time = 0.0f;
        Color color; // its alpha is not used
    };
    struct AlphaKey {
        float time = 0.0f;
        float alpha = 1.0f;
    };

    // Opaque white.
    Gradient() = default;
    // Keys are sorted by time.
    Gradient(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys);

    const std::vector<ColorKey>& ColorKeys() const { return colorKeys_; }
    const std::vector<AlphaKey>& AlphaKeys() const { return alphaKeys_; }

    // With no colour keys the colour is white; with no alpha keys the alpha is 1.
    Color Evaluate(float t) const;

private:
    std::vector<ColorKey> colorKeys_;
    std::vector<AlphaKey> alphaKeys_;
};

} // namespace engine
