/*
 * Sends each message to stderr and then to the attached sinks, in the order they were added. The
 * level functions all go through Write, which consults one process-wide state holding the switches
 * and the sinks.
 */
#include "platform/app/Log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace hp {
namespace {

struct LogState {
    bool enabled = true;
    bool echo = true;
    int nextSink = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
};

// Built on first use, so that static initialisers in other files can log too.
LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    default: return "";
    }
}

} // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    if (!s.enabled) return;
    // A string_view need not end in a zero byte, so the length goes to the format as well.
    if (s.echo)
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
    for (auto& [id, sink] : s.sinks) sink(level, message);
}

void Log::SetEnabled(bool enabled) { State().enabled = enabled; }
bool Log::Enabled() { return State().enabled; }
void Log::SetConsoleEcho(bool echo) { State().echo = echo; }

int Log::AddSink(Sink sink) {
    LogState& s = State();
    // Ids count up from 1 and are not reused, so a stale id removes nothing.
    s.sinks.emplace_back(s.nextSink, std::move(sink));
    return s.nextSink++;
}

void Log::RemoveSink(int id) {
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](const auto& entry) { return entry.first == id; });
}

} // namespace hp
