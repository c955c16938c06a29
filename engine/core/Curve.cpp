/*
 * Evaluates keyframes kept sorted by time, an order the constructor and AddKey both maintain
 * because Evaluate finds its segment by binary search. Times outside the keys are answered from
 * the end keys, and times between two keys blend their values and tangents with the cubic Hermite
 * weights.
 */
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

float Curve::Evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    if (keys_.size() == 1) return keys_.front().value;

    const Keyframe& first = keys_.front();
    const Keyframe& last = keys_.back();
    // An infinite end tangent has no line to extend along; such an end clamps.
    if (t < first.time) {
        const bool extend = before_ == CurveWrap::Linear && std::isfinite(first.inTangent);
        return extend ? first.value + first.inTangent * (t - first.time) : first.value;
    }
    if (t >= last.time) {
        const bool extend = after_ == CurveWrap::Linear && std::isfinite(last.outTangent);
        return extend ? last.value + last.outTangent * (t - last.time) : last.value;
    }

    // first.time <= t < last.time, so the segment has k0.time <= t < k1.time and a positive length.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                       [](float time, const Keyframe& k) { return time < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;

    const float dt = k1.time - k0.time;
    const float s = (t - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // Tangents are slopes per unit of time, hence the dt factor below. At s = 0.5 the weights are
    // 0.5, 0.125, 0.5 and -0.125, so values 0 and 10 with flat tangents give 5.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

} // namespace engine
