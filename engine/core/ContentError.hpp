#pragma once
// A problem in authored content or another outside document: names the file
// and the place in it (a JSON pointer or a line), so the message can be acted on.
#include <stdexcept>
#include <string>

#include "engine/core/Excerpt.hpp"

namespace engine {

class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string place, std::string message)
        : std::runtime_error(Compose(file, place, message)), file_(std::move(file)), place_(std::move(place)),
          message_(std::move(message)) {}

    const std::string& File() const { return file_; }
    const std::string& Place() const { return place_; }
    const std::string& Message() const { return message_; }

private:
    static std::string Compose(const std::string& file, const std::string& place,
                               const std::string& message) {
        // A bad name makes a long path or pointer; the message quotes its own values cut already.
        std::string s = Excerpt(file, kMaxPathExcerpt);
        if (!place.empty()) s += ": " + Excerpt(place, kMaxPlaceExcerpt);
        return s + ": " + message;
    }
    static constexpr size_t kMaxPlaceExcerpt = 256;
    std::string file_, place_, message_;
};

} // namespace engine
