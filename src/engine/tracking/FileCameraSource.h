#pragma once

#include "engine/media/VideoDecoder.h"
#include "engine/tracking/CameraSource.h"

#include <memory>

namespace Engine {

// A recorded video, played in a loop, or a still picture shown as an endless feed. Videos are
// decoded by the engine's video decoder (FFmpeg) and pictures by its picture decoder, the same
// code that plays presentations and shows downloaded pictures.
class FileCameraSource : public CameraSource {
public:
    explicit FileCameraSource(std::string path);
    ~FileCameraSource() override;

    Result<void> Open() override;
    bool Read(CameraFrame& frame) override;
    void Close() override;
    double FrameRate() const override { return m_FrameRate; }
    std::string Description() const override { return "file " + m_Path; }

    // Frames larger than this are scaled down by the video decoder, proportions kept.
    static constexpr int MaxVideoSide = 1280;

private:
    Result<void> OpenVideo();

    std::string m_Path;
    double m_FrameRate = 30;
    // A picture: its RGBA pixels, given out again each frame.
    int m_StillWidth = 0;
    int m_StillHeight = 0;
    std::vector<std::uint8_t> m_Still;
    // A video: the stream of the current pass through the file.
    std::unique_ptr<VideoDecoder> m_Decoder;
    std::unique_ptr<VideoStream> m_Video;
    VideoFrame m_Picture;
    std::uint64_t m_PassStart = 0; // index of the first frame of the current pass
    std::uint64_t m_Index = 0;
};

} // namespace Engine
