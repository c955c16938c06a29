/*
 * Turns JSON text into a parsed document and reads typed values out of it, raising ContentError
 * for input that does not fit. A file is read up to a size limit, checked for nesting depth, then
 * parsed; errors up to that point are placed by line and column. From then on a cursor stands on a
 * value in the parsed document, and each step to a member or element makes a new cursor with a
 * longer pointer. The typed reads check the value first, and their failures all end in Fail, which
 * reports the pointer instead of a line.
 */
#include "engine/core/JsonCursor.hpp"

#include "engine/core/RegularFile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/core/ContentError.hpp"

namespace engine {

using nlohmann::json;

namespace {

constexpr int kMaxDepth = 64;
constexpr size_t kMaxFileBytes = 64u << 20;

// A key as a pointer token: "~" and "/" would otherwise read as an escape and a step.
void AppendToken(std::string& pointer, std::string_view key) {
    // One pass over the key, so the "~" that an escape adds is not escaped again: "a/b~c" becomes
    // "/a~1b~0c".
    pointer += '/';
    for (char c : key) {
        if (c == '~')
            pointer += "~0";
        else if (c == '/')
            pointer += "~1";
        else
            pointer += c;
    }
}

std::string LineColumn(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Walks text outside string literals: visit(i) for each such byte returns where to go on from (i, or
// the last byte of a token it read), or npos to stop.
template <class Visit> void WalkOutsideStrings(const std::string& text, Visit visit) {
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the byte after a backslash, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if ((i = visit(i)) == std::string::npos) {
            return;
        }
    }
}

// Where the first number that a double cannot hold begins.
size_t FirstHugeNumber(const std::string& text) {
    size_t at = 0;
    WalkOutsideStrings(text, [&](size_t i) {
        if (text[i] != '-' && (text[i] < '0' || text[i] > '9')) return i;
        size_t end = text.find_first_not_of("0123456789+-.eE", i);
        if (end == std::string::npos) end = text.size();
        // Returning the token's last byte makes the walk resume just after it. In "[1, 1e999]" the
        // 1 is finite and passed over, then 1e999 reads as infinity and the walk stops with offset
        // 4, column 5.
        if (std::isfinite(std::strtod(text.substr(i, end - i).c_str(), nullptr))) return end - 1;
        at = i;
        return std::string::npos;
    });
    return at;
}

} // namespace

json ParseJson(const std::string& text, const std::string& file) {
    // The parser recurses; refuse deep nesting before it can exhaust the stack.
    int depth = 0;
    WalkOutsideStrings(text, [&](size_t i) {
        if (text[i] == '{' || text[i] == '[') {
            // Level 64 is accepted and the bracket that opens level 65 throws. Brackets inside
            // strings do not count.
            if (++depth > kMaxDepth)
                throw ContentError(file, LineColumn(text, i),
                                   "nested deeper than " + std::to_string(kMaxDepth) + " levels");
        } else if (text[i] == '}' || text[i] == ']') {
            --depth;
        }
        return i;
    });
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        // Keep the parser's reason, which follows its own position.
        std::string detail = e.what();
        // Without "column " in the text the inner find gives npos, the outer search then fails
        // too, and the whole message is kept.
        if (size_t at = detail.find(": ", detail.find("column ")); at != std::string::npos)
            detail = detail.substr(at + 2);
        // The parser counts bytes from 1 and LineColumn from 0; the test for 0 keeps the unsigned
        // subtraction from wrapping.
        throw ContentError(file, LineColumn(text, e.byte > 0 ? e.byte - 1 : 0), "not valid JSON: " + detail);
    } catch (const json::out_of_range&) {
        // A number beyond a double's range; the parser gives no position for it.
        throw ContentError(file, LineColumn(text, FirstHugeNumber(text)), "a number is too large");
    }
}

json ReadJsonFile(const std::string& path) {
    const FileRead file = ReadRegularFile(path, kMaxFileBytes, "content file");
    if (file.failure == ReadFailure::CannotOpen) throw ContentError(path, "", "cannot open the file");
    if (!file) throw ContentError(path, "", file.error);
    return ParseJson(file.text, path);
}

JsonCursor::JsonCursor(const json& value, std::string_view file, std::string pointer)
    : value_(&value), file_(file), pointer_(std::move(pointer)) {}

JsonCursor JsonCursor::Member(std::string_view key, const json& value) const {
    std::string pointer = pointer_;
    AppendToken(pointer, key);
    return JsonCursor(value, file_, std::move(pointer));
}

std::optional<JsonCursor> JsonCursor::Find(std::string_view key) const {
    // A value of another kind counts as lacking the member, so Require reports its own message for
    // it too.
    if (!value_->is_object()) return std::nullopt;
    auto it = value_->find(key);
    if (it == value_->end()) return std::nullopt;
    return Member(key, *it);
}

JsonCursor JsonCursor::Require(std::string_view key, std::string_view message) const {
    if (std::optional<JsonCursor> member = Find(key)) return *std::move(member);
    // The pointer the member would have: it names what is missing.
    Member(key, *value_).Fail(message);
}

size_t JsonCursor::Size() const {
    return value_->is_array() ? value_->size() : 0;
}

JsonCursor JsonCursor::operator[](size_t index) const {
    // Digits need no escaping, so the index is appended directly: element 2 of "/keys" is
    // "/keys/2".
    return JsonCursor((*value_)[index], file_, pointer_ + "/" + std::to_string(index));
}

const JsonCursor& JsonCursor::Object(std::string_view message) const {
    if (!value_->is_object()) FailKind(message, "an object");
    return *this;
}

const JsonCursor& JsonCursor::Array(std::string_view message) const {
    if (!value_->is_array()) FailKind(message, "an array");
    return *this;
}

const JsonCursor& JsonCursor::OnlyKeys(std::initializer_list<std::string_view> allowed,
                                       std::string_view message) const {
    // Must come first: the iterator's key() is valid only on an object.
    Object();
    for (auto it = value_->begin(); it != value_->end(); ++it)
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            Member(it.key(), *it).Fail(message);
    return *this;
}

bool JsonCursor::Bool(std::string_view message) const {
    if (!value_->is_boolean()) FailKind(message, "true or false");
    return value_->get<bool>();
}

const std::string& JsonCursor::String(std::string_view message) const {
    if (!value_->is_string()) FailKind(message, "a string");
    // The reference points into the document and is valid only while that value lives unchanged.
    return value_->get_ref<const std::string&>();
}

float JsonCursor::Float(std::string_view message) const {
    if (!value_->is_number()) FailKind(message, "a number");
    return value_->get<float>();
}

float JsonCursor::Float(float min, float max, std::string_view outside, std::string_view message) const {
    const float v = Float(message);
    // Compares the narrowed float, the value the caller receives: 1.00000001 becomes 1 and passes
    // a max of 1. Written as a negation so that NaN fails as well.
    if (!(v >= min && v <= max)) Fail(outside);
    return v;
}

int JsonCursor::Int(std::string_view message) const {
    return Int(INT32_MIN, INT32_MAX, "integer out of 32-bit range", message);
}

int JsonCursor::Int(int min, int max, std::string_view outside, std::string_view message) const {
    const json& j = *value_;
    if (j.is_number_integer()) {
        // Above INT64_MAX a number is unsigned only; read as signed it would come out negative.
        const bool huge = j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX);
        // 18446744073709551615 would come out as -1 here and could pass the range test, which is
        // why huge is worked out beforehand.
        auto v = j.get<int64_t>();
        if (huge || v < min || v > max) Fail(outside);
        return static_cast<int>(v);
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // In range before the cast: a float cast out of an integer's range is undefined.
        if (d >= INT32_MIN && d <= INT32_MAX && d == std::trunc(d)) {
            if (d < min || d > max) Fail(outside);
            return static_cast<int>(d);
        }
    }
    // Reached by a number with a fraction, such as 2.5, and by values that are not numbers.
    FailKind(message, "an integer");
}

void JsonCursor::Fail(std::string_view message) const {
    throw ContentError(std::string(file_), pointer_.empty() ? "/" : pointer_, std::string(message));
}

void JsonCursor::FailKind(std::string_view message, const char* kind) const {
    // A caller's message replaces the default entirely. Fail does not return, so the next line
    // runs only without one, giving for example "expected a string, found number".
    if (!message.empty()) Fail(message);
    Fail(std::string("expected ") + kind + ", found " + value_->type_name());
}

} // namespace engine
