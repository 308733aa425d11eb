#pragma once

#include <string>

namespace TreskCasualGameKit {

// File steps of the saved progress: read it whole, put a damaged one aside, replace it atomically.
class SaveFileIO {
public:
    enum class ReadResult { Missing, Read, Failed };

    // Files larger than this are not save files of ours; they are not read into memory.
    static constexpr std::size_t MaxFileBytes = 1 << 20;

    static ReadResult ReadAll(const std::string& path, std::string& bytes, std::string& error);
    // Renames `path` to `path` + ".bad", replacing an older one; false (with a log line) when
    // even that fails.
    static bool KeepAsBad(const std::string& path);
    // Temporary file beside it, fsync, rename over: a crash leaves the old or the new record.
    static bool Write(const std::string& path, const std::string& bytes, std::string& error);
    // True when there is no file afterwards; `error` holds the reason otherwise.
    static bool Remove(const std::string& path, std::string& error);
};

} // namespace TreskCasualGameKit
