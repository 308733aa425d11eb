#pragma once

#include "engine/media/VideoDecoder.h"

namespace Engine {

// Desktop video decoding on FFmpeg: each stream gets its own decoding thread.
class FfmpegVideoDecoder : public VideoDecoder {
public:
    std::unique_ptr<VideoStream> Open(const std::string& path, const VideoOpenOptions& options) override;
};

} // namespace Engine
