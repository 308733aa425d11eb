/*
 * Converts between OpenCV pictures and encoded files for tests. Writing takes 8-bit pictures in
 * OpenCV's blue-first order, packs their rows without gaps and encodes them as PNG or JPEG bytes.
 * Reading goes through the engine's own decoder, then converts its RGBA to BGR or grey, with an
 * empty picture standing for a failed decode.
 */
#include "MatPictures.h"

#include "engine/media/ImageDecoder.h"

#include <opencv2/imgproc.hpp>
#include <png.h>
#include <turbojpeg.h>

#include <fstream>
#include <stdexcept>

namespace {

// A view into a larger picture has gaps between its rows; cloning closes them, so that Flat can
// copy one unbroken range. A picture without gaps is returned sharing its pixels.
cv::Mat Continuous(const cv::Mat& image) {
    if (image.depth() != CV_8U) throw std::invalid_argument("only 8-bit pictures are written");
    return image.isContinuous() ? image : image.clone();
}

TestPictures::Bytes Flat(const cv::Mat& image) {
    return TestPictures::Bytes(image.data, image.data + image.total() * image.elemSize());
}

cv::Mat DecodeRgba(const TestPictures::Bytes& bytes) {
    auto decoded = Engine::ImageDecoder::Decode(bytes);
    if (!decoded) return {};
    const Engine::TexturePtr& texture = *decoded;
    // This Mat only borrows the texture's pixels, which may go away with `decoded`, so the clone
    // is what makes the result own its data.
    return cv::Mat(texture->height(), texture->width(), CV_8UC4,
                   const_cast<std::uint8_t*>(texture->pixels().data()))
        .clone();
}

} // namespace

TestPictures::Bytes MatPictures::Png(const cv::Mat& image) {
    const cv::Mat in = Continuous(image);
    TestPictures::PngLayout layout;
    layout.width = in.cols;
    layout.height = in.rows;
    layout.bitDepth = 8;
    cv::Mat rows;
    switch (in.channels()) {
    case 1:
        layout.colourType = PNG_COLOR_TYPE_GRAY;
        rows = in;
        break;
    case 3:
        layout.colourType = PNG_COLOR_TYPE_RGB;
        cv::cvtColor(in, rows, cv::COLOR_BGR2RGB);
        break;
    case 4:
        layout.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        cv::cvtColor(in, rows, cv::COLOR_BGRA2RGBA);
        break;
    default:
        throw std::invalid_argument("a PNG is grey, BGR or BGRA");
    }
    layout.rows = Flat(rows);
    return TestPictures::Png(layout);
}

TestPictures::Bytes MatPictures::Jpeg(const cv::Mat& image, int quality) {
    // Colour at half resolution in both directions, as cameras and most servers write it.
    const cv::Mat in = Continuous(image);
    const int format = in.channels() == 1 ? TJPF_GRAY : in.channels() == 3 ? TJPF_BGR : TJPF_BGRA;
    tjhandle tj = tjInitCompress();
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // The 0 after the width tells turbojpeg that rows are tightly packed, which Continuous has
    // ensured.
    const int failed = tjCompress2(tj, in.data, in.cols, 0, in.rows, format, &data, &size,
                                   format == TJPF_GRAY ? TJSAMP_GRAY : TJSAMP_420, quality, 0);
    // On failure the copy is empty, and the throw waits until the buffer and the handle are
    // released.
    TestPictures::Bytes out(data, data + (failed ? 0 : size));
    tjFree(data);
    tjDestroy(tj);
    if (failed) throw std::runtime_error("turbojpeg could not write the picture");
    return out;
}

void MatPictures::Write(const std::filesystem::path& file, const TestPictures::Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Catches a file that did not open as well as a failed write, since either leaves the stream
    // in a failed state.
    if (!out) throw std::runtime_error("could not write " + file.string());
}

cv::Mat MatPictures::DecodeBgr(const TestPictures::Bytes& bytes) {
    cv::Mat rgba = DecodeRgba(bytes), bgr;
    if (rgba.empty()) return {};
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    return bgr;
}

cv::Mat MatPictures::DecodeGrey(const TestPictures::Bytes& bytes) {
    cv::Mat rgba = DecodeRgba(bytes), grey;
    if (rgba.empty()) return {};
    cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
    return grey;
}
