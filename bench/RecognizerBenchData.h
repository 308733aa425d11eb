#pragma once

#include "engine/tracking/MarkerRecognizer.h"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

// Reference sets and camera views the recogniser benchmarks measure on, generated from seeds.
// Extracting features for 10,000 pictures takes a while, so the features are cached in a file
// under the build folder and read back on later runs.
namespace RecognizerBenchData {

cv::Size MarkerSize(std::uint32_t seed);
cv::Mat MarkerPicture(std::uint32_t seed);

// Features of markers 0..count-1 (refused pictures are left out), from the cache when it has them.
std::vector<std::pair<std::uint32_t, Engine::ReferenceFeatures>>
ReferenceSet(const Engine::MarkerRecognizer& recognizer, std::size_t count, const std::string& cacheDir);

struct View {
    cv::Mat grey;
    std::uint32_t marker; // seed of the marker shown
    double coverage;      // share of the frame the marker covers
};

// A 640 × 480 frame showing marker `marker` under a random perspective, covering 10-50% of the
// frame, then blurred and JPEG-compressed.
View MakeView(std::uint32_t marker, std::uint32_t seed);
// A 640 × 480 frame of clutter without any marker.
cv::Mat MarkerFreeFrame(std::uint32_t seed);

} // namespace RecognizerBenchData
