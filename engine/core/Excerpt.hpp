#pragma once
// Outside text quoted in an error message: a bad field can be megabytes long, and an error line that
// echoes it whole buries the problem it names.
#include <string>
#include <string_view>

namespace engine {

// text as it is when at most maxBytes long; otherwise its first bytes (not cutting a UTF-8 character)
// followed by "… (N bytes)".
std::string Excerpt(std::string_view text, size_t maxBytes = 80);
// Long enough for any path a file system gives; a path built from a bad name may be longer.
inline constexpr size_t kMaxPathExcerpt = 4096;

} // namespace engine
