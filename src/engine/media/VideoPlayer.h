#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoStream.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Engine {

// Plays a local video file into a texture, once (no looping), on the engine's clock: the picture
// shown is the one due at the time since `Play`. Decoding runs on the `VideoDecoder` service's
// threads; a frame whose picture is not decoded yet keeps the last one, it never waits.
class VideoPlayer : public Component {
public:
    std::string url;
    // Made on the first picture when empty; takes the video's size, proportions kept, within
    // `maxTextureSize` on either side.
    TexturePtr targetTexture;
    int maxTextureSize = 1024;
    // Where the video's own sound plays; with none, or with `playOwnAudio` clear, it is silent.
    Ref<AudioSource> audioSource;
    bool playOwnAudio = true;

    std::function<void(VideoPlayer&, const std::string&)> errorReceived;
    std::function<void(VideoPlayer&)> loopPointReached; // the last picture's time is over

    void Play();
    void Stop();
    bool IsPlaying() const { return m_Playing; }
    bool IsLooping() const { return false; }

    // Seconds on the media clock; 0 when stopped.
    double time() const;
    // Index of the picture in `targetTexture`; -1 before the first.
    std::int64_t frame() const { return m_Frame; }
    // Width over height of the pictures; 0 until the file has been opened.
    float aspectRatio() const { return m_AspectRatio; }
    const std::string& lastError() const { return m_LastError; }
    // The open stream, for tests and benchmarks that wait on the decoder.
    VideoStream* stream() const { return m_Stream.get(); }

protected:
    void Update() override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    void Fail(const std::string& why);
    void Finish();
    void StartOwnAudio(VideoAudio audio);

    std::unique_ptr<VideoStream> m_Stream;
    VideoFrame m_Shown;
    bool m_Playing = false;
    bool m_OwnAudioStarted = false;
    double m_StartTime = 0;
    double m_FrameRate = 30;
    std::int64_t m_Frame = -1;
    float m_AspectRatio = 0;
    std::string m_LastError;
};

} // namespace Engine
