/*
 * Decodes a video file on background threads and hands out RGBA frames by media time. The
 * constructor starts the picture thread, which opens the file, publishes its size and rate, may
 * start a second thread for the sound track, then fills a bounded queue. On the caller's side
 * TakeFrame empties that queue and gives pixel buffers back for reuse, while TakeAudio hands over
 * the finished track once. Both sides meet in Shared, under its mutex and one condition variable.
 * The destructor sets the stop flag and joins both threads before Shared goes.
 */
#include "engine/media/FfmpegVideoStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace Engine {

struct FfmpegVideoStream::Shared {
    std::string path;
    VideoOpenOptions options;

    mutable std::mutex mutex;
    // Signals both ways: new frames or a new state to a waiting caller, free room or a stop to the
    // picture thread. As the waiters differ, it is notified with notify_all.
    std::condition_variable changed;
    // Atomic because the read callback and the decoding loops test it without the mutex.
    std::atomic<bool> stop{false};

    Status status = Status::Opening;
    std::string error;
    VideoInfo info;
    std::deque<VideoFrame> queue;
    std::vector<std::vector<std::uint8_t>> spare; // pixel buffers handed back, for reuse
    // No more frames will be queued, though some may still wait to be taken.
    bool decodeDone = false;
    bool anyTaken = false;

    bool audioPending = false; // a sound track is being decoded
    bool audioReady = false;
    VideoAudio audio;

    std::thread pictures;
    std::thread sound; // started by the picture thread once it knows there is a sound track
};

