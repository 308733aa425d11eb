/*
 * Opens streams through a decoder loaded on demand. When that load fails, the caller still gets a
 * stream object, one that has already failed, and learns the reason from its status() and error().
 */
#include "engine/media/ModuleVideoDecoder.h"

namespace Engine {
namespace {

// Failed and ended from the start, so a caller polling it stops. WaitUntilDecoded returns at once
// because no frame will ever come.
class UnavailableVideoStream : public VideoStream {
public:
    explicit UnavailableVideoStream(std::string why) : m_Why(std::move(why)) {}
    Status status() const override { return Status::Failed; }
    std::string error() const override { return m_Why; }
    VideoInfo info() const override { return {}; }
    bool TakeFrame(double, VideoFrame&) override { return false; }
    bool HasEnded() const override { return true; }
    bool TakeAudio(VideoAudio&) override { return false; }
    void WaitUntilDecoded(double) override {}

private:
    std::string m_Why;
};

} // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::CreateDesktop() {
    return std::make_unique<ModuleVideoDecoder>();
}

std::unique_ptr<VideoStream> ModuleVideoDecoder::Open(const std::string& path,
                                                      const VideoOpenOptions& options) {
    if (VideoDecoder* decoder = m_Decoder.Load()) return decoder->Open(path, options);
    return std::make_unique<UnavailableVideoStream>(m_Decoder.unavailable());
}

} // namespace Engine
