#include "engine/media/ModuleVideoDecoder.h"

#include "engine/core/BackEndModule.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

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
    if (!m_Decoder && m_Unavailable.empty()) {
        std::string why;
        if (BackEndModule* module = BackEndModule::Load(m_Module, &why))
            m_Decoder = module->Create<VideoDecoder>("ZentrelCreateVideoDecoder", &why);
        if (!m_Decoder) {
            m_Unavailable = "Video playback is not available: " + why;
            Log::Warning(m_Unavailable);
        }
    }
    if (!m_Decoder) return std::make_unique<UnavailableVideoStream>(m_Unavailable);
    return m_Decoder->Open(path, options);
}

} // namespace Engine
