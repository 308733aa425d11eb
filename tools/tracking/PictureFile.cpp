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
    const Engine::TexturePtr texture = Engine::ImageDecoder::Decode(bytes, &error);
    if (!texture) {
        if (error.empty()) error = "the picture could not be decoded";
        return {};
    }
    return Engine::MarkerRecognizer::GreyFromRgba(texture->width(), texture->height(),
                                                  texture->pixels().data());
}
