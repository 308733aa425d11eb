/*
 * Writes a body to a temporary file and puts it in place only when it is whole. `Receive` appends
 * and remembers the first error, `Keep` reports it or renames the file, and `Discard` cleans up.
 */
#include "engine/net/FileResponseHandler.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Engine {

// The second name is built from the member, as the parameter has been moved from; this relies on
// `m_Destination` being declared first.
FileResponseHandler::FileResponseHandler(std::string destination)
    : m_Destination(std::move(destination)), m_Temporary(m_Destination + ".part") {}

FileResponseHandler::~FileResponseHandler() {
    Discard();
}

void FileResponseHandler::Receive(const char* bytes, std::size_t count) {
    m_Received += count;
    if (!m_Error.empty() || count == 0) return;
    // Opened with the first bytes, so an empty body makes no file and `Keep` fails.
    if (!m_File) {
        m_File = std::fopen(m_Temporary.c_str(), "wb");
        if (!m_File) {
            m_Error = "Cannot write " + m_Temporary + ": " + std::strerror(errno);
            return;
        }
    }
    if (std::fwrite(bytes, 1, count, m_File) != count) {
        m_Error = "Cannot write " + m_Temporary + ": " + std::strerror(errno);
        return;
    }
}

Result<void> FileResponseHandler::Keep() {
    auto fail = [&](std::string why) {
        Discard();
        return Failure{std::move(why)};
    };
    if (!m_Error.empty()) return fail(m_Error);
    if (!m_File) return fail("Nothing was received for " + m_Destination);
    // The data must reach the disk before the rename, or a crash could leave the destination's
    // name on an incomplete file.
    const bool flushed = std::fflush(m_File) == 0 && ::fsync(::fileno(m_File)) == 0;
    const int closed = std::fclose(m_File);
    m_File = nullptr;
    if (!flushed || closed != 0) return fail("Cannot write " + m_Temporary + ": " + std::strerror(errno));
    if (std::rename(m_Temporary.c_str(), m_Destination.c_str()) != 0)
        return fail("Cannot replace " + m_Destination + ": " + std::strerror(errno));
    return {};
}

void FileResponseHandler::Discard() {
    if (m_File) {
        std::fclose(m_File);
        m_File = nullptr;
    }
    // After a successful `Keep` the temporary name is gone, so the destructor's call removes
    // nothing.
    std::remove(m_Temporary.c_str());
}

} // namespace Engine
