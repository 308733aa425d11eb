/*
 * Saves a picture as an image file through OpenCV, turning an empty size, a failed write or an
 * OpenCV exception into false and a message.
 */
#include "engine/render/PngWriter.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>

namespace Engine {

bool PngWriter::Write(const std::string& path, const Texture& picture, std::string* error) {
    if (picture.width() <= 0 || picture.height() <= 0) {
        if (error) *error = "empty picture";
        return false;
    }
    try {
        // The matrix borrows the picture's memory without copying. It is only read, as the
        // converted pixels go into `bgra`, the channel order imwrite expects.
        cv::Mat rgba(picture.height(), picture.width(), CV_8UC4,
                     const_cast<std::uint8_t*>(picture.pixels().data()));
        cv::Mat bgra;
        cv::cvtColor(rgba, bgra, cv::COLOR_RGBA2BGRA);
        auto parent = std::filesystem::path(path).parent_path();
        std::error_code ec;
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        if (!cv::imwrite(path, bgra)) {
            if (error) *error = "cannot write " + path;
            return false;
        }
    } catch (const cv::Exception& e) {
        if (error) *error = e.what();
        return false;
    }
    return true;
}

} // namespace Engine
