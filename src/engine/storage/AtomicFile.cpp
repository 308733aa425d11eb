#include "engine/storage/AtomicFile.h"

#include "engine/core/Log.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {
namespace {

constexpr std::string_view TemporaryInfix = ".tmp-";
constexpr std::size_t TemporarySuffixLength = 6; // mkstemp's XXXXXX

bool IsTemporaryOf(const std::string& name, const std::string& target) {
    if (name.size() != target.size() + TemporaryInfix.size() + TemporarySuffixLength) return false;
    if (name.compare(0, target.size(), target) != 0) return false;
    if (name.compare(target.size(), TemporaryInfix.size(), TemporaryInfix) != 0) return false;
    for (std::size_t i = target.size() + TemporaryInfix.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// A new temporary beside `path`, locked by this writer. A cleaner of another process may have
// removed the name between its creation and the lock; such a file is let go and another made.
int CreateLockedTemporary(const std::string& path, std::string& tmp) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        tmp = path + std::string(TemporaryInfix) + std::string(TemporarySuffixLength, 'X');
        int fd = mkstemp(tmp.data());
        if (fd < 0) return -1;
        struct stat st {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        const int savedErrno = errno;
        ::close(fd);
        errno = savedErrno;
    }
    errno = EAGAIN;
    return -1;
}

} // namespace

Result<void> AtomicFile::Write(const std::string& path, std::string_view content, bool ownerOnly) {
    namespace fs = std::filesystem;
    // The temporary's random name stays out of the message, so a failure that repeats reads the same.
    auto fail = [](const std::string& what) { return Failure{what + ": " + std::strerror(errno)}; };
    std::error_code ec;
    fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);

    std::string tmp;
    int fd = CreateLockedTemporary(path, tmp);
    if (fd < 0) return fail("cannot create a temporary file beside " + path);
    auto abandon = [&](const std::string& what) {
        const int savedErrno = errno;
        ::unlink(tmp.c_str());
        ::close(fd);
        errno = savedErrno;
        return fail(what);
    };
    fchmod(fd, ownerOnly ? 0600 : 0644);
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot write the new content of " + path);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon("cannot flush the new content of " + path);
    // Still locked while renamed: a cleaner never takes a finished temporary for a stale one.
    if (::rename(tmp.c_str(), path.c_str()) != 0) return abandon("cannot replace " + path);
    ::close(fd);
    // The rename itself must reach the disk for the new content to survive a power cut.
    const std::string dir = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

int AtomicFile::RemoveStaleTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = target.filename().string();
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    int removed = 0;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!IsTemporaryOf(entry, name)) continue;
        const std::string full = it->path().string();
        int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {
        }, named{};
        // Unlocked means its writer is gone; the name must still be that file when it goes.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(full.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev && ::unlink(full.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    if (removed > 0) Log::Info("Removed {0} unfinished temporary file(s) of {1}", removed, path);
    return removed;
}

} // namespace Engine