namespace {

using Shared = FfmpegVideoStream::Shared;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct ResamplerFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

// Takes the mutex itself, so a caller must not already hold it: std::mutex is not recursive.
void Fail(Shared& shared, std::string why) {
    std::lock_guard lock(shared.mutex);
    shared.status = VideoStream::Status::Failed;
    shared.error = std::move(why);
    shared.changed.notify_all();
}

// Only what videos are made of. A downloaded file must reach none of FFmpeg's other readers:
// its picture formats (TIFF, JPEG 2000 ...), playlists that name other files or URLs, or decoders
// nobody here needs. The containers are FFmpeg's demuxer names, the decoders its decoder names.
constexpr const char* kContainers = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";
// One codec can appear under several names, as vp9 and libvpx-vp9 do, since the decoders present
// depend on how FFmpeg was built.
constexpr const char* kDecoders = "h264,hevc,vp8,vp9,libvpx,libvpx-vp9,av1,libdav1d,libaom-av1,mpeg4,"
                                  "aac,aac_fixed,mp3,mp3float,opus,libopus,vorbis,libvorbis";

bool Playable(AVCodecID id) {
    switch (id) {
    case AV_CODEC_ID_H264:
    case AV_CODEC_ID_HEVC:
    case AV_CODEC_ID_VP8:
    case AV_CODEC_ID_VP9:
    case AV_CODEC_ID_AV1:
    case AV_CODEC_ID_MPEG4:
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_MP3:
    case AV_CODEC_ID_OPUS:
    case AV_CODEC_ID_VORBIS:
        return true;
    default:
        return false;
    }
}

// FFmpeg polls this during blocking I/O; a nonzero result makes the call give up with an error.
int Interrupted(void* stop) {
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

// Opens `path` and the decoder of its best stream of `type`; an empty error means success. A
// read that blocks (a slow disk, a file on a network share) gives up as soon as `stop` is set,
// so stopping never waits on the file.
std::string OpenStream(const std::string& path, AVMediaType type, const std::atomic<bool>& stop,
                       FormatPtr& format, CodecPtr& codec, int& streamIndex) {
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return "Out of memory opening the video";
    raw->interrupt_callback.callback = Interrupted;
    // The cast only fits the void pointer FFmpeg takes; Interrupted just reads the flag. The flag
    // must outlive the format context.
    raw->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&stop);
    AVDictionary* allowed = nullptr;
    av_dict_set(&allowed, "format_whitelist", kContainers, 0);
    av_dict_set(&allowed, "codec_whitelist", kDecoders, 0);
    av_dict_set(&allowed, "protocol_whitelist", "file", 0);
    // On failure this frees the context itself.
    int rc = avformat_open_input(&raw, path.c_str(), nullptr, &allowed);
    // Freed before the result is checked, so both outcomes release it; FFmpeg leaves the entries
    // it did not use in the dictionary.
    av_dict_free(&allowed);
    if (rc < 0) return "The video file cannot be opened: " + AvError(rc);
    // Ownership passes only after success. Had the smart pointer held the context during the open,
    // a failure would have freed it twice.
    format.reset(raw);
    rc = avformat_find_stream_info(format.get(), nullptr);
    if (rc < 0) return "The video file cannot be read: " + AvError(rc);
    const AVCodec* decoder = nullptr;
    streamIndex = av_find_best_stream(format.get(), type, -1, -1, &decoder, 0);
    if (streamIndex < 0 || !decoder)
        return type == AVMEDIA_TYPE_VIDEO ? "The file holds no video that can be decoded" : "no sound";
    if (!Playable(decoder->id))
        return std::string("The video's ") + (type == AVMEDIA_TYPE_VIDEO ? "picture" : "sound") + " is " +
               decoder->name + ", which is not played here";
    codec.reset(avcodec_alloc_context3(decoder));
    if (!codec) return "Out of memory opening the video";
    AVStream* stream = format->streams[streamIndex];
    // Brings over what the container knows, such as picture size and codec extradata, which the
    // decoder may need when it is opened.
    rc = avcodec_parameters_to_context(codec.get(), stream->codecpar);
    if (rc < 0) return "The video's codec settings are unusable: " + AvError(rc);
    // Frame threads would add latency and compete with the game for cores; one is plenty for
    // the sizes a presentation shows.
    codec->thread_count = 1;
    AVDictionary* decoders = nullptr;
    // The codec context is separate from the format context, so the list given above does not
    // carry over to it.
    av_dict_set(&decoders, "codec_whitelist", kDecoders, 0);
    rc = avcodec_open2(codec.get(), decoder, &decoders);
    av_dict_free(&decoders);
    if (rc < 0) return "The video's decoder cannot be opened: " + AvError(rc);
    // The demuxer may then drop the other streams' packets. Pictures and sound each open the file
    // through their own context, so neither loses packets to the other.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != streamIndex) format->streams[i]->discard = AVDISCARD_ALL;
    return {};
}

// Packets in, frames out, until the end of the file or `stop`; `emit` returns false to end early.
template <typename Emit>
void DecodeAll(AVFormatContext* format, AVCodecContext* codec, int streamIndex, const std::atomic<bool>& stop,
               Emit&& emit) {
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame) return;
    bool draining = false;
    while (!stop) {
        if (!draining) {
            int rc = av_read_frame(format, packet.get());
            // Any read error, not just the end of the file, ends the input. The null packet
            // switches the decoder to draining, so it gives out the frames it was still holding
            // back for reordering.
            if (rc < 0) {
                draining = true;
                avcodec_send_packet(codec, nullptr);
            } else {
                if (packet->stream_index == streamIndex) avcodec_send_packet(codec, packet.get());
                // A damaged packet is skipped: the decoder recovers at the next key frame.
                av_packet_unref(packet.get());
            }
        }
        int rc;
        // A packet may yield no frame, one or several. Emptying the decoder here also makes room
        // for the next packet, so sending it is not refused for waiting output.
        while ((rc = avcodec_receive_frame(codec, frame.get())) >= 0) {
            const bool more = emit(frame.get());
            // Released before either exit, so `emit` must copy whatever it wants to keep.
            av_frame_unref(frame.get());
            if (!more || stop) return;
        }
        // While draining, the end-of-stream code or a decoding error finishes the loop. Before
        // that, any negative code just leads on to the next packet.
        if (draining && rc != AVERROR(EAGAIN)) return;
    }
}

void DecodeSoundTrack(Shared* shared);

void DecodeSound(Shared* shared) {
    pthread_setname_np(pthread_self(), "video-sound");
    // An exception leaving a thread's function would end the whole program.
    try {
        DecodeSoundTrack(shared);
    } catch (const std::exception&) {
        // The pictures go on without their sound.
    }
    // Reached after success, early return and exception alike. If audioPending stayed set,
    // WaitUntilDecoded would go on waiting for sound that never comes.
    std::lock_guard lock(shared->mutex);
    shared->audioPending = false;
    shared->changed.notify_all();
}

