// The floating-point text conversions of their own (used where the standard library has none) must
// give what std::to_chars and std::from_chars give, so replays and options read the same everywhere.
#include "engine/core/CharConv.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Random.hpp"

namespace engine {
namespace {

// The reference text. Without a format argument std::to_chars writes the shortest text that reads
// back to the same value.
template <class T> std::string Standard(T value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : "error";
}

template <class T> std::string Own(T value) {
    char buf[64];
    auto [end, ec] = charconv::ShortestToChars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : "error";
}

// Builds fixed edge values followed by random bit patterns. The sign is put on T(0) because an
// integer -0 is plain zero. In the double list 1.0f / 60.0f keeps the float's value, which takes
// more digits to write than the double nearest to 1/60.
template <class T> std::vector<T> Samples() {
    using Bits = std::conditional_t<std::is_same_v<T, float>, uint32_t, uint64_t>;
    constexpr T kInf = std::numeric_limits<T>::infinity();
    std::vector<T> v = {0,
                        -T(0),
                        1,
                        -1,
                        2.5,
                        0.1,
                        1.0f / 60.0f,
                        1e20,
                        1e-7,
                        1.23456789e8,
                        1e6,
                        1e7,
                        1234.5,
                        -0.001,
                        540,
                        16.666666f,
                        kInf,
                        -kInf,
                        std::numeric_limits<T>::max(),
                        std::numeric_limits<T>::min(),
                        std::numeric_limits<T>::denorm_min(),
                        std::numeric_limits<T>::lowest()};
    // Every exponent, at random significands.
    Random random(7);
    for (int i = 0; i < 5000; ++i) {
        Bits bits = random.NextUInt32();
        // A double takes two draws, the first becoming its high half with the sign and exponent.
        if constexpr (sizeof(Bits) == 8) bits = (bits << 32) | random.NextUInt32();
        T x = std::bit_cast<T>(bits);
        // NaN compares unequal even to itself, so the equality check after reading back would fail
        // on it.
        if (!std::isnan(x)) v.push_back(x);
    }
    return v;
}

// Writes each sample with both writers, then reads the one text with both readers and compares
// error, end position and value. A failed ASSERT returns from this helper only, so the caller
// still goes on to the next type.
template <class T> void ExpectSameAsStandard() {
    for (T x : Samples<T>()) {
        const std::string own = Own(x);
        ASSERT_EQ(own, Standard(x)) << "bits of " << own;
        T standardBack = 0, ownBack = 0;
        auto s = std::from_chars(own.data(), own.data() + own.size(), standardBack);
        auto o = charconv::GeneralFromChars(own.data(), own.data() + own.size(), ownBack);
        ASSERT_EQ(o.ec, s.ec) << own;
        ASSERT_EQ(o.ptr, s.ptr) << own;
        ASSERT_EQ(ownBack, standardBack) << own;
        // The equality above holds between 0.0 and -0.0, so a lost minus sign shows only here.
        ASSERT_EQ(std::signbit(ownBack), std::signbit(standardBack)) << own;
    }
}

TEST(CharConvTest, ShortestTextIsTheStandardOneAndReadsBack) {
    ExpectSameAsStandard<float>();
    ExpectSameAsStandard<double>();
}

TEST(CharConvTest, ReadingStopsWhereTheStandardDoes) {
    // Cut-off numbers, trailing text, special names and values out of range. The standard reader
    // skips no blanks and takes no leading plus, so " 1" and "+1" are errors; "1e+" reads as 1 and
    // stops before the e, and "0x10" reads as 0 and stops at the x.
    const char* cases[] = {"",
                           "-",
                           ".",
                           "1.",
                           ".5",
                           "-.5",
                           "+1",
                           " 1",
                           "1e",
                           "1e+",
                           "1e5x",
                           "2.5,3",
                           "1E-3",
                           "0x10",
                           "inf",
                           "-Infinity",
                           "nan",
                           "NaN(1)",
                           "nan(",
                           "infin",
                           "1e400",
                           "-1e400",
                           "1e-400",
                           "00012.50",
                           "1..2",
                           "e5",
                           "12abc",
                           "1e+05",
                           "999999999999999999999999"};
    for (const char* text : cases) {
        const std::string s = text;
        // Each text is read as both types, since the range and the rounding differ between them.
        for (int kind = 0; kind < 2; ++kind) {
            // All four start at the same number, so the pair not read in this round still compares
            // equal and both pairs can be checked without asking for the kind.
            double sd = 42, od = 42;
            float sf = 42, of = 42;
            std::from_chars_result a, b;
            if (kind == 0) {
                a = std::from_chars(s.data(), s.data() + s.size(), sd);
                b = charconv::GeneralFromChars(s.data(), s.data() + s.size(), od);
            } else {
                a = std::from_chars(s.data(), s.data() + s.size(), sf);
                b = charconv::GeneralFromChars(s.data(), s.data() + s.size(), of);
            }
            SCOPED_TRACE("'" + s + "' as " + (kind == 0 ? "double" : "float"));
            EXPECT_EQ(b.ec, a.ec);
            // Offsets tell in a failure message how many characters each reader consumed; 0 means
            // it matched nothing.
            EXPECT_EQ(b.ptr - s.data(), a.ptr - s.data());
            // Values are compared only after a successful read, and not for NaN, which equals
            // nothing.
            if (a.ec == std::errc() && !std::isnan(sd) && !std::isnan(sf)) {
                EXPECT_EQ(od, sd);
                EXPECT_EQ(of, sf);
            }
        }
    }
}

TEST(CharConvTest, ShortTargetsAreRefused) {
    char buf[3];
    EXPECT_EQ(charconv::ShortestToChars(buf, buf + sizeof buf, 1234.5).ec, std::errc::value_too_large);
    // "2.5" fills the three bytes exactly, so no room may be demanded for a terminating zero,
    // while "1234.5" above needs six.
    EXPECT_EQ(charconv::ShortestToChars(buf, buf + sizeof buf, 2.5f).ec, std::errc());
}

} // namespace
} // namespace engine
