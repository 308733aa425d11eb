#pragma once

#include "engine/media/VideoFrame.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// What a stream knows about its file once it has been opened.
struct VideoInfo {
    int width = 0; // of the pictures handed out (already fitted to the size asked for)
    int height = 0;
    double frameRate = 0;
    double duration = 0; // seconds; 0 when the file does not say
    bool hasAudio = false;
};

// The video's own sound, decoded for the engine's sound device: signed 16-bit, interleaved.
struct VideoAudio {
    int frequency = 0;
    int channels = 0;
    std::vector<std::uint8_t> pcm;
};

// One open video file, decoded ahead of time by its back end. Every call is made on the main
// thread and returns at once; none of them waits for the decoder, except `WaitUntilDecoded`.
class VideoStream {
public:
    enum class Status { Opening, Ready, Failed };

    virtual ~VideoStream() = default;

    virtual Status status() const = 0;
    // Why the stream failed: a file that is missing, not a video, or damaged.
    virtual std::string error() const = 0;
    // Meaningful once `status()` is Ready.
    virtual VideoInfo info() const = 0;

    // The newest decoded picture due at `mediaTime` (earlier ones that were never shown are
    // dropped). The very first picture is handed out as soon as it exists, due or not, so a
    // video never starts on an empty screen. `frame` gives its old pixel buffer back for reuse.
    virtual bool TakeFrame(double mediaTime, VideoFrame& frame) = 0;
    // Every picture of the file has been handed out.
    virtual bool HasEnded() const = 0;
    // The whole sound track, once, when it has been decoded; false before, and always false for
    // a file without sound or a stream opened without it.
    virtual bool TakeAudio(VideoAudio& audio) = 0;

    // For tests and benchmarks only: blocks until every picture due by `mediaTime` has been
    // decoded (or the decoder cannot go further ahead, or the stream ended or failed), and the
    // sound track too when one is being decoded.
    virtual void WaitUntilDecoded(double mediaTime) = 0;
};

} // namespace Engine
