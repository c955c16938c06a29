/*
 * Evaluates a colour ramp over time from two separately keyed tracks, colour and alpha. The
 * constructor sorts both lists once, and each evaluation relies on that order to search them by
 * bisection.
 */
#include "engine/core/Gradient.hpp"

#include <algorithm>
#include <utility>

namespace engine {
namespace {

template <class Key> void SortByTime(std::vector<Key>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// The two keys around t and how far t is from the first to the second, clamped at the ends.
template <class Key> struct Span {
    const Key* from;
    const Key* to;
    float f;
};

// The list must be non-empty and sorted. The two early returns leave a.time <= t < b.time, so next
// has a neighbour on both sides and the division is never by zero, even with duplicate times. Keys
// at 0.2 and 0.6 with t = 0.3 give f = 0.25.
template <class Key> Span<Key> Find(const std::vector<Key>& keys, float t) {
    if (t <= keys.front().time) return {&keys.front(), &keys.front(), 0.0f};
    if (t >= keys.back().time) return {&keys.back(), &keys.back(), 0.0f};
    const auto next =
        std::upper_bound(keys.begin(), keys.end(), t, [](float time, const Key& k) { return time < k.time; });
    const Key& a = *(next - 1);
    const Key& b = *next;
    return {&a, &b, (t - a.time) / (b.time - a.time)};
}

} // namespace

Gradient::Gradient(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys)
    : colorKeys_(std::move(colorKeys)), alphaKeys_(std::move(alphaKeys)) {
    SortByTime(colorKeys_);
    SortByTime(alphaKeys_);
}

Color Gradient::Evaluate(float t) const {
    Color out = Color::White();
    if (!colorKeys_.empty()) {
        const auto span = Find(colorKeys_, t);
        out = Color::Lerp(span.from->color, span.to->color, span.f);
    }
    // Overwrites whatever alpha the colour blend produced.
    out.a = 1.0f;
    if (!alphaKeys_.empty()) {
        const auto span = Find(alphaKeys_, t);
        out.a = span.from->alpha + (span.to->alpha - span.from->alpha) * span.f;
    }
    return out;
}

} // namespace engine
