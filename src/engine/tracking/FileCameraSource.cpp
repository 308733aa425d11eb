/*
 * Turns a picture or a video at a path into camera frames. Open tells the two apart by the leading
 * bytes, then keeps the picture's pixels or starts a video stream for Read to draw on. Time comes
 * from counting frames, not from a clock: m_Index runs on through the loops of a video, while
 * m_PassStart marks where the current pass began. Read returns false until Open has succeeded.
 */
#include "engine/tracking/FileCameraSource.h"

#include "engine/media/ImageDecoder.h"
#include "engine/media/PictureHeader.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace Engine {
namespace {

// Enough for the signature of every picture format we decode, without reading a whole video to
// find out that it is one.
constexpr std::size_t kHeaderBytes = 64;

// A limit of 0 reads the whole file. A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadBytes(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes;
    if (limit == 0) {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return bytes;
    }
    bytes.resize(limit);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
    // Cut to what was really read, so a 10-byte file gives 10 bytes and not 64 padded with zeros.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

} // namespace

FileCameraSource::FileCameraSource(std::string path) : m_Path(std::move(path)) {}

FileCameraSource::~FileCameraSource() = default;

Result<void> FileCameraSource::Open() {
    Close();
    m_Index = 0;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(m_Path, ec)) return Failure{m_Path + " is not a file"};
    if (PictureHeader::Identify(ReadBytes(m_Path, kHeaderBytes))) {
        const auto decoded = ImageDecoder::Decode(ReadBytes(m_Path, 0));
        if (!decoded) return Failure{m_Path + ": " + decoded.error()};
        const TexturePtr& picture = *decoded;
        m_StillWidth = picture->width();
        m_StillHeight = picture->height();
        m_Still = std::move(picture->pixels());
        m_FrameRate = 30;
        return {};
    }
    return OpenVideo();
}

Result<void> FileCameraSource::OpenVideo() {
    if (!m_Decoder) m_Decoder = VideoDecoder::CreateDesktop();
    VideoOpenOptions options;
    options.maxWidth = options.maxHeight = MaxVideoSide;
    m_Video = m_Decoder->Open(m_Path, options);
    m_Video->WaitUntilDecoded(0);
    if (m_Video->status() != VideoStream::Status::Ready) {
        // Fetched before the reset, which destroys the stream being asked.
        const std::string why = m_Video->error();
        m_Video.reset();
        return Failure{m_Path + " is neither a picture nor a video that can be read: " + why};
    }
    const double fps = m_Video->info().frameRate;
    // A rate of 0, NaN or 1000 becomes 30, so Read never divides by zero.
    m_FrameRate = fps > 1 && fps < 241 ? fps : 30;
    // Read also comes here to loop. If a 30 fps clip ends at index 300, media time restarts at 0
    // while the frames' own time goes on from 10 s.
    m_PassStart = m_Index;
    return {};
}

bool FileCameraSource::Read(CameraFrame& frame) {
    const double seconds = static_cast<double>(m_Index) / m_FrameRate;
    if (!m_Still.empty()) {
        FillFrameFromRgba(frame, m_StillWidth, m_StillHeight, m_Still.data(), m_Index++, seconds);
        return true;
    }
    if (!m_Video) return false;
    const double mediaTime = static_cast<double>(m_Index - m_PassStart) / m_FrameRate;
    m_Video->WaitUntilDecoded(mediaTime);
    if (!m_Video->TakeFrame(mediaTime, m_Picture) && m_Video->HasEnded()) {
        // Loop, so a short clip keeps the scanner fed.
        if (!OpenVideo()) return false;
        m_Video->WaitUntilDecoded(0);
        if (!m_Video->TakeFrame(0, m_Picture)) return false;
    }
    // Between two pictures of a video with gaps the last one stays on screen.
    if (m_Picture.pixels.empty()) return false;
    FillFrameFromRgba(frame, m_Picture.width, m_Picture.height, m_Picture.pixels.data(), m_Index++, seconds);
    return true;
}

// Read takes a non-empty m_Still for a picture, so it has to be emptied before a reopened source
// can play a video. m_Decoder is kept for reuse.
void FileCameraSource::Close() {
    m_Video.reset();
    m_Picture = {};
    m_Still.clear();
    m_Still.shrink_to_fit();
}

} // namespace Engine
