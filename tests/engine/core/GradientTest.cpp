/*
 * Checks that a gradient evaluates colour and alpha as two independent key tracks, ordered by
 * time, blended linearly and held at the end keys, and what it returns when a track is empty.
 * ExpectColor does the comparing for both tests.
 */
#include "engine/core/Gradient.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

void ExpectColor(const Color& actual, const Color& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-6f);
    EXPECT_NEAR(actual.g, expected.g, 1e-6f);
    EXPECT_NEAR(actual.b, expected.b, 1e-6f);
    EXPECT_NEAR(actual.a, expected.a, 1e-6f);
}

TEST(Gradient, BlendsColourAndAlphaKeysSeparatelyAndClampsOutside) {
    // Keys out of order, and colour keys whose own alpha must not leak into the result.
    const Gradient gradient({{1, {0, 0, 1, 0.3f}}, {0, {1, 0, 0, 0.3f}}, {0.5f, {0, 1, 0, 0.3f}}},
                            {{0.8f, 1}, {0.2f, 0}});
    // At 0.25 the colour is halfway from red at 0 to green at 0.5, while alpha is 0.05 into the
    // 0.6-long span from 0.2 to 0.8.
    const std::pair<float, Color> cases[] = {
        {-1, {1, 0, 0, 0}},      {0.2f, {0.6f, 0.4f, 0, 0}}, {0.25f, {0.5f, 0.5f, 0, 0.05f / 0.6f}},
        {0.5f, {0, 1, 0, 0.5f}}, {0.9f, {0, 0.2f, 0.8f, 1}}, {2, {0, 0, 1, 1}},
    };
    for (const auto& [t, color] : cases) {
        SCOPED_TRACE(t);
        ExpectColor(gradient.Evaluate(t), color);
    }
}

TEST(Gradient, MissingKeysMeanOpaqueWhiteAndOneKeyIsConstant) {
    ExpectColor(Gradient().Evaluate(0.4f), Color::White());
    const Gradient onlyAlpha({}, {{0, 0}, {1, 1}});
    ExpectColor(onlyAlpha.Evaluate(0.25f), {1, 1, 1, 0.25f});
    const Gradient onlyColor({{0.5f, {0.2f, 0.4f, 0.6f, 0}}}, {});
    for (const float t : {0.0f, 0.5f, 1.0f}) ExpectColor(onlyColor.Evaluate(t), {0.2f, 0.4f, 0.6f, 1});
}

} // namespace
} // namespace engine
