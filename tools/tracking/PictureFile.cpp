/*
 * Turns a picture file into a grey cv::Mat through the engine's decoder and the marker
 * recogniser's own grey conversion; on failure the Mat is empty and `error` holds the reason,
 * while success leaves `error` untouched.
 */
#include "PictureFile.h"

#include "engine/media/ImageDecoder.h"
#include "engine/tracking/MarkerRecognizer.h"

#include <fstream>
#include <iterator>
#include <vector>

cv::Mat PictureFile::ReadGrey(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "the file cannot be opened";
        return {};
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const auto decoded = Engine::ImageDecoder::Decode(bytes);
    if (!decoded) {
        // An empty decoder message is replaced, so a failure here still gives a reason.
        error = decoded.error().empty() ? "the picture could not be decoded" : decoded.error();
        return {};
    }
    const Engine::TexturePtr& texture = *decoded;
    return Engine::MarkerRecognizer::GreyFromRgba(texture->width(), texture->height(),
                                                  texture->pixels().data());
}
