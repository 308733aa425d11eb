/*
 * Produces video frames by arithmetic instead of decoding. Open logs the path, picks its clip
 * settings and returns a stream, even for a broken or empty path, where the failure shows in the
 * stream's status. TakeFrame turns a media time into a frame number and moves `m_Next` past it,
 * which in turn decides when the stream has ended.
 */
#include "FakeVideoDecoder.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

class FakeVideoStream : public VideoStream {
public:
    FakeVideoStream(FakeVideoDecoder::Clip clip, bool broken, bool withAudio)
        : m_Clip(clip), m_Broken(broken), m_WithAudio(withAudio && clip.hasAudio) {
        // A part frame counts as a whole one, and even a zero duration leaves one frame; 2 s at 30
        // a second gives 60.
        m_Frames =
            std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(clip.duration * clip.frameRate)));
    }

    Status status() const override { return m_Broken ? Status::Failed : Status::Ready; }
    std::string error() const override {
        return m_Broken ? "The video file cannot be read: Invalid data" : "";
    }
    VideoInfo info() const override {
        return {m_Clip.width, m_Clip.height, m_Clip.frameRate, m_Clip.duration, m_Clip.hasAudio};
    }
    bool TakeFrame(double mediaTime, VideoFrame& frame) override {
        if (m_Broken || m_Next >= m_Frames) return false;
        // The small addition keeps a product that rounds to just under a whole number, such as
        // 2.9999999, on frame 3 instead of 2.
        std::int64_t due = static_cast<std::int64_t>(std::floor(mediaTime * m_Clip.frameRate + 1e-6));
        due = std::clamp<std::int64_t>(due, m_Next == 0 ? 0 : m_Next, m_Frames - 1);
        if (m_Next > 0 && due < m_Next) return false;
        frame.width = m_Clip.width;
        frame.height = m_Clip.height;
        frame.index = due;
        frame.time = static_cast<double>(due) / m_Clip.frameRate;
        frame.pixels.assign(static_cast<std::size_t>(m_Clip.width) * m_Clip.height * 4, 255);
        // Only the low eight bits fit, so frame 256 has red 0 again.
        for (std::size_t i = 0; i < frame.pixels.size(); i += 4)
            frame.pixels[i] = static_cast<std::uint8_t>(due);
        m_Next = due + 1;
        return true;
    }
    bool HasEnded() const override { return m_Broken || m_Next >= m_Frames; }
    bool TakeAudio(VideoAudio& audio) override {
        if (!m_WithAudio || m_AudioTaken) return false;
        m_AudioTaken = true;
        audio.frequency = 44100;
        audio.channels = 2;
        // Silence at four bytes a sample frame: 2 s gives 88,200 frames, or 352,800 bytes.
        audio.pcm.assign(static_cast<std::size_t>(m_Clip.duration * 44100) * 4, 0);
        return true;
    }
    void WaitUntilDecoded(double) override {}

private:
    FakeVideoDecoder::Clip m_Clip;
    bool m_Broken;
    bool m_WithAudio;
    bool m_AudioTaken = false;
    std::int64_t m_Frames = 0;
    std::int64_t m_Next = 0;
};

} // namespace

std::unique_ptr<VideoStream> FakeVideoDecoder::Open(const std::string& path,
                                                    const VideoOpenOptions& options) {
    opened.push_back(path);
    auto found = clips.find(path);
    const Clip clip = found != clips.end() ? found->second : defaultClip;
    return std::make_unique<FakeVideoStream>(clip, broken.count(path) > 0 || path.empty(),
                                             options.decodeAudio);
}

} // namespace Engine
