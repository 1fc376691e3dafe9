#pragma once
// The engine log: one line per message, to stderr and to any sinks that tests attach.
// The game switches it off for the rest of the process once a level starts (Log::SetEnabled).

#include <functional>
#include <string>
#include <string_view>

namespace hp {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    static void SetEnabled(bool enabled);
    static bool Enabled();

    /// Lines still go to sinks when the console echo is off (quiet headless runs, tests).
    static void SetConsoleEcho(bool echo);

    /// Adds a sink and returns its id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

} // namespace hp
