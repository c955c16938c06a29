/*
 * Checks the random generator, from its raw 32-bit draws to its int and float ranges. Seeds are
 * fixed, so the statistical checks give the same result on each run. An int range leaves out its
 * max, while a float range may return either bound; the cases also cover reversed, empty and
 * type-wide ranges.
 */
#include "engine/core/Random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {
namespace {

TEST(RandomTest, RawDrawsMatchThePublishedPcg32Sequence) {
    // Seed 42 on stream 54: the first outputs of the algorithm's reference demonstration. Pins the
    // sequence on every platform, so replays and seeded runs agree everywhere.
    Random random(42);
    const std::vector<std::uint32_t> expected = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                                 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (std::uint32_t value : expected) EXPECT_EQ(random.NextUInt32(), value);
}

TEST(RandomTest, SameSeedGivesTheSameSequence) {
    Random a(12345), b(12345), other(12346);
    bool differs = false;
    for (int i = 0; i < 200; ++i) {
        const float fa = a.Range(-5.0f, 5.0f);
        EXPECT_EQ(fa, b.Range(-5.0f, 5.0f));
        // One difference in 200 float draws is enough. other makes the same calls as a and b, so
        // it stays level with them and a difference comes from the seed.
        differs = differs || fa != other.Range(-5.0f, 5.0f);
        const int ia = a.Range(0, 1000);
        EXPECT_EQ(ia, b.Range(0, 1000));
        other.Range(0, 1000);
        EXPECT_EQ(a.Value(), b.Value());
        other.Value();
    }
    EXPECT_TRUE(differs) << "a neighbouring seed gave the same sequence";

    // Seeding again restarts the sequence, whatever was drawn before.
    Random fresh(7);
    std::vector<std::uint32_t> first;
    for (int i = 0; i < 10; ++i) first.push_back(fresh.NextUInt32());
    fresh.Seed(7);
    for (std::uint32_t value : first) EXPECT_EQ(fresh.NextUInt32(), value);
}

TEST(RandomTest, IntRangeCoversEveryValueAndNeverReachesMax) {
    struct Case {
        int min, max;
    };
    const std::vector<Case> cases = {{0, 2}, {0, 3}, {-2, 3}, {10, 17}, {-7, -4}, {5, 6}};
    Random random(99);
    for (const Case& c : cases) {
        // max is exclusive, so there are max - min counters: {-2, 3} gives 5, and -2 lands in slot
        // 0.
        std::vector<int> hits(static_cast<size_t>(c.max - c.min), 0);
        for (int i = 0; i < 3000; ++i) {
            const int value = random.Range(c.min, c.max);
            ASSERT_GE(value, c.min);
            ASSERT_LT(value, c.max);
            ++hits[static_cast<size_t>(value - c.min)];
        }
        // Roughly even: with a fair draw every value lands near 3000 / n times.
        const int expected = 3000 / static_cast<int>(hits.size());
        // For {10, 17} the expected count is 3000 / 7 = 428 with a tolerance of 107; for {5, 6}
        // the one possible value takes all 3000 draws.
        for (size_t v = 0; v < hits.size(); ++v)
            EXPECT_NEAR(hits[v], expected, expected / 4) << "value " << c.min + static_cast<int>(v);
    }
}

TEST(RandomTest, IntRangeSpanningTheWholeTypeStaysInside) {
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    Random random(3);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        // max - min is 2^32 - 1 here, which an int cannot hold, so a width computed in int would
        // overflow. Seeing both signs shows the draws are not stuck in one half.
        const int value = random.Range(kMin, kMax);
        ASSERT_LT(value, kMax);
        negative = negative || value < 0;
        positive = positive || value > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, FloatDrawsStayInsideAndReachNearBothEnds) {
    struct Case {
        float min, max;
    };
    const std::vector<Case> cases = {
        {0.0f, 1.0f}, {-1.0f, 1.0f}, {2.5f, 3.0f}, {-100.0f, -99.0f}, {3.0f, 1.0f}};
    Random random(2024);
    for (const Case& c : cases) {
        // {3, 1} is reversed: a float range still draws between the two bounds, so they are put in
        // order here for the checks.
        const float low = std::min(c.min, c.max), high = std::max(c.min, c.max);
        // Each starts at the opposite bound, so draws can only move them outward.
        float lowest = high, highest = low;
        for (int i = 0; i < 5000; ++i) {
            const float value = random.Range(c.min, c.max);
            ASSERT_GE(value, low);
            ASSERT_LE(value, high);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        // Some draw must fall in the outer 0.2% at each end: for 2.5..3 the reach is 0.001, so one
        // below 2.501 and one above 2.999.
        const float reach = (high - low) * 0.002f;
        EXPECT_LT(lowest - low, reach) << c.min << ".." << c.max;
        EXPECT_LT(high - highest, reach) << c.min << ".." << c.max;
    }

    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 5000; ++i) {
        const float value = random.Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_LT(lowest, 0.002f);
    EXPECT_GT(highest, 0.998f);
}

TEST(RandomTest, FloatRangeOverTheWholeTypeStaysFinite) {
    constexpr float kMax = std::numeric_limits<float>::max();
    Random random(5);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        // max - (-max) is infinite in float, so a width worked out that way would give a result
        // that is not finite.
        const float value = random.Range(-kMax, kMax);
        ASSERT_TRUE(std::isfinite(value));
        negative = negative || value < 0;
        positive = positive || value > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, DegenerateRangesGiveTheirMin) {
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    Random random(11);
    EXPECT_EQ(random.Range(5, 5), 5);
    // For ints a reversed range counts as empty and gives its first argument. This differs from
    // floats, where Range(3, 1) draws values in between.
    EXPECT_EQ(random.Range(5, 2), 5);
    EXPECT_EQ(random.Range(-3, -8), -3);
    EXPECT_EQ(random.Range(kMax, kMin), kMax);
    EXPECT_EQ(random.Range(kMin, kMin), kMin);
    EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(random.Range(-0.75f, -0.75f), -0.75f);

    // An empty int range draws nothing, so the sequence goes on as if it had not been asked.
    Random a(8), b(8);
    a.Range(4, 4);
    EXPECT_EQ(a.NextUInt32(), b.NextUInt32());
}

} // namespace
} // namespace engine
