/*
 * Writes the content to a uniquely named temporary, syncs it, renames it over the target and then
 * syncs the folder. Until the rename the target is untouched, and each failure after the temporary
 * is created removes it again.
 */
#include "engine/storage/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

bool AtomicFile::Write(const std::string& path, std::string_view content, std::string* error,
                       bool ownerOnly) {
    namespace fs = std::filesystem;
    // Reads errno when called, so cleanup that might change errno has to save and restore it
    // first.
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    std::error_code ec;
    fs::path target(path);
    // An error here is not reported on its own; if the folder is still missing, mkstemp fails next
    // and supplies the reason.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);

    // The temporary shares the target's folder because rename cannot cross file systems.
    std::string tmp = path + ".tmp-XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return fail("cannot create a temporary file beside " + path);
    // mkstemp creates the file for the owner only; fchmod sets the final mode regardless of the
    // umask, before any content is written.
    fchmod(fd, ownerOnly ? 0600 : 0644);
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int savedErrno = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = savedErrno;
            return fail("cannot write " + tmp);
        }
        // write may accept only part of the data, so the loop continues from the first unwritten
        // byte.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    int savedErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        // If fsync succeeded, the failure came from close, whose errno is the one to report.
        if (synced) savedErrno = errno;
        ::unlink(tmp.c_str());
        errno = savedErrno;
        return fail("cannot flush " + tmp);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        savedErrno = errno;
        ::unlink(tmp.c_str());
        errno = savedErrno;
        return fail("cannot replace " + path);
    }
    // The rename itself must reach the disk for the new content to survive a power cut.
    const std::string dir = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace Engine
