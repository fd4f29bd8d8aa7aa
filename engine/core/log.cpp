/*
 * Sends log lines to one replaceable sink, or to stderr when there is none. A capture swaps itself
 * in as the sink on construction and puts the previous one back on destruction, so nested captures
 * must end in reverse order.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {

namespace {
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
LogLevel echoLevel = LogLevel::Information;
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Information: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Info(std::string_view text) { Write(LogLevel::Information, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    // A sink receives lines of any level; the echo level filters only what goes to stderr.
    if (auto& sink = CurrentSink()) {
        sink(level, text);
        return;
    }
    if (level < echoLevel) return;
    // The explicit length is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()),
                 text.data());
}

Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::SetEchoLevel(LogLevel level) { echoLevel = level; }

// The sink holds this object's address, so the capture must stay where it is while installed; the
// deleted copy operations help ensure that.
LogCapture::LogCapture() {
    previous = Log::SetSink([this](LogLevel level, std::string_view text) {
        // Copies the text, since the view may not outlive the call.
        lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous)); }

std::vector<LogLine> LogCapture::Lines(LogLevel level) const {
    std::vector<LogLine> out;
    for (const auto& line : lines)
        if (line.level == level) out.push_back(line);
    return out;
}

// With the default empty fragment, find succeeds on any line, so this counts the whole level.
int LogCapture::Count(LogLevel level, std::string_view fragment) const {
    int n = 0;
    for (const auto& line : lines)
        if (line.level == level && line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (const auto& line : lines)
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
