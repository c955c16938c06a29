#pragma once
// Outside text quoted in an error message: a bad field can be megabytes long, and an error line that
// echoes it whole buries the problem it names.
#include <string>
#include <string_view>

namespace engine {

// text as it is when short; otherwise its first bytes (not cutting a UTF-8 character) followed by
// "… (N bytes)".
std::string Excerpt(std::string_view text);

} // namespace engine
