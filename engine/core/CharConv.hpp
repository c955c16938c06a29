#pragma once
// Numbers to and from text in the C locale's form whatever the locale: std::from_chars and
// std::to_chars, with floating-point versions of their own where the standard library has none (the
// browser toolchain's). Integers always go to the standard ones.
#include <charconv>
#include <string>
#include <type_traits>

namespace engine {

namespace charconv {

// The shortest text that reads back as the same value, chosen between plain and exponent form as
// std::to_chars does ("2.5", "1e+20", "-0", "inf", "nan"); written by printf, with the locale's
// decimal point taken back to '.'.
std::to_chars_result ShortestToChars(char* first, char* last, double value);
std::to_chars_result ShortestToChars(char* first, char* last, float value);
// std::from_chars's general format: an optional '-', digits with an optional '.', an optional exponent,
// or inf, infinity, nan (any case); read by strtod with '.' given as the locale's decimal point.
std::from_chars_result GeneralFromChars(const char* first, const char* last, double& value);
std::from_chars_result GeneralFromChars(const char* first, const char* last, float& value);

} // namespace charconv

template <class T> std::from_chars_result FromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    if constexpr (std::is_floating_point_v<T>)
        return charconv::GeneralFromChars(first, last, value);
    else
        return std::from_chars(first, last, value);
#endif
}

template <class T> std::to_chars_result ToChars(char* first, char* last, T value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    if constexpr (std::is_floating_point_v<T>)
        return charconv::ShortestToChars(first, last, value);
    else
        return std::to_chars(first, last, value);
#endif
}

} // namespace engine
