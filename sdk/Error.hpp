#pragma once
// An error as an SDK reports it: a numeric code and a message. Text() is the one
// form the game writes to its log, so every service's errors read alike.
#include <string>

namespace sdk {

struct Error {
    int code = 0;
    std::string message;

    std::string Text() const { return "Code: " + std::to_string(code) + ", Message: " + message; }
    bool operator==(const Error&) const = default;
};

} // namespace sdk
