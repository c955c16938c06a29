#pragma once
// The number formats the game shows and rounds with. Each works on the value as given, without
// passing through a decimal or locale-dependent conversion.
#include <string>

namespace engine {

// Plain decimal digits with a leading minus for negatives, no grouping ("-12").
std::string FormatInt(int value);

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4); saturates at the 32-bit limits, NaN gives 0.
int RoundToInt(double value);

// Drops the fraction (towards zero: 50.7 -> 50, -2.5 -> -2); saturates at the 32-bit limits, NaN gives 0.
int TruncateToInt(double value);

// The "F0" pattern: no decimals, halves away from zero (4.5 -> "5", -4.5 -> "-5"), every digit of large
// values (never scientific), no "-0". NaN gives "NaN", infinities "Infinity" and "-Infinity".
std::string FormatF0(float value);

// The "0" pattern; the same text as FormatF0.
std::string FormatZero(float value);

} // namespace engine
