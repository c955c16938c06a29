#include "engine/core/Curve.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace engine {
namespace {

// Values worked by hand from the Hermite basis h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s,
// h01 = -2s^3 + 3s^2, h11 = s^3 - s^2, tangents scaled by the segment's length.
Curve ThreeKeys(CurveWrap before, CurveWrap after) {
    return Curve({{0, 0, -2, 1}, {2, 4, 3, -1}, {3, 1, 0, 2}}, before, after);
}

TEST(Curve, EvaluatesCubicHermiteBetweenKeys) {
    const Curve curve = ThreeKeys(CurveWrap::Clamp, CurveWrap::Clamp);
    const std::pair<float, float> cases[] = {
        {0, 0}, {0.5f, 0.625f}, {1, 1.5f}, {2, 4}, {2.5f, 2.375f}, {3, 1},
    };
    for (const auto& [t, value] : cases) EXPECT_NEAR(curve.Evaluate(t), value, 1e-6f) << "t = " << t;

    // Leaves a key along its out tangent and arrives along the next key's in tangent.
    const float h = 1e-3f;
    EXPECT_NEAR((curve.Evaluate(h) - curve.Evaluate(0)) / h, 1, 1e-2f);
    EXPECT_NEAR((curve.Evaluate(2) - curve.Evaluate(2 - h)) / h, 3, 1e-2f);
    EXPECT_NEAR((curve.Evaluate(2 + h) - curve.Evaluate(2)) / h, -1, 1e-2f);
}

// Prices and rewards are cut or rounded from curves of whole keys: a value just below a whole number
// would cost the player a coin (10 + 2 a level evaluated at level 5 used to come out 17.9999981).
TEST(Curve, WholeKeysGiveWholeNumbersExactlyAtWholeTimes) {
    struct Case {
        const char* what;
        Curve curve;
        double (*exact)(double);
        int from, to;
    };
    const Case cases[] = {
        {"a line keyed 9 apart, extended",
         Curve({{1, 10, 2, 2}, {10, 28, 2, 2}}, CurveWrap::Clamp, CurveWrap::Linear),
         [](double t) { return 10 + 2 * (t - 1); }, 1, 10000},
        {"a line keyed 14 apart", Curve({{1, 0, 3, 3}, {15, 42, 3, 3}}), [](double t) { return 3 * (t - 1); },
         1, 15},
        {"a square", Curve({{0, 0, 0, 0}, {7, 49, 14, 14}}), [](double t) { return t * t; }, 0, 7},
        {"a cube", Curve({{0, 0, 0, 0}, {3, 27, 27, 27}}), [](double t) { return t * t * t; }, 0, 3},
        {"a price far past its last key",
         Curve({{11, 2800, 600, 700}, {12, 3500, 700, 700}}, CurveWrap::Clamp, CurveWrap::Linear),
         [](double t) { return 3500 + 700 * (t - 12); }, 12, 100000},
    };
    for (const Case& c : cases)
        for (int t = c.from; t <= c.to; ++t)
            ASSERT_EQ(c.curve.Evaluate(t), c.exact(t)) << c.what << " at " << t;
}

TEST(Curve, WrapsClampOrExtendAlongTheEndTangents) {
    struct Case {
        CurveWrap before, after;
        float atMinusOne, atFive;
    };
    const Case cases[] = {
        {CurveWrap::Clamp, CurveWrap::Clamp, 0, 1},
        {CurveWrap::Linear, CurveWrap::Clamp, 2, 1}, // first key's in tangent -2
        {CurveWrap::Clamp, CurveWrap::Linear, 0, 5}, // last key's out tangent 2
        {CurveWrap::Linear, CurveWrap::Linear, 2, 5},
    };
    for (const Case& c : cases) {
        const Curve curve = ThreeKeys(c.before, c.after);
        EXPECT_FLOAT_EQ(curve.Evaluate(-1), c.atMinusOne);
        EXPECT_FLOAT_EQ(curve.Evaluate(5), c.atFive);
    }
}

TEST(Curve, OneKeyIsConstantAndNoKeysIsZero) {
    EXPECT_EQ(Curve().Evaluate(3), 0);
    const Curve one({{1, 7, 5, 5}}, CurveWrap::Linear, CurveWrap::Linear);
    for (const float t : {-10.0f, 1.0f, 10.0f}) EXPECT_EQ(one.Evaluate(t), 7);
}

TEST(Curve, SortsKeysAddedInAnyOrder) {
    Curve curve({{2, 4, 3, -1}, {0, 0, -2, 1}});
    curve.AddKey({3, 1, 0, 2});
    curve.AddKey({-1, 9, 0, 0});
    ASSERT_EQ(curve.Keys().size(), 4u);
    for (std::size_t i = 1; i < curve.Keys().size(); ++i)
        EXPECT_LT(curve.Keys()[i - 1].time, curve.Keys()[i].time);
    EXPECT_NEAR(curve.Evaluate(2.5f), 2.375f, 1e-6f);
}

TEST(Curve, InfiniteTangentHoldsTheEarlierValue) {
    const float inf = std::numeric_limits<float>::infinity();
    const Curve step({{0, 1, 0, inf}, {1, 0, inf, 0}, {2, 1, 0, 0}}, CurveWrap::Linear, CurveWrap::Linear);
    EXPECT_EQ(step.Evaluate(0.99f), 1);
    EXPECT_EQ(step.Evaluate(1), 0);
    EXPECT_EQ(step.Evaluate(1.5f), 0.5f);
}

} // namespace
} // namespace engine
