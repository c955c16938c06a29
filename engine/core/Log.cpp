/*
 * Sends each line to up to three places: the console, a listener and the captured list. The level
 * methods all go through Write, and the searches see captured lines only.
 */
#include "engine/core/Log.hpp"

#include <algorithm>
#include <cstdio>

namespace engine {

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}
void Log::Debug(std::string_view text) {
    Write(LogLevel::Debug, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    if (echo_ && (level != LogLevel::Debug || verbose_)) {
        FILE* out = level == LogLevel::Error ? stderr : stdout;
        std::fwrite(text.data(), 1, text.size(), out);
        std::fputc('\n', out);
    }
    LogLine line{level, std::string(text)};
    // Echo and verbosity do not affect the listener. It runs before the capture because push_back
    // moves the line away.
    if (listener_) listener_(line);
    if (capture_) lines_.push_back(std::move(line));
}

bool Log::Contains(std::string_view text) const {
    return Count(text) > 0;
}

// Matches whole lines, not substrings.
size_t Log::Count(std::string_view text) const {
    return static_cast<size_t>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

} // namespace engine
