#pragma once
// Line-oriented log: plain lines go to standard output, error lines to standard
// error, exactly as written; debug lines reach standard output only when verbose.
// A capture keeps every line, debug lines too, for tests and the runner.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error, Debug };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    void Info(std::string_view text);
    void Error(std::string_view text);
    // Detail too chatty for an ordinary run (one line per haptic played, say).
    void Debug(std::string_view text);

    // When echo is off nothing reaches stdout/stderr; lines are still captured.
    void SetEcho(bool echo) { echo_ = echo; }
    // Debug lines are echoed too (when echo is on).
    void SetVerbose(bool verbose) { verbose_ = verbose; }
    void SetCapture(bool capture) { capture_ = capture; }
    const std::vector<LogLine>& Lines() const { return lines_; }
    void ClearLines() { lines_.clear(); }
    // True when a captured line equals text (any level).
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view text) const;

    // Extra listener, e.g. a renderer overlay; called for every line.
    void SetListener(std::function<void(const LogLine&)> listener) { listener_ = std::move(listener); }

private:
    void Write(LogLevel level, std::string_view text);
    bool echo_ = true;
    bool verbose_ = false;
    bool capture_ = true;
    std::vector<LogLine> lines_;
    std::function<void(const LogLine&)> listener_;
};

} // namespace engine
