/*
 * Filters lines by level, writes them to the console and file loggers, then passes them to the
 * listeners. Everything shared sits in one LogState behind its mutex. Write calls listeners
 * directly on the main thread; from other threads it queues the line, and DeliverDeferred later
 * hands the queue over.
 */
#include "engine/core/Log.h"

#include "engine/core/MainThread.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine {
namespace {

struct LogState {
    std::mutex mutex;
    LogLevel level = LogLevel::Info;
    bool console = true;
    std::shared_ptr<spdlog::logger> consoleLogger;
    std::shared_ptr<spdlog::logger> fileLogger;
    // Ordered by id, and ids only grow, so listeners are called in the order they subscribed.
    std::map<int, Log::Listener> listeners;
    std::vector<std::pair<LogLevel, std::string>> deferred;
    int nextId = 1;
};

LogState& State() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return spdlog::level::info;
    case LogLevel::Warning:
        return spdlog::level::warn;
    case LogLevel::Error:
        return spdlog::level::err;
    }
    return spdlog::level::info;
}

std::shared_ptr<spdlog::logger> MakeConsoleLogger() {
    auto sink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>("app", sink);
    logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
    // The logger lets everything through; the level check in Write is the only filter.
    logger->set_level(spdlog::level::trace);
    // Flushes after every line, so output is not left in a buffer if the program dies.
    logger->flush_on(spdlog::level::trace);
    return logger;
}

} // namespace

void Log::Write(LogLevel level, std::string_view text) {
    std::vector<Listener> listeners;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        // At level Warning (1), Info (0) stops here while Warning and Error go on.
        if (level < s.level) return;
        if (s.console) {
            if (!s.consoleLogger) s.consoleLogger = MakeConsoleLogger();
            // The text goes in as an argument, so braces inside it are not read as format fields.
            s.consoleLogger->log(ToSpd(level), "{}", text);
        }
        if (s.fileLogger) s.fileLogger->log(ToSpd(level), "{}", text);
        // With nobody listening the line is not queued either, so a later listener does not
        // receive it.
        if (s.listeners.empty()) return;
        // Listeners are the on-screen log and scripted waits: scene things, main thread only.
        if (!MainThread::IsCurrent()) {
            // Copies the text, because the caller's view may be gone by the time it is delivered.
            s.deferred.emplace_back(level, std::string(text));
            return;
        }
        listeners.reserve(s.listeners.size());
        for (auto& [id, l] : s.listeners)
            listeners.push_back(l);
    }
    // Listeners run outside the lock so that they may log or unsubscribe themselves.
    const std::string line(text);
    for (auto& l : listeners)
        l(level, line);
}

void Log::DeliverDeferred() {
    std::vector<std::pair<LogLevel, std::string>> lines;
    std::vector<Listener> listeners;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        if (s.deferred.empty()) return;
        // Empties the queue under the lock; a line queued while these are being delivered waits
        // for the next call. Listeners are those subscribed now, not when the line was written.
        lines.swap(s.deferred);
        for (auto& [id, l] : s.listeners)
            listeners.push_back(l);
    }
    for (auto& [level, line] : lines)
        for (auto& l : listeners)
            l(level, line);
}

void Log::SetLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().level = level;
}

LogLevel Log::Level() {
    std::lock_guard lock(State().mutex);
    return State().level;
}

Result<void> Log::SetFile(const std::string& path) {
    try {
        // `true` truncates an existing file. Opening throws on failure, before the lock and the
        // assignment, so an earlier file logger stays in use.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
        auto logger = std::make_shared<spdlog::logger>("zentrel-file", sink);
        logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        logger->set_level(spdlog::level::trace);
        logger->flush_on(spdlog::level::trace);
        std::lock_guard lock(State().mutex);
        State().fileLogger = logger;
        return {};
    } catch (const std::exception& e) {
        return Failure{e.what()};
    }
}

void Log::SetConsole(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().console = enabled;
}

Subscription Log::Listen(Listener listener) {
    std::lock_guard lock(State().mutex);
    int id = State().nextId++;
    State().listeners.emplace(id, std::move(listener));
    // Captures the id rather than an iterator; ids are not reused, so this cannot remove another
    // listener.
    return Subscription([id] {
        std::lock_guard lock(State().mutex);
        State().listeners.erase(id);
    });
}

std::string_view Log::LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

// Accepts exactly the names LevelName gives, case included: "Warning" returns false and leaves
// `out` untouched.
bool Log::ParseLevel(std::string_view name, LogLevel& out) {
    if (name == "info")
        out = LogLevel::Info;
    else if (name == "warning")
        out = LogLevel::Warning;
    else if (name == "error")
        out = LogLevel::Error;
    else
        return false;
    return true;
}

} // namespace Engine