void DecodeSoundTrack(Shared* shared) {
    FormatPtr format;
    CodecPtr codec;
    int streamIndex = -1;
    if (!OpenStream(shared->path, AVMEDIA_TYPE_AUDIO, shared->stop, format, codec, streamIndex).empty())
        return;
    // The resampler needs a definite speaker layout, while some streams give just a channel count;
    // two channels become stereo, for instance.
    if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&codec->ch_layout, codec->ch_layout.nb_channels);
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, shared->options.audioChannels);
    SwrContext* rawResampler = nullptr;
    if (swr_alloc_set_opts2(&rawResampler, &outLayout, AV_SAMPLE_FMT_S16, shared->options.audioFrequency,
                            &codec->ch_layout, codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0)
        return;
    std::unique_ptr<SwrContext, ResamplerFreer> resampler(rawResampler);
    if (swr_init(resampler.get()) < 0) return;

    // Two bytes for each signed 16-bit sample, so a stereo frame takes 4.
    const int frameBytes = shared->options.audioChannels * 2;
    std::vector<std::uint8_t> pcm;
    auto append = [&](const std::uint8_t** in, int samples) {
        // This is an upper bound that includes samples still buffered in the resampler. The buffer
        // grows by it and then shrinks to what was really written: in stereo, room for 1100 frames
        // adds 4400 bytes, and 1024 converted frames keep 4096 of them.
        const int room = swr_get_out_samples(resampler.get(), samples);
        if (room <= 0) return;
        const std::size_t old = pcm.size();
        pcm.resize(old + static_cast<std::size_t>(room) * frameBytes);
        std::uint8_t* out = pcm.data() + old;
        const int got = swr_convert(resampler.get(), &out, room, in, samples);
        pcm.resize(old + static_cast<std::size_t>(std::max(got, 0)) * frameBytes);
    };
    DecodeAll(format.get(), codec.get(), streamIndex, shared->stop, [&](AVFrame* frame) {
        append(const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        return true;
    });
    // A null input flushes the tail the resampler held back; without it the last few samples would
    // be lost.
    append(nullptr, 0);
    // A stopped decode is dropped, not published as a shortened track. Up to here `pcm` belongs to
    // this thread, so the mutex is held just for the handover.
    if (shared->stop || pcm.empty()) return;
    std::lock_guard lock(shared->mutex);
    shared->audio.frequency = shared->options.audioFrequency;
    shared->audio.channels = shared->options.audioChannels;
    shared->audio.pcm = std::move(pcm);
    shared->audioReady = true;
}

void DecodePictures(Shared* shared) {
    FormatPtr format;
    CodecPtr codec;
    int streamIndex = -1;
    if (std::string why =
            OpenStream(shared->path, AVMEDIA_TYPE_VIDEO, shared->stop, format, codec, streamIndex);
        !why.empty())
        return Fail(*shared, std::move(why));
    AVStream* stream = format->streams[streamIndex];
    // Also keeps zero out of the divisions that work out the scale.
    if (codec->width <= 0 || codec->height <= 0) return Fail(*shared, "The video has no picture size");

    // Proportions as shown, non-square pixels included, fitted into the size asked for.
    double shownWidth = codec->width;
    const AVRational pixelAspect = av_guess_sample_aspect_ratio(format.get(), stream, nullptr);
    if (pixelAspect.num > 0 && pixelAspect.den > 0) shownWidth *= av_q2d(pixelAspect);
    // The 1.0 prevents enlarging. A 640x480 picture with 3:2 pixels is shown as 960x480; fitted
    // into 480x480, the scale is min(1, 0.5, 1) = 0.5 and the output 480x240.
    const double scale = std::min({1.0, shared->options.maxWidth / shownWidth,
                                   shared->options.maxHeight / static_cast<double>(codec->height)});
    // Clearing the lowest bit rounds down to an even number, so 427 becomes 426, and the floor of
    // 2 keeps a tiny result from reaching zero.
    const int outWidth = std::max(2, static_cast<int>(shownWidth * scale) & ~1);
    const int outHeight = std::max(2, static_cast<int>(codec->height * scale) & ~1);

    VideoInfo info;
    info.width = outWidth;
    info.height = outHeight;
    info.frameRate = av_q2d(av_guess_frame_rate(format.get(), stream, nullptr));
    // An unknown rate comes back as 0, and the rate is a divisor below for frames without a
    // timestamp.
    if (info.frameRate <= 0) info.frameRate = 30;
    // FFmpeg counts this in microseconds, so 12500000 gives 12.5 seconds; an unknown duration
    // leaves the field's default.
    if (format->duration != AV_NOPTS_VALUE)
        info.duration = static_cast<double>(format->duration) / AV_TIME_BASE;
    {
        AVFormatContext* probe = format.get();
        for (unsigned i = 0; i < probe->nb_streams; ++i)
            if (probe->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) info.hasAudio = true;
    }
    {
        // Ready and audioPending change under one lock, so WaitUntilDecoded cannot see the stream
        // ready without also seeing that sound is on its way.
        std::lock_guard lock(shared->mutex);
        shared->info = info;
        shared->status = VideoStream::Status::Ready;
        shared->audioPending = shared->options.decodeAudio && info.hasAudio;
        shared->changed.notify_all();
    }
    if (shared->options.decodeAudio && info.hasAudio) {
        // Only this thread ever sets `sound`, and the stream reads it after joining this thread.
        try {
            shared->sound = std::thread(DecodeSound, shared);
        } catch (const std::exception&) {
            // No sound thread exists to clear the flag, so it is cleared here and the pictures go
            // on alone.
            std::lock_guard lock(shared->mutex);
            shared->audioPending = false;
        }
    }

    const double timeBase = av_q2d(stream->time_base);
    // Timestamps need not begin at zero; subtracting the start makes the first pictures fall near
    // time 0.
    const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    SwsContext* scaler = nullptr;
    std::int64_t index = 0;
    // With a limit of 0 the wait below could end only by stopping.
    const std::size_t ahead = static_cast<std::size_t>(std::max(1, shared->options.framesAhead));
    DecodeAll(format.get(), codec.get(), streamIndex, shared->stop, [&](AVFrame* frame) {
        std::vector<std::uint8_t> pixels;
        {
            std::unique_lock lock(shared->mutex);
            // Holds decoding back while the queue is full, which bounds the memory used. TakeFrame
            // wakes it after removing frames, the destructor after setting `stop`.
            shared->changed.wait(lock, [&] { return shared->stop || shared->queue.size() < ahead; });
            if (shared->stop) return false;
            if (!shared->spare.empty()) {
                pixels = std::move(shared->spare.back());
                shared->spare.pop_back();
            }
        }
        // Reuses the scaler while the input stays the same and replaces it when the frame size or
        // pixel format changes midway, so the output keeps the published size. The mutex is not
        // held during this slow step, and the caller can go on taking frames.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                      static_cast<AVPixelFormat>(frame->format), outWidth, outHeight,
                                      AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        // A frame that cannot be converted is skipped without using up an index.
        if (!scaler) return true;
        pixels.resize(static_cast<std::size_t>(outWidth) * outHeight * 4);
        std::uint8_t* planes[1] = {pixels.data()};
        const int strides[1] = {outWidth * 4};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);

        VideoFrame out;
        out.width = outWidth;
        out.height = outHeight;
        out.index = index;
        const std::int64_t pts = frame->best_effort_timestamp;
        // With a time base of 1/1000, a start of 200 and a timestamp of 1700, the time is 1.5 s.
        // Without a timestamp, index 45 at 30 frames a second also gives 1.5 s.
        out.time = pts != AV_NOPTS_VALUE ? static_cast<double>(pts - start) * timeBase
                                         : static_cast<double>(index) / info.frameRate;
        out.pixels = std::move(pixels);
        ++index;
        std::lock_guard lock(shared->mutex);
        shared->queue.push_back(std::move(out));
        shared->changed.notify_all();
        return true;
    });
    sws_freeContext(scaler);

    std::lock_guard lock(shared->mutex);
    // A stream already reported Ready can thus still turn to Failed. A stop before the first frame
    // is not counted as a failure.
    if (index == 0 && !shared->stop) {
        shared->status = VideoStream::Status::Failed;
        shared->error = "The video holds no picture that can be decoded";
    }
    shared->decodeDone = true;
    shared->changed.notify_all();
}

} // namespace

