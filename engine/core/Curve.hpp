#pragma once
// A number over time: keyframes joined by cubic Hermite segments, each end clamped or extended linearly.
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    // Slopes arriving at and leaving the key. An infinite one makes its segment a step that holds the
    // earlier key's value.
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

enum class CurveWrap { Clamp, Linear };

class Curve {
public:
    Curve() = default;
    // Keys are sorted by time; keys sharing a time keep their order, making a jump there.
    explicit Curve(std::vector<Keyframe> keys, CurveWrap before = CurveWrap::Clamp,
                   CurveWrap after = CurveWrap::Clamp);

    void AddKey(const Keyframe& key);
    void SetWrap(CurveWrap before, CurveWrap after);

    const std::vector<Keyframe>& Keys() const { return keys_; }
    CurveWrap Before() const { return before_; }
    CurveWrap After() const { return after_; }

    // 0 with no keys; a single key's value everywhere. Before the first key, Linear continues along the
    // first key's in tangent; after the last, along its out tangent. Worked in double so that keys of
    // whole numbers give whole numbers exactly at whole times (prices and rewards are truncated or
    // rounded from it): the value is the exact one, rounded once.
    double Evaluate(double t) const;

private:
    std::vector<Keyframe> keys_;
    CurveWrap before_ = CurveWrap::Clamp;
    CurveWrap after_ = CurveWrap::Clamp;
};

} // namespace engine
