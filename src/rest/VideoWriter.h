#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vextan::Rest {

// Stores downloaded videos in the persistent data folder.
class VideoWriter {
public:
    // Writes (or replaces) the file and returns its path. Nothing, with the reason logged, when
    // the file cannot be written or `filename` is not a plain file name, so no caller is ever
    // handed a path to a missing or stale file.
    static std::optional<std::string> GetVideoPathFromBytes(const std::vector<std::uint8_t>& data,
                                                            const std::string& filename);
    // Where a video of this file name is kept; nothing when `filename` is not a plain file name
    // or there is no data folder.
    static std::optional<std::string> VideoPath(const std::string& filename);
};

} // namespace Vextan::Rest