FfmpegVideoStream::FfmpegVideoStream(std::string path, VideoOpenOptions options)
    : m_Shared(std::make_unique<Shared>()) {
    m_Shared->path = std::move(path);
    m_Shared->options = options;
    try {
        // The thread borrows a raw pointer, which stays valid because the destructor joins the
        // threads before m_Shared is released.
        m_Shared->pictures = std::thread([shared = m_Shared.get()] {
            pthread_setname_np(pthread_self(), "video-pictures");
            try {
                DecodePictures(shared);
            } catch (const std::exception& e) {
                // Fail locks and unlocks within the call, so the lock for decodeDone has to come
                // after it.
                Fail(*shared, std::string("The video cannot be decoded: ") + e.what());
                std::lock_guard lock(shared->mutex);
                shared->decodeDone = true;
            }
        });
    } catch (const std::exception& e) {
        // The constructor does not pass this on; the caller finds a stream whose status is Failed.
        Fail(*m_Shared, std::string("No thread to decode the video: ") + e.what());
    }
}

FfmpegVideoStream::~FfmpegVideoStream() {
    {
        // Setting the flag under the mutex closes the gap between the picture thread testing its
        // condition and going to sleep, where the notification would otherwise be missed.
        std::lock_guard lock(m_Shared->mutex);
        m_Shared->stop = true;
        m_Shared->changed.notify_all();
    }
    // The order matters: the picture thread is the one that assigns `sound`, so that member is
    // settled only once this join returns.
    if (m_Shared->pictures.joinable()) m_Shared->pictures.join();
    if (m_Shared->sound.joinable()) m_Shared->sound.join();
}

