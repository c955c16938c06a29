#include "engine/core/Format.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {

std::string FormatInt(int value) {
    return std::to_string(value);
}

int RoundToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int>::min();
    // Done by hand rather than with nearbyint, which follows whatever rounding mode is current.
    // value - trunc(value) is exact (a floor below it need not be, for a negative double).
    const double whole = std::trunc(value);
    const double part = value - whole;
    if (std::fabs(part) != 0.5) return static_cast<int>(std::round(value));
    const bool even = std::fmod(whole, 2.0) == 0.0;
    return static_cast<int>(even ? whole : whole + (part > 0 ? 1.0 : -1.0));
}

int TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    const double v = std::trunc(value);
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
