#pragma once

#include <opencv2/core.hpp>

#include <filesystem>
#include <string>

// A picture file read as the tools need it: decoded by the engine's picture decoder, as the app
// decodes downloaded pictures, then turned grey as the scanner does.
class PictureFile {
public:
    // Empty, with the reason in `error`, when the file cannot be read or decoded.
    static cv::Mat ReadGrey(const std::filesystem::path& file, std::string& error);
};
