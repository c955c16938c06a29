#include "engine/core/Format.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {

std::string FormatInt(int value) {
    return std::to_string(value);
}

int RoundToInt(float value) {
    if (std::isnan(value)) return 0;
    // Compare in double: 2^31 is exact there and the int limits are not all exact in float.
    const double v = value;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    // Done by hand rather than with nearbyint, which follows whatever rounding mode is current.
    const double lower = std::floor(v);
    const double fraction = v - lower; // exact: a float's fraction fits a double
    double rounded = lower;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0)) rounded = lower + 1.0;
    return static_cast<int>(rounded);
}

int TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    const double v = std::trunc(static_cast<double>(value));
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

std::string FormatF0(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // std::round takes halves away from zero whatever the rounding mode; the result is a whole number,
    // so "%.0f" prints it exactly, with no decimal point for the locale to change.
    const double rounded = std::round(static_cast<double>(value));
    if (rounded == 0.0) return "0"; // also catches -0, which would print as "-0"
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%.0f", rounded);
    return std::string(text, static_cast<size_t>(length));
}

std::string FormatZero(float value) {
    return FormatF0(value);
}

} // namespace engine
