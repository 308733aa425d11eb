#pragma once

#include "engine/core/Result.h"
#include "engine/core/Subscription.h"

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace Engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

// The engine log. Lines go to standard output (and a file when asked); listeners see every
// line at or above the current level, which is how the on-screen log and scripted waits read it.
class Log {
public:
    using Listener = std::function<void(LogLevel, const std::string&)>;

    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    template <typename... Args> static void Info(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args> static void Warning(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args> static void Error(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
    }

    static void Write(LogLevel level, std::string_view text);

    static void SetLevel(LogLevel level);
    static LogLevel Level();
    // A failure, with its reason, when the file cannot be opened.
    static Result<void> SetFile(const std::string& path);
    static void SetConsole(bool enabled);

    // The listener hears every line for as long as the returned subscription lives. Listeners
    // run on the main thread: a line written by a job reaches them at the next frame.
    static Subscription Listen(Listener listener);

    static std::string_view LevelName(LogLevel level);
    static bool ParseLevel(std::string_view name, LogLevel& out);

    // The frame loop hands lines written off the main thread to the listeners.
    static void DeliverDeferred();
};

} // namespace Engine
