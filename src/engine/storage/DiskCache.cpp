/*
 * Stores each download as one file, six text header lines followed by the raw body, in a folder
 * whose file names are hashes of the URLs. Store writes an entry through WriteReplacing, Find
 * checks its header and length, and ReadBody verifies the checksum when the bytes are needed. The
 * file's modification time records its last use: Find and Touch renew it, and Trim reads it to
 * choose what goes. The mutex guards the byte total, the set of derived suffixes and the logged
 * flag. It is not recursive, so Count and Trim expect it held, while Remove and DerivedFile take
 * it themselves.
 */
#include "engine/storage/DiskCache.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Engine {

namespace fs = std::filesystem;

namespace {

// Compared whole with an entry's first line, so changing it makes older entries unreadable: Find
// then removes them as damaged.
constexpr std::string_view kMagic = "zentrel-cache 1";
// Trim compares this with a path's extension, which starts at the last dot, so it must keep its
// leading dot and hold no other.
constexpr const char* kEntrySuffix = ".entry";
// Room for the header lines; a URL or validator that does not fit is not kept.
constexpr std::size_t kMaxHeaderBytes = 8 * 1024;

// Serves both the file names and the body checksums; any change to it orphans the entries already
// on disk. Two URLs can share a hash, which is why the header also stores the URL. Empty input
// returns the starting value.
std::uint64_t Fnv1a(const std::uint8_t* data, std::size_t size) {
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}

std::string Hex(std::uint64_t value) {
    // Sixteen digits and the terminator. Zero padding keeps the width fixed: 255 becomes
    // "00000000000000ff".
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Header lines, then the body: magic, URL, ETag, Last-Modified, body size, body checksum.
struct Header {
    std::string url, etag, lastModified;
    std::uint64_t size = 0;
    std::string checksum;
    std::size_t bodyOffset = 0;
};

// Splits off exactly six lines. An empty ETag still takes up its own line, so the later fields
// keep their places. `at` ends just past the sixth newline, where the body starts; the magic line
// takes 16 bytes, for instance, so the URL starts at offset 16.
std::optional<Header> ParseHeader(std::string_view text) {
    std::string lines[6];
    std::size_t at = 0;
    for (auto& line : lines) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) return std::nullopt;
        line = std::string(text.substr(at, end - at));
        at = end + 1;
    }
    if (lines[0] != kMagic) return std::nullopt;
    Header header{lines[1], lines[2], lines[3], 0, lines[5], at};
    // stoull throws when the line does not start with a number or the number is too large; either
    // way the header is refused.
    try {
        header.size = std::stoull(lines[4]);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return header;
}

// Up to `limit` bytes from the start of `file`; nothing when it cannot be read.
std::optional<std::string> ReadPrefix(const std::string& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    // A file shorter than `limit` ends the read early, so the text is cut to the bytes that really
    // arrived.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

} // namespace

DiskCache::DiskCache(std::string folder, std::uint64_t maxBytes)
    : m_Folder(std::move(folder)), m_MaxBytes(maxBytes) {
    std::error_code ec;
    fs::create_directories(m_Folder, ec);
    // Before Count, so that the files removed here are not part of the total.
    RemoveStaleTemporaries();
    std::lock_guard lock(m_Mutex);
    Count();
}

void DiskCache::RemoveStaleTemporaries() {
    // What a write cut short by a crash leaves. A temporary of a few minutes may belong to
    // another run of the app writing right now, so only older ones go.
    const auto before = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    std::error_code ec;
    for (fs::directory_iterator it(m_Folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        // On an error last_write_time returns the smallest time, which would pass as old; the `!e`
        // test keeps such a file.
        if (it->path().filename().string().find(".tmp-") != std::string::npos &&
            it->last_write_time(e) < before && !e)
            fs::remove(it->path(), e);
    }
}

std::string DiskCache::Stem(const std::string& url) const {
    return (fs::path(m_Folder) / Hex(Fnv1a(reinterpret_cast<const std::uint8_t*>(url.data()), url.size())))
        .string();
}

std::string DiskCache::EntryFile(const std::string& url) const {
    return Stem(url) + kEntrySuffix;
}

std::string DiskCache::DerivedFile(const std::string& url, const std::string& suffix) {
    {
        std::lock_guard lock(m_Mutex);
        // Remove builds the names of derived files from this set, so a suffix has to be recorded
        // here for its files to go with their entry.
        m_DerivedSuffixes.insert(suffix);
    }
    return Stem(url) + "." + suffix;
}

std::optional<DiskCache::Entry> DiskCache::Find(const std::string& url) {
    const std::string file = EntryFile(url);
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    auto text = ReadPrefix(file, kMaxHeaderBytes);
    auto header = text ? ParseHeader(*text) : std::nullopt;
    const auto length = fs::file_size(file, ec);
    // Header and body must add up to the file's length: a 120-byte header announcing 5000 bytes
    // needs a file of 5120. This catches a truncated file without reading the body; altered bytes
    // of the right length show up only in ReadBody.
    if (!header || ec || header->bodyOffset + header->size != length) {
        Log::Warning("The cached copy of {0} is damaged; it is fetched again.", url);
        Remove(url);
        return std::nullopt;
    }
    // Another URL with the same short name: not ours to use, nor to remove.
    if (header->url != url) return std::nullopt;
    // This is the use that Trim sorts by. A failure is ignored, as it affects only the order of
    // removal.
    fs::last_write_time(file, fs::file_time_type::clock::now(), ec);
    // `file` begins with the header lines, so the body has to be read through ReadBody; `size`
    // counts the body alone.
    return Entry{url, header->etag, header->lastModified, file, header->size};
}

Result<void> DiskCache::WriteReplacing(const std::string& path, std::string_view head,
                                       std::string_view body) {
    // In the same folder as the target, so the rename stays within one file system. mkstemp
    // replaces the X's in place, leaving the real name in `tmp`.
    std::string tmp = path + ".tmp-XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0) return Failure{std::strerror(errno)};
    fchmod(fd, 0600);
    auto put = [fd](std::string_view text) {
        const char* p = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            // A signal may interrupt a write before any byte is taken, and a write may also take
            // only part of the text; the loop carries on in both cases.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        return true;
    };
    const bool written = put(head) && put(body);
    // Saved at once, since close and unlink may change errno before the failure is reported.
    int savedErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(tmp.c_str(), path.c_str()) == 0) return {};
    if (written && closed) savedErrno = errno;
    ::unlink(tmp.c_str());
    return Failure{std::strerror(savedErrno)};
}

// A damaged file is refused but left in place. The whole file is read into memory, header
// included.
std::optional<std::vector<std::uint8_t>> DiskCache::ReadBody(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto header = ParseHeader(text);
    if (!header || header->bodyOffset + header->size != text.size()) return std::nullopt;
    std::vector<std::uint8_t> body(text.begin() + static_cast<std::ptrdiff_t>(header->bodyOffset),
                                   text.end());
    if (Hex(Fnv1a(body.data(), body.size())) != header->checksum) return std::nullopt;
    return body;
}

std::optional<DiskCache::Entry> DiskCache::Store(const std::string& url,
                                                 const std::vector<std::uint8_t>& body,
                                                 const std::string& etag, const std::string& lastModified) {
    auto oneLine = [](const std::string& s) { return s.find('\n') == std::string::npos; };
    // A newline inside a field would shift the lines after it when ParseHeader splits them. The
    // 256 bytes set aside cover the rest of the header: 15 for the magic, at most 20 for the size,
    // 16 for the checksum and 6 newlines, 57 in all.
    if (!oneLine(url) || !oneLine(etag) || !oneLine(lastModified) ||
        url.size() + etag.size() + lastModified.size() > kMaxHeaderBytes - 256)
        return std::nullopt;
    // Whatever was derived from an older body no longer holds.
    Remove(url);
    std::ostringstream head;
    head << kMagic << "\n"
         << url << "\n"
         << etag << "\n"
         << lastModified << "\n"
         << body.size() << "\n"
         << Hex(Fnv1a(body.data(), body.size())) << "\n";
    const std::string file = EntryFile(url);
    std::error_code ec;
    // Tried again on each store, in case the folder has been deleted since the constructor ran.
    fs::create_directories(m_Folder, ec);
    if (auto written = WriteReplacing(
            file, head.str(), std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
        !written) {
        std::lock_guard lock(m_Mutex);
        if (!m_WriteFailureLogged)
            Log::Warning("Downloads cannot be kept in {0} ({1}); they are held for this run only.", m_Folder,
                         written.error());
        m_WriteFailureLogged = true;
        return std::nullopt;
    }
    std::lock_guard lock(m_Mutex);
    // A running total that only decides when to trim: Remove subtracts nothing from it, and Trim
    // replaces it with a fresh count.
    m_Bytes += head.str().size() + body.size();
    if (m_Bytes > m_MaxBytes) Trim();
    if (!fs::exists(file, ec)) return std::nullopt; // the bound is smaller than this one entry
    return Entry{url, etag, lastModified, file, body.size()};
}

// Creates nothing when there is no entry; the error is ignored.
void DiskCache::Touch(const std::string& url) {
    std::error_code ec;
    fs::last_write_time(EntryFile(url), fs::file_time_type::clock::now(), ec);
}

void DiskCache::Remove(const std::string& url) {
    // By name, not by listing the folder: a catalogue's worth of entries would make every
    // replaced picture cost a walk over thousands of files.
    std::error_code ec;
    fs::remove(EntryFile(url), ec);
    // Taken here, so a caller must not already hold the mutex.
    std::lock_guard lock(m_Mutex);
    for (const auto& suffix : m_DerivedSuffixes)
        fs::remove(Stem(url) + "." + suffix, ec);
}

std::uint64_t DiskCache::sizeBytes() const {
    std::lock_guard lock(m_Mutex);
    return m_Bytes;
}

void DiskCache::Count() {
    m_Bytes = 0;
    std::error_code ec;
    for (fs::directory_iterator it(m_Folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        const auto size = it->file_size(sizeError);
        // Every file in the folder counts, derived ones included; whatever has no readable size,
        // such as a subfolder, is skipped.
        if (!sizeError) m_Bytes += size;
    }
}

void DiskCache::Trim() {
    // Counted anew: derived files are written beside entries without telling the cache.
    struct Group {
        fs::file_time_type used{};
        std::uint64_t bytes = 0;
        std::vector<fs::path> files;
    };
    std::map<std::string, Group> groups;
    std::error_code ec;
    for (fs::directory_iterator it(m_Folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The hash holds no dot, so the text before the first dot is shared by an entry, its
        // derived files and their temporaries, which therefore go together.
        Group& group = groups[name.substr(0, name.find('.'))];
        std::error_code e;
        group.bytes += it->file_size(e);
        group.files.push_back(it->path());
        if (it->path().extension() == kEntrySuffix) group.used = it->last_write_time(e);
    }
    std::vector<Group*> order;
    std::uint64_t total = 0;
    for (auto& [stem, group] : groups) {
        // Pointers into the map stay valid, because its elements do not move and none are added
        // after this.
        order.push_back(&group);
        total += group.bytes;
    }
    // Oldest use first; a group without its entry (a left-over) counts as oldest of all.
    std::sort(order.begin(), order.end(), [](const Group* a, const Group* b) { return a->used < b->used; });
    // Down to 90%, so the next few entries do not each start a trim.
    const std::uint64_t goal = m_MaxBytes / 10 * 9;
    // With a bound of 1000 the goal is 900: a total of 1150 loses whole groups until at most 900
    // is left. An entry larger than 900 therefore does not survive a trim, which is why Store
    // looks for its file afterwards.
    for (Group* group : order) {
        if (total <= goal) break;
        for (const auto& file : group->files)
            fs::remove(file, ec);
        total -= group->bytes;
    }
    m_Bytes = total;
}

} // namespace Engine
