#pragma once

#include "engine/media/VideoStream.h"

#include <memory>
#include <string>

namespace Engine {

struct VideoOpenOptions {
    // Pictures larger than this are scaled down, proportions kept.
    int maxWidth = 1024;
    int maxHeight = 1024;
    // Decode the sound track too, for the engine's sound device at this rate and channel count.
    bool decodeAudio = false;
    int audioFrequency = 44100;
    int audioChannels = 2;
    // How many pictures the decoder keeps ready ahead of the one on screen.
    int framesAhead = 4;
};

// The engine's video decoding service: opens local video files as streams that decode off the
// main thread. The desktop back end uses FFmpeg.
class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    // Never fails here: a file that cannot be played gives a stream whose status turns Failed.
    virtual std::unique_ptr<VideoStream> Open(const std::string& path, const VideoOpenOptions& options) = 0;

    static std::unique_ptr<VideoDecoder> CreateDesktop();
};

} // namespace Engine
