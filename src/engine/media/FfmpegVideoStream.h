#pragma once

#include "engine/media/VideoDecoder.h"
#include "engine/media/VideoStream.h"

#include <memory>
#include <string>

namespace Engine {

// A video file decoded by FFmpeg on threads of its own: one for the pictures, which keeps a few
// of them ready ahead, and one for the sound track when it is wanted. Destroying the stream
// stops both and waits for them: each looks at the stop flag between packets and file reads give
// up on it, so the wait is about one packet's decoding.
class FfmpegVideoStream : public VideoStream {
public:
    FfmpegVideoStream(std::string path, VideoOpenOptions options);
    ~FfmpegVideoStream() override;
    FfmpegVideoStream(const FfmpegVideoStream&) = delete;
    FfmpegVideoStream& operator=(const FfmpegVideoStream&) = delete;

    Status status() const override;
    std::string error() const override;
    VideoInfo info() const override;
    bool TakeFrame(double mediaTime, VideoFrame& frame) override;
    bool HasEnded() const override;
    bool TakeAudio(VideoAudio& audio) override;
    void WaitUntilDecoded(double mediaTime) override;

    struct Shared;

private:
    std::unique_ptr<Shared> m_Shared;
};

} // namespace Engine
