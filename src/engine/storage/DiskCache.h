#pragma once

#include "engine/core/Result.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Downloaded files kept between runs in one folder, keyed by their URL with the validators the
// server sent (ETag, Last-Modified), so the next run asks only whether they changed. Bounded in
// size: past the bound, the entries used longest ago go first. A write goes to a temporary file
// that is renamed into place, and every entry carries a checksum, so a crash or a damaged disk
// leaves an entry that is whole or one that is ignored (with one log line), never a wrong one.
// Files derived from an entry (extracted features, say) sit beside it and go with it.
class DiskCache {
public:
    struct Entry {
        std::string url;
        std::string etag;
        std::string lastModified;
        std::string file; // the body, as downloaded
        std::uint64_t size = 0;
    };

    DiskCache(std::string folder, std::uint64_t maxBytes);
    DiskCache(const DiskCache&) = delete;
    DiskCache& operator=(const DiskCache&) = delete;

    // The entry for `url`, checked whole; counts as a use. Nothing for a missing or damaged one
    // (which is removed).
    std::optional<Entry> Find(const std::string& url);
    // Keeps `body` for `url`, replacing any earlier entry and what was derived from it; nothing
    // when it cannot be written (a full disk, a read-only folder: said once in the log).
    std::optional<Entry> Store(const std::string& url, const std::vector<std::uint8_t>& body,
                               const std::string& etag, const std::string& lastModified);
    // Counts as a use without reading the entry (a 304 answer).
    void Touch(const std::string& url);
    void Remove(const std::string& url);
    // Where something derived from the entry of `url` may be kept, named by `suffix`.
    // Files derived this way go when their entry is replaced or removed.
    std::string DerivedFile(const std::string& url, const std::string& suffix);

    // A temporary file beside `path`, renamed over it: readers see the old content or the new.
    // Not flushed to the disk, as a cache need not outlive a power cut (checksums catch that).
    // A failure names the system's reason.
    static Result<void> WriteReplacing(const std::string& path, std::string_view head, std::string_view body);
    // The body of an entry's file, checked against its checksum; nothing when damaged.
    static std::optional<std::vector<std::uint8_t>> ReadBody(const std::string& file);

    const std::string& folder() const { return m_Folder; }
    std::uint64_t maxBytes() const { return m_MaxBytes; }
    // Bytes the folder holds, as last counted.
    std::uint64_t sizeBytes() const;

private:
    std::string EntryFile(const std::string& url) const;
    std::string Stem(const std::string& url) const;
    void Trim();
    void RemoveStaleTemporaries();
    void Count();

    std::string m_Folder;
    std::uint64_t m_MaxBytes;
    mutable std::mutex m_Mutex;
    std::uint64_t m_Bytes = 0;
    bool m_WriteFailureLogged = false;
    std::set<std::string> m_DerivedSuffixes;
};

} // namespace Engine
