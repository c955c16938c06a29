#pragma once
// One reader for every authored JSON file (scenes, templates, materials, clips, the --sdk
// behaviour file): a cursor stands on a value of a parsed document and knows the file it came
// from and the JSON pointer (RFC 6901) that leads to it, so that every bad value is reported
// alike, as a ContentError "FILE: /pointer: what is wrong".
//
// Reads check the kind (and range) of the value and throw when it does not fit. Each takes an
// optional message that replaces its default text, so a file format keeps its own wording.
// An optional member is Find(key) and a read; a required one is Require(key, message) and a read.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace engine {

// Reads and parses a JSON file; parse errors carry the line and column.
// Deeply nested documents are refused before parsing.
nlohmann::json ReadJsonFile(const std::string& path);
nlohmann::json ParseJson(const std::string& text, const std::string& file);

class JsonCursor {
public:
    template <class T> using Choices = std::initializer_list<std::pair<std::string_view, T>>;

    // Stands on value, at pointer ("" for the document's root). The value and the file name are
    // not copied: both must outlive this cursor and those made from it.
    JsonCursor(const nlohmann::json& value, std::string_view file, std::string pointer = {});

    const nlohmann::json& Value() const { return *value_; }
    std::string_view File() const { return file_; }
    const std::string& Pointer() const { return pointer_; }

    // The member key of an object; nothing when this is not an object or has no such member.
    std::optional<JsonCursor> Find(std::string_view key) const;
    // The member key; when absent, fails at the pointer the member would have.
    JsonCursor Require(std::string_view key, std::string_view message) const;
    // The number of elements of an array (0 for any other value), and the element at index < Size().
    size_t Size() const;
    JsonCursor operator[](size_t index) const;
    // visit(key, member) for each member of an object, in the document's order.
    template <class Visit> void EachMember(Visit visit) const {
        for (auto it = value_->begin(); it != value_->end(); ++it) visit(it.key(), Member(it.key(), *it));
    }

    // Return this cursor when the value is of the kind; fail otherwise.
    const JsonCursor& Object(std::string_view message = {}) const;
    const JsonCursor& Array(std::string_view message = {}) const;
    // An object with no keys but the allowed ones: another key fails at its own pointer.
    const JsonCursor& OnlyKeys(std::initializer_list<std::string_view> allowed,
                               std::string_view message = "unknown member") const;

    bool Bool(std::string_view message = {}) const;
    const std::string& String(std::string_view message = {}) const;
    float Float(std::string_view message = {}) const;
    // A number in [min, max] once read as a float; outside is the message for one beyond them.
    float Float(float min, float max, std::string_view outside, std::string_view message = {}) const;
    // A whole number: an integer, or a number without a fraction, in 32 bits.
    int Int(std::string_view message = {}) const;
    // The same in [min, max]; outside is the message for an integer beyond them.
    int Int(int min, int max, std::string_view outside, std::string_view message = {}) const;
    // The value paired with the string this value holds; by default the message lists the names.
    template <class T> T Choice(Choices<T> choices, std::string_view message = {}) const {
        if (value_->is_string())
            for (const auto& [name, choice] : choices)
                if (value_->get_ref<const std::string&>() == name) return choice;
        if (!message.empty()) Fail(message);
        std::string list;
        for (const auto& [name, choice] : choices)
            list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
        Fail("expected one of " + list);
    }

    // Throws the ContentError for this value: its file, its pointer ("/" at the root) and message.
    [[noreturn]] void Fail(std::string_view message) const;

private:
    JsonCursor Member(std::string_view key, const nlohmann::json& value) const;
    // The message, or the default "expected KIND, found TYPE".
    [[noreturn]] void FailKind(std::string_view message, const char* kind) const;

    const nlohmann::json* value_;
    std::string_view file_;
    std::string pointer_;
};

} // namespace engine
