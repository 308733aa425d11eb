#include "engine/media/FfmpegVideoDecoder.h"

#include "engine/media/FfmpegVideoStream.h"

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>

namespace Engine {

std::unique_ptr<VideoStream> FfmpegVideoDecoder::Open(const std::string& path,
                                                      const VideoOpenOptions& options) {
    // A damaged file reaches the player as the stream's error; FFmpeg's own chatter about it
    // would only repeat that on the console.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
    return std::make_unique<FfmpegVideoStream>(path, options);
}

} // namespace Engine
