#pragma once

#include "TestPictures.h"

#include <opencv2/core.hpp>

#include <filesystem>

// Pictures drawn with OpenCV as files: encoded by the formats' own libraries (TestPictures) and
// read back by the engine's decoder, as the app reads them, so no test or benchmark links
// OpenCV's codecs.
class MatPictures {
public:
    // `image` is 8-bit grey, BGR or BGRA, as OpenCV draws.
    static TestPictures::Bytes Png(const cv::Mat& image);
    static TestPictures::Bytes Jpeg(const cv::Mat& image, int quality);
    static void Write(const std::filesystem::path& file, const TestPictures::Bytes& bytes);

    // Empty when the engine's decoder refuses the bytes.
    static cv::Mat DecodeBgr(const TestPictures::Bytes& bytes);
    static cv::Mat DecodeGrey(const TestPictures::Bytes& bytes);
};
