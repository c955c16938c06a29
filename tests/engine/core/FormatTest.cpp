/*
 * Pins down how numbers become text and integers where that easily goes wrong: at halves, at the
 * limits of int, at infinities and at NaN. Two rounding rules are kept apart: RoundToInt takes a
 * half to the even neighbour, while FormatF0 and FormatZero take it away from zero, so 2.5 gives 2
 * in one and "3" in the others. The tests are independent and share just the constants and a table
 * of texts.
 */
#include "engine/core/Format.hpp"
#include "engine/core/Math.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMaxFloat = std::numeric_limits<float>::max();
constexpr int kMaxInt = std::numeric_limits<int>::max();
constexpr int kMinInt = std::numeric_limits<int>::min();

TEST(FormatTest, IntegersArePlainDecimalDigits) {
    EXPECT_EQ(FormatInt(-12), "-12");
    EXPECT_EQ(FormatInt(0), "0");
    EXPECT_EQ(FormatInt(1234567), "1234567");
    EXPECT_EQ(FormatInt(kMaxInt), "2147483647");
    // The magnitude 2147483648 does not fit an int, so a formatter that negated the value before
    // taking its digits would overflow here.
    EXPECT_EQ(FormatInt(kMinInt), "-2147483648");
}

TEST(FormatTest, RoundToIntTakesHalvesToEvenAndSaturates) {
    struct Case {
        double value;
        int expected;
    };
    // Entries with an f suffix are rounded to float first and widened exactly to double, so they
    // test what a float caller passes; those without are true doubles. NaN has no nearest integer
    // and is fixed at 0.
    const std::vector<Case> cases = {
        {2.5f, 2},
        {3.5f, 4},
        {12.6f, 13},
        {-2.5f, -2},
        {-3.5f, -4},
        {0.5f, 0},
        {1.5f, 2},
        {-0.5f, 0},
        {-1.5f, -2},
        {2.4f, 2},
        {-2.6f, -3},
        {0.49999997f, 0},      // the float just below a half: adding 0.5 and flooring would give 1
        {8388607.5f, 8388608}, // the largest float with a half
        {8388609.0f, 8388609},
        {2147483520.0f, 2147483520}, // the largest float below 2^31
        {2147483648.0f, kMaxInt},
        {-2147483648.0f, kMinInt},
        {-2147483904.0f, kMinInt},
        {1e20f, kMaxInt},
        {-1e20f, kMinInt},
        {kInf, kMaxInt},
        {-kInf, kMinInt},
        {kNaN, 0},
        {-0.0f, 0},
        {1e-45f, 0},
        // Doubles: just inside a half either way, and a half near the top.
        {0.49999999999999994, 0},
        {-0.49999999999999994, 0},
        {-2.5000000000000004, -3},
        {2147483646.5, 2147483646},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.value), c.expected) << "value " << c.value;
}

TEST(FormatTest, TruncateToIntDropsTheFractionAndSaturates) {
    struct Case {
        double value;
        int expected;
    };
    // The fraction goes towards zero: -2.5 gives -2, where flooring would give -3. A value a hair
    // below a whole number is not helped up, so 17.999999999999996 gives 17.
    const std::vector<Case> cases = {
        {50.7f, 50},
        {99.99f, 99},
        {-2.5f, -2},
        {-0.9f, 0},
        {2147483520.0f, 2147483520},
        {1e20f, kMaxInt},
        {-1e20f, kMinInt},
        {kInf, kMaxInt},
        {-kInf, kMinInt},
        {kNaN, 0},
        {17.999999999999996, 17},
        {2147483646.9, 2147483646},
    };
    for (const Case& c : cases) EXPECT_EQ(TruncateToInt(c.value), c.expected) << "value " << c.value;
}

TEST(FormatTest, SaturatingSumsAndProductsHoldAtTheLimits) {
    EXPECT_EQ(engine::SaturatingAdd(kMaxInt - 5, 100), kMaxInt);
    EXPECT_EQ(engine::SaturatingAdd(kMinInt + 5, -100), kMinInt);
    EXPECT_EQ(engine::SaturatingAdd(-30, 100), 70);
    // 1073741823 * 5 is 5368709115, well past the largest int.
    EXPECT_EQ(engine::SaturatingMultiply(kMaxInt / 2, 5), kMaxInt);
    // Negating the smallest int gives 2147483648, one more than an int holds, so even a factor of
    // -1 must saturate.
    EXPECT_EQ(engine::SaturatingMultiply(kMinInt, -1), kMaxInt);
    EXPECT_EQ(engine::SaturatingMultiply(-70, 4), -280);
}

struct TextCase {
    float value;
    const char* expected;
};

const std::vector<TextCase>& NoDecimalCases() {
    // A result of zero has no minus sign: -0.4 gives "0", while -0.5 already rounds to "-1".
    static const std::vector<TextCase> cases = {
        {4.5f, "5"},
        {0.5f, "1"},
        {-4.5f, "-5"},
        {-0.4f, "0"},
        {100.5f, "101"},
        {2.5f, "3"},
        {-2.5f, "-3"},
        {12.4f, "12"},
        {-12.6f, "-13"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {-0.5f, "-1"},
        {0.49999997f, "0"},
        {-0.49999997f, "0"},
        {2.4999999f, "3"},  // this literal is the float 2.5 itself
        {0.1f * 3.0f, "0"}, // 0.3000000119...
        {1e-45f, "0"},
        {8388607.5f, "8388608"},
        {-8388607.5f, "-8388608"},
        {123456789.0f, "123456792"}, // the nearest float, printed as it is
        {2147483648.0f, "2147483648"},
        {1e10f, "10000000000"},
        {kMaxFloat, "340282346638528859811704183484516925440"},
        {-kMaxFloat, "-340282346638528859811704183484516925440"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    return cases;
}

TEST(FormatTest, NoDecimalPatternsTakeHalvesAwayFromZeroAndPrintEveryDigit) {
    for (const TextCase& c : NoDecimalCases()) {
        // Both patterns are held to the same text, so a change to one that leaves the other behind
        // fails here.
        EXPECT_EQ(FormatF0(c.value), c.expected) << "F0 of " << c.value;
        EXPECT_EQ(FormatZero(c.value), c.expected) << "0 of " << c.value;
    }
}

} // namespace
} // namespace engine
