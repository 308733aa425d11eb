#pragma once

// Pictures between the two forms the tests hold them in: BGR matrices, as the camera sources
// film them, and RGBA textures, as the app keeps its markers.
#include "engine/render/Texture.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace ZentrelTest {

inline Engine::TexturePtr TextureOf(const cv::Mat& bgr) {
    cv::Mat rgba;
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    auto t = std::make_shared<Engine::Texture>();
    t->SetPixels(rgba.cols, rgba.rows, std::vector<std::uint8_t>(rgba.data, rgba.data + rgba.total() * 4));
    return t;
}

inline cv::Mat BgrOf(const Engine::Texture& texture) {
    const cv::Mat rgba(texture.height(), texture.width(), CV_8UC4,
                       const_cast<std::uint8_t*>(texture.pixels().data()));
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    return bgr;
}

} // namespace ZentrelTest
