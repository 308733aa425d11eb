#pragma once

#include "engine/core/LazyBackEnd.h"
#include "engine/media/VideoDecoder.h"

#include <memory>
#include <string>

namespace Engine {

// The desktop video decoder as the engine sees it: FFmpeg lives in a back-end module that is
// loaded on the first `Open`, so a start that plays no video never loads the codec libraries.
// Without the module every stream fails with the reason.
class ModuleVideoDecoder : public VideoDecoder {
public:
    // `module` is the module's name (tests point it at one that does not exist).
    explicit ModuleVideoDecoder(std::string module = "video-ffmpeg")
        : m_Decoder(std::move(module), "ZentrelCreateVideoDecoder", "Video playback is not available") {}

    std::unique_ptr<VideoStream> Open(const std::string& path, const VideoOpenOptions& options) override;

    // Why video cannot be played, once a load has failed; empty before.
    const std::string& unavailable() const { return m_Decoder.unavailable(); }

private:
    LazyBackEnd<VideoDecoder> m_Decoder;
};

} // namespace Engine
