/*
 * Checks a video's file name, joins it to the persistent data folder and writes the bytes there,
 * handing back the path only once the write has succeeded.
 */
#include "rest/VideoWriter.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/Paths.h"

#include <string_view>

namespace Vextan::Rest {

std::optional<std::string> VideoWriter::GetVideoPathFromBytes(const std::vector<std::uint8_t>& data,
                                                              const std::string& filename) {
    const auto where = VideoPath(filename);
    if (!where) return std::nullopt;
    const std::string& path = *where;
    // The view borrows the bytes with an explicit length, so zero bytes inside the video don't cut
    // it short.
    if (const auto written = Engine::AtomicFile::Write(
            path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        !written) {
        Engine::Log::Info(written.error());
        return std::nullopt;
    }
    return path;
}

std::optional<std::string> VideoWriter::VideoPath(const std::string& filename) {
    // Refusing every '/' means "../a.mp4" fails while "Video7.mp4" passes.
    if (filename.empty() || filename.find('/') != std::string::npos || filename == "." || filename == "..") {
        Engine::Log::Info("'{0}' is not a file name for a video", filename);
        return std::nullopt;
    }
    const std::string folder = Engine::Paths::PersistentDataPath();
    // Without this, an empty folder would give "/Video7.mp4", a path at the file system root.
    if (folder.empty()) return std::nullopt;
    return folder + "/" + filename;
}

} // namespace Vextan::Rest
