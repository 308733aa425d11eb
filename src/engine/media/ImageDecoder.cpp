/*
 * Checks the size declared in the header first, then has OpenCV decode the bytes, brings the depth
 * and channel count that come out to 8-bit RGBA and copies the result into a new texture. Refusals
 * go through one lambda that stores the reason, if the caller wants it, and returns null. Errors
 * that OpenCV throws end in the same null result.
 */
#include "engine/media/ImageDecoder.h"

#include "engine/media/PictureHeader.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace Engine {

TexturePtr ImageDecoder::Decode(const std::vector<std::uint8_t>& bytes, std::string* error) {
    auto fail = [&](const std::string& why) -> TexturePtr {
        if (error) *error = why;
        return nullptr;
    };
    if (bytes.empty()) return fail("The picture data is empty");
    const auto size = PictureHeader::Read(bytes);
    if (!size) return fail("The data is not a picture in a known format");
    if (size->width == 0 || size->height == 0) return fail("The picture has no pixels");
    // Both limits count: 8000 x 4000 is exactly 32,000,000 pixels and passes, while 8000 x 5000
    // fits on each side but is refused for its total.
    if (size->width > MaxSide || size->height > MaxSide ||
        std::uint64_t{size->width} * size->height > MaxPixels)
        return fail("The picture is " + std::to_string(size->width) + " x " + std::to_string(size->height) +
                    " pixels, more than the " + std::to_string(MaxSide) + " a side and " +
                    std::to_string(MaxPixels) + " in all that are decoded");
    try {
        // Wraps the bytes without copying them; the cast is needed because this Mat constructor
        // takes a writable pointer.
        cv::Mat encoded(1, static_cast<int>(bytes.size()), CV_8UC1, const_cast<std::uint8_t*>(bytes.data()));
        cv::Mat decoded = cv::imdecode(encoded, cv::IMREAD_UNCHANGED);
        if (decoded.empty()) return fail("The data is not a picture in a known format");
        if (decoded.depth() != CV_8U) {
            cv::Mat narrowed;
            // 65535 / 257 is 255, so 16-bit pictures keep their full range; float ones are taken
            // to run from 0 to 1.
            double scale =
                decoded.depth() == CV_16U ? 1.0 / 257.0 : (decoded.depth() == CV_32F ? 255.0 : 1.0);
            decoded.convertTo(narrowed, CV_8U, scale);
            decoded = narrowed;
        }
        cv::Mat rgba;
        switch (decoded.channels()) {
        case 1:
            cv::cvtColor(decoded, rgba, cv::COLOR_GRAY2RGBA);
            break;
        case 3:
            cv::cvtColor(decoded, rgba, cv::COLOR_BGR2RGBA);
            break;
        case 4:
            cv::cvtColor(decoded, rgba, cv::COLOR_BGRA2RGBA);
            break;
        default:
            return fail("The picture has an unsupported channel layout");
        }
        // The copy below reads one block of width x height x 4 bytes, so the rows must have no
        // gaps between them.
        if (!rgba.isContinuous()) rgba = rgba.clone();
        std::vector<std::uint8_t> pixels(rgba.data, rgba.data + rgba.total() * 4);
        auto texture = std::make_shared<Texture>();
        texture->SetPixels(rgba.cols, rgba.rows, std::move(pixels));
        return texture;
    } catch (const cv::Exception& e) {
        return fail(std::string("The picture could not be decoded: ") + e.what());
    }
}

} // namespace Engine
