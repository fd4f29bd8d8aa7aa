#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Information, Warning, Error };

const char* LogLevelName(LogLevel level);

// Plain log lines at three levels. Lines go to stderr unless a sink is installed (tests capture
// them through LogCapture).
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Installs a sink and returns the previous one.
    static Sink SetSink(Sink sink);
    // Minimum level echoed to stderr when no sink is installed.
    static void SetEchoLevel(LogLevel level);
};

struct LogLine {
    LogLevel level;
    std::string text;
};

// Captures every line written while alive; restores the previous sink on destruction.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines; }
    std::vector<LogLine> Lines(LogLevel level) const;
    // Lines at the given level that contain the fragment.
    int Count(LogLevel level, std::string_view fragment = {}) const;
    bool Contains(std::string_view fragment) const;
    void Clear() { lines.clear(); }

private:
    std::vector<LogLine> lines;
    Log::Sink previous;
};

}  // namespace engine