VideoStream::Status FfmpegVideoStream::status() const {
    std::lock_guard lock(m_Shared->mutex);
    return m_Shared->status;
}

std::string FfmpegVideoStream::error() const {
    std::lock_guard lock(m_Shared->mutex);
    return m_Shared->error;
}

VideoInfo FfmpegVideoStream::info() const {
    std::lock_guard lock(m_Shared->mutex);
    return m_Shared->info;
}

// Moves on to the newest frame due at `mediaTime`, passing over older ones. With frames at 0,
// 0.04, 0.08 and 0.12, a call for 0.09 ends with the one at 0.08 and leaves 0.12 queued. When
// nothing new is due it returns false and leaves `frame` as it was.
bool FfmpegVideoStream::TakeFrame(double mediaTime, VideoFrame& frame) {
    std::lock_guard lock(m_Shared->mutex);
    auto& queue = m_Shared->queue;
    bool taken = false;
    auto takeFront = [&] {
        // The buffer of the frame being replaced goes back to the decoder, including those of
        // frames passed over in the same call. A fresh VideoFrame has no buffer to return.
        if (frame.pixels.capacity() > 0) m_Shared->spare.push_back(std::move(frame.pixels));
        frame = std::move(queue.front());
        queue.pop_front();
        taken = true;
    };
    // The very first frame is given out whatever its time, so there is a picture to show even if
    // the stream starts later than `mediaTime`.
    if (!m_Shared->anyTaken && !queue.empty()) takeFront();
    while (!queue.empty() && queue.front().time <= mediaTime + 1e-4)
        takeFront();
    if (taken) {
        m_Shared->anyTaken = true;
        m_Shared->changed.notify_all();
    }
    return taken;
}

bool FfmpegVideoStream::HasEnded() const {
    std::lock_guard lock(m_Shared->mutex);
    // Decoding runs ahead of playback, so the end also requires that the last queued frames have
    // been taken.
    return m_Shared->decodeDone && m_Shared->queue.empty();
}

bool FfmpegVideoStream::TakeAudio(VideoAudio& audio) {
    std::lock_guard lock(m_Shared->mutex);
    if (!m_Shared->audioReady) return false;
    // Cleared because the samples are moved out; later calls return false, as they do while the
    // track is still being decoded or when there is none.
    m_Shared->audioReady = false;
    audio = std::move(m_Shared->audio);
    return true;
}

// Blocks the caller until a frame for `mediaTime` is queued or no more progress can be expected,
// and until any pending sound track has been decoded in full.
void FfmpegVideoStream::WaitUntilDecoded(double mediaTime) {
    std::unique_lock lock(m_Shared->mutex);
    const std::size_t ahead = static_cast<std::size_t>(std::max(1, m_Shared->options.framesAhead));
    m_Shared->changed.wait(lock, [&] {
        const auto& s = *m_Shared;
        if (s.status == Status::Failed) return true;
        if (s.status == Status::Opening || s.audioPending) return false;
        // A full queue has to count as done: the picture thread sleeps until TakeFrame makes room,
        // so waiting for a later time would never end. With 4 frames ahead at 25 a second, the
        // queue may stop at 0.12 even when 1.0 was asked for.
        return s.decodeDone || s.queue.size() >= ahead ||
               (!s.queue.empty() && s.queue.back().time >= mediaTime - 1e-4);
    });
}

} // namespace Engine
