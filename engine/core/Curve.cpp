#include "engine/core/Curve.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

Curve::Curve(std::vector<Keyframe> keys, CurveWrap before, CurveWrap after)
    : keys_(std::move(keys)), before_(before), after_(after) {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void Curve::AddKey(const Keyframe& key) {
    // upper_bound places the new key behind those with an equal time, matching the constructor's
    // stable sort, so the key added last is the one that begins the next segment.
    const auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
    keys_.insert(at, key);
}

void Curve::SetWrap(CurveWrap before, CurveWrap after) {
    before_ = before;
    after_ = after;
}

double Curve::Evaluate(double t) const {
    if (keys_.empty()) return 0.0;
    if (keys_.size() == 1) return keys_.front().value;

    const Keyframe& first = keys_.front();
    const Keyframe& last = keys_.back();
    // An infinite end tangent has no line to extend along; such an end clamps.
    if (t < first.time) {
        const bool extend = before_ == CurveWrap::Linear && std::isfinite(first.inTangent);
        return extend ? first.value + double(first.inTangent) * (t - first.time) : first.value;
    }
    if (t >= last.time) {
        const bool extend = after_ == CurveWrap::Linear && std::isfinite(last.outTangent);
        return extend ? last.value + double(last.outTangent) * (t - last.time) : last.value;
    }

    // first.time <= t < last.time, so the segment has k0.time <= t < k1.time and a positive length.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                       [](double time, const Keyframe& k) { return time < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;

    // The Hermite basis multiplied through by the segment's length cubed: with u = t - t0 and the
    // rise D = v1 - v0, v = v0 + (u D L^2 + u (L - u)^2 (m0 - D) - u^2 (L - u) (m1 - D)) / L^3, where
    // m0, m1 are the end tangents scaled by L. Whole keys at a whole t make the numerator a whole
    // number, exact in double, so one division gives the exact value; on a straight segment
    // (m0 = m1 = D) the bends are 0 and it is v0 + u D / L.
    const double len = double(k1.time) - k0.time;
    const double u = t - k0.time;
    const double rest = len - u;
    const double rise = double(k1.value) - k0.value;
    const double bend0 = len * k0.outTangent - rise;
    const double bend1 = len * k1.inTangent - rise;
    const double numerator = u * rise * len * len + u * rest * rest * bend0 - u * u * rest * bend1;
    return k0.value + numerator / (len * len * len);
}

} // namespace engine
