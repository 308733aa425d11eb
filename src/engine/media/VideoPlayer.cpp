/*
 * Shows a video's pictures on the engine clock and starts its sound once the track is decoded.
 * `Play` opens the stream and starts the clock; `Update` then polls the stream, moves each due
 * picture into the texture and hands over the sound. A run ends through `Stop`, `Fail` or
 * `Finish`, which drop the stream, while the last picture stays in the texture.
 */
#include "engine/media/VideoPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/media/AudioOutput.h"
#include "engine/media/VideoDecoder.h"

#include <utility>

namespace Engine {

void VideoPlayer::Play() {
    Stop();
    m_LastError.clear();
    VideoOpenOptions options;
    options.maxWidth = options.maxHeight = maxTextureSize;
    if (playOwnAudio && audioSource) {
        if (AudioOutput& output = services().Get<AudioOutput>(); output.Open()) {
            options.decodeAudio = true;
            options.audioFrequency = output.Frequency();
            options.audioChannels = output.Channels();
        }
    }
    m_Stream = services().Get<VideoDecoder>().Open(url, options);
    m_Playing = true;
    // The clock starts now and not when the file is open, so pictures that fall due during a slow
    // opening are skipped.
    m_StartTime = Time::time();
    m_Frame = -1;
}

void VideoPlayer::Stop() {
    // The stream's threads wind down on their own; nothing here waits for them.
    m_Stream.reset();
    // Only sound this player started is stopped. `Finish` leaves the flag set, so a later `Stop`
    // or `Play` still ends a track that outlasts the pictures.
    if (m_OwnAudioStarted && audioSource) audioSource->Stop();
    m_OwnAudioStarted = false;
    m_Playing = false;
    m_Shown = {}; // the spare picture buffer goes too
}

double VideoPlayer::time() const {
    return m_Playing ? Time::time() - m_StartTime : 0;
}

void VideoPlayer::Update() {
    if (!m_Playing || !m_Stream) return;
    switch (m_Stream->status()) {
    case VideoStream::Status::Opening:
        return;
    case VideoStream::Status::Failed:
        return Fail(m_Stream->error());
    case VideoStream::Status::Ready:
        break;
    }
    const VideoInfo info = m_Stream->info();
    // A file that gives no rate keeps the last one, 30 at first, so the division at the end never
    // sees zero.
    if (info.frameRate > 0) m_FrameRate = info.frameRate;
    if (info.height > 0) m_AspectRatio = static_cast<float>(info.width) / static_cast<float>(info.height);

    const double now = time();
    if (m_Stream->TakeFrame(now, m_Shown)) {
        if (!targetTexture) targetTexture = std::make_shared<Texture>();
        targetTexture->streaming = true;
        if (targetTexture->width() != m_Shown.width || targetTexture->height() != m_Shown.height ||
            targetTexture->IsRenderTarget()) {
            targetTexture->SetPixels(m_Shown.width, m_Shown.height, m_Shown.pixels);
        } else {
            // The old picture's buffer goes back to the decoder with the next frame taken.
            std::swap(targetTexture->pixels(), m_Shown.pixels);
            targetTexture->MarkChanged();
        }
        m_Frame = m_Shown.index;
    }
    VideoAudio audio;
    if (m_Stream->TakeAudio(audio)) StartOwnAudio(std::move(audio));
    // The last picture keeps its full duration: at 25 pictures a second, one due at 9.96 s ends
    // the video at 10.00 s.
    if (m_Stream->HasEnded() && now >= m_Shown.time + 1.0 / m_FrameRate) Finish();
}

void VideoPlayer::StartOwnAudio(VideoAudio audio) {
    if (!audioSource || !playOwnAudio) return;
    // The sound track is decoded while the pictures already run: start it where they are.
    const std::size_t frameBytes = static_cast<std::size_t>(audio.channels) * 2;
    // Cut to whole sample frames before multiplying, so the channels stay aligned: 0.5 s of 44100
    // Hz stereo skips 22050 frames of 4 bytes, 88200 bytes.
    const std::size_t skip = static_cast<std::size_t>(time() * audio.frequency) * frameBytes;
    if (skip >= audio.pcm.size()) return;
    audio.pcm.erase(audio.pcm.begin(), audio.pcm.begin() + static_cast<std::ptrdiff_t>(skip));
    auto clip = AudioClip::FromPcm(std::move(audio.pcm), url);
    if (!clip) {
        Log::Warning("The sound of video {0} cannot be played: {1}", url, clip.error());
        return;
    }
    audioSource->clip = *clip;
    audioSource->Play();
    m_OwnAudioStarted = true;
}

void VideoPlayer::Fail(const std::string& why) {
    m_LastError = why;
    Log::Error("Video {0}: {1}", url, why);
    // Stopped before the callback, so a callback that calls `Play` again keeps its new stream.
    Stop();
    if (errorReceived) errorReceived(*this, why);
}

void VideoPlayer::Finish() {
    // As in `Fail`, the state is cleared first so the callback may call `Play`. Sound that is
    // still running is left to play out.
    m_Stream.reset();
    m_Playing = false;
    if (loopPointReached) loopPointReached(*this);
}

} // namespace Engine
