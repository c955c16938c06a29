/*
 * Writes floating-point numbers as short text that reads back to the same value, and reads them in
 * from_chars's general format, using snprintf, strtof and strtod. Writing searches for the fewest
 * digits, lays them out plainly and with an exponent, and picks the shorter. Reading measures the
 * number's extent first and hands just that part to the C library. Both ways allow for the
 * locale's decimal point, so the text outside uses '.'.
 */
#include "engine/core/CharConv.hpp"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace engine::charconv {

namespace {

char DecimalPoint() {
    const char* point = std::localeconv()->decimal_point;
    return point && *point ? *point : '.';
}

// Floats go through strtof, because reading as double and then narrowing could round twice. The
// text must carry the locale's decimal point.
template <class T> T Parse(const std::string& text, char** end) {
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text.c_str(), end);
    else
        return std::strtod(text.c_str(), end);
}

// printf's "%.*e" of value: its significant digits and decimal exponent.
struct Digits {
    std::string digits;
    int exponent = 0;
};

// Expects a finite value that is not negative. Only digits are collected, so the locale's point
// drops out: 12.5 at precision 2 prints as 1.25e+01 and gives digits "125", exponent 1.
Digits Scientific(double value, int precision) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", precision, value);
    Digits d;
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits += *p;
    if (*p == 'e') d.exponent = std::atoi(p + 1);
    return d;
}

// The fewest significant digits whose text reads back as value.
template <class T> Digits Shortest(T value) {
    const char point = DecimalPoint();
    // 9 digits for a float and 17 for a double are enough for any value to read back, so the last
    // precision tried succeeds at the latest.
    constexpr int kMost = std::is_same_v<T, float> ? 9 : 17;
    Digits d;
    for (int precision = 0; precision < kMost; ++precision) {
        d = Scientific(value, precision);
        std::string text =
            d.digits.substr(0, 1) + point + d.digits.substr(1) + "e" + std::to_string(d.exponent);
        if (Parse<T>(text, nullptr) == value) break;
    }
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

std::string ExponentForm(const Digits& d) {
    std::string s = d.digits.substr(0, 1);
    // Appended, not "." + a temporary: GCC 12 at -O3 takes that for overlapping copies (-Wrestrict).
    if (d.digits.size() > 1) s.append(".").append(d.digits, 1);
    const int e = std::abs(d.exponent);
    s += d.exponent < 0 ? "e-" : "e+";
    // Pads the exponent to at least two digits, as printf does: 1e+05.
    if (e < 10) s += '0';
    return s + std::to_string(e);
}

// The three cases by example: digits "15" with exponent -2 give 0.015, with exponent 3 give 1500,
// and digits "125" with exponent 1 give 12.5.
std::string PlainForm(const Digits& d) {
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent < 0) return "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
    if (d.exponent >= n - 1) return d.digits + std::string(static_cast<size_t>(d.exponent - (n - 1)), '0');
    return d.digits.substr(0, static_cast<size_t>(d.exponent + 1)) + "." +
           d.digits.substr(static_cast<size_t>(d.exponent + 1));
}

template <class T> std::to_chars_result Shortest(char* first, char* last, T value) {
    std::string s;
    // signbit also sees the sign of negative zero, which is written as "-0". The rest works on the
    // magnitude.
    if (std::signbit(value)) s = "-";
    if (std::isnan(value)) {
        s += "nan";
    } else if (std::isinf(value)) {
        s += "inf";
    } else if (value == 0) {
        s += "0";
    } else {
        const Digits d = Shortest(std::fabs(value));
        const std::string plain = PlainForm(d), exponent = ExponentForm(d);
        // A tie goes to the plain form: 10000 stays as it is against 1e+04, while 100000 becomes
        // 1e+05.
        if (plain.size() > exponent.size()) {
            s += exponent;
        } else if (d.exponent >= static_cast<int>(d.digits.size()) - 1) {
            // A whole number as long either way: of the texts that read back, the one nearest the value.
            char text[400];
            // Zero padding may miss the exact value. The float 123456792 has shortest digits
            // "12345679", which would pad to 123456790; "%.0f" prints 123456792 at the same
            // length.
            std::snprintf(text, sizeof text, "%.0f", static_cast<double>(std::fabs(value)));
            s += text;
        } else {
            s += plain;
        }
    }
    // Too small a buffer is left untouched. On success no terminating null is written.
    if (static_cast<size_t>(last - first) < s.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, s.data(), s.size());
    return {first + s.size(), std::errc()};
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// word must be lower-case letters, since only the characters of s are folded, by setting bit 0x20.
bool StartsNoCase(std::string_view s, std::string_view word) {
    if (s.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if ((s[i] | 0x20) != word[i]) return false;
    return true;
}

// The length of the longest prefix of s in from_chars's general format; 0 when there is none.
size_t NumberLength(std::string_view s) {
    size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
    const std::string_view rest = s.substr(i);
    // Tested before "inf", which would otherwise match and leave "inity" unread.
    if (StartsNoCase(rest, "infinity")) return i + 8;
    if (StartsNoCase(rest, "inf")) return i + 3;
    if (StartsNoCase(rest, "nan")) {
        size_t j = i + 3;
        if (j < s.size() && s[j] == '(') {
            size_t k = j + 1;
            while (k < s.size() &&
                   (IsDigit(s[k]) || s[k] == '_' || ((s[k] | 0x20) >= 'a' && (s[k] | 0x20) <= 'z')))
                ++k;
            // Without a closing bracket only "nan" itself counts.
            if (k < s.size() && s[k] == ')') j = k + 1;
        }
        return j;
    }
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    // Digits on either side of the point will do, so "5." and ".5" are numbers but "." is not.
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        // An exponent counts only with a digit in it: for "1e+" the length is 1.
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j])) ++j;
            i = j;
        }
    }
    return i;
}

template <class T> std::from_chars_result General(const char* first, const char* last, T& value) {
    const size_t n = NumberLength(std::string_view(first, static_cast<size_t>(last - first)));
    if (n == 0) return {first, std::errc::invalid_argument};
    // The copy supplies the terminating null and stops strtod from reading more than was measured:
    // of "0x10" it sees just "0", not a hexadecimal number.
    std::string text(first, n);
    const char point = DecimalPoint();
    for (char& c : text)
        if (c == '.') c = point;
    // Cleared first because the C library sets errno on an error but does not reset it on success.
    errno = 0;
    const T parsed = Parse<T>(text, nullptr);
    // ERANGE may also come with a tiny nonzero result, which is accepted. Overflow and underflow
    // to zero return before value is assigned, so it keeps its old content.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0))
        return {first + n, std::errc::result_out_of_range};
    value = parsed;
    return {first + n, std::errc()};
}

} // namespace

std::to_chars_result ShortestToChars(char* first, char* last, double value) {
    return Shortest(first, last, value);
}

std::to_chars_result ShortestToChars(char* first, char* last, float value) {
    return Shortest(first, last, value);
}

std::from_chars_result GeneralFromChars(const char* first, const char* last, double& value) {
    return General(first, last, value);
}

std::from_chars_result GeneralFromChars(const char* first, const char* last, float& value) {
    return General(first, last, value);
}

} // namespace engine::charconv
