/*
 * Turns seed numbers into marker pictures, feature sets and camera frames, so runs with the same
 * seeds measure the same input. ReferenceSet first tries a binary cache; when that cannot be read
 * to its end, it extracts features on several threads and writes the cache anew. MakeView picks a
 * pose by repeated tries, then draws the marker over clutter and degrades the frame, while
 * MarkerFreeFrame goes straight from clutter to JPEG. The reader and writer in ReferenceSet must
 * keep the same field order.
 */
#include "RecognizerBenchData.h"
#include "MatPictures.h"

#include "engine/tracking/SyntheticScenery.h"

#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace RecognizerBenchData {

using Engine::ReferenceFeatures;
using Engine::SyntheticScenery;

namespace {

// Part of the cache's file name. Raise it when the layout, the marker pictures or the feature
// extraction change, or old features are read back as current.
constexpr std::uint32_t kCacheVersion = 5;

// Copies the value's raw bytes, so T must be trivially copyable and the file suits only machines
// with the same type layout.
template <typename T> void Put(std::ostream& out, const T& v) {
    out.write(reinterpret_cast<const char*>(&v), sizeof v);
}
template <typename T> bool Take(std::istream& in, T& v) {
    return static_cast<bool>(in.read(reinterpret_cast<char*>(&v), sizeof v));
}

// Shoelace formula over corners in order around the quad. Corners (0,0), (2,0), (2,1), (0,1) sum
// to 4, giving area 2; abs makes the winding irrelevant.
double QuadArea(const std::array<cv::Point2f, 4>& q) {
    double a = 0;
    for (int i = 0; i < 4; ++i)
        a += q[i].x * q[(i + 1) % 4].y - q[(i + 1) % 4].x * q[i].y;
    return std::abs(a / 2);
}

} // namespace

// The seed's remainder picks the shape: seed 7 gives index 3, 480 × 300.
cv::Size MarkerSize(std::uint32_t seed) {
    static const cv::Size sizes[] = {{480, 360}, {360, 480}, {420, 420}, {480, 300}};
    return sizes[seed % 4];
}

cv::Mat MarkerPicture(std::uint32_t seed) {
    return SyntheticScenery::Marker(MarkerSize(seed), seed);
}

std::vector<std::pair<std::uint32_t, ReferenceFeatures>>
ReferenceSet(const Engine::MarkerRecognizer& recognizer, std::size_t count, const std::string& cacheDir) {
    std::filesystem::create_directories(cacheDir);
    // The name holds the count asked for; the file's first field holds the number accepted, which
    // may be smaller.
    const auto path =
        cacheDir + "/references-" + std::to_string(count) + "-v" + std::to_string(kCacheVersion) + ".bin";
    std::vector<std::pair<std::uint32_t, ReferenceFeatures>> set;
    if (std::ifstream in{path, std::ios::binary}) {
        std::uint64_t n = 0;
        bool good = Take(in, n);
        // Stops at the first short read, which leaves good false and leads to a rebuild.
        for (std::uint64_t i = 0; good && i < n; ++i) {
            std::pair<std::uint32_t, ReferenceFeatures> entry;
            std::uint32_t features = 0;
            good = Take(in, entry.first) && Take(in, entry.second.width) && Take(in, entry.second.height) &&
                   Take(in, features);
            entry.second.points.resize(features);
            entry.second.descriptors.resize(features);
            entry.second.angles.resize(features);
            entry.second.octaves.resize(features);
            good = good &&
                   in.read(reinterpret_cast<char*>(entry.second.points.data()),
                           features * sizeof(cv::Point2f)) &&
                   in.read(reinterpret_cast<char*>(entry.second.descriptors.data()),
                           features * sizeof(Engine::BinaryDescriptor)) &&
                   in.read(reinterpret_cast<char*>(entry.second.angles.data()), features * sizeof(float)) &&
                   in.read(reinterpret_cast<char*>(entry.second.octaves.data()), features);
            set.push_back(std::move(entry));
        }
        if (good) return set;
        // Drops entries read before the failure, so they don't appear twice after the rebuild.
        set.clear();
    }

    std::vector<std::optional<ReferenceFeatures>> made(count);
    std::vector<std::thread> workers;
    const unsigned threads = 6; // the machine is shared
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Worker t takes t, t + 6, t + 12 and so on, so no two threads write the same slot of
            // made and no lock is needed.
            for (std::size_t i = t; i < count; i += threads) {
                auto features = recognizer.ExtractFeatures(MarkerPicture(static_cast<std::uint32_t>(i)));
                if (recognizer.Assess(features).IsAccepted()) made[i] = std::move(features);
            }
        });
    for (auto& w : workers)
        w.join();
    // Collecting by index keeps the set in seed order however the threads finished.
    for (std::size_t i = 0; i < count; ++i)
        if (made[i]) set.emplace_back(static_cast<std::uint32_t>(i), std::move(*made[i]));

    std::ofstream out(path + ".tmp", std::ios::binary | std::ios::trunc);
    Put(out, std::uint64_t(set.size()));
    for (const auto& [seed, f] : set) {
        Put(out, seed);
        Put(out, f.width);
        Put(out, f.height);
        // This one count sizes all four arrays on reading, so they must be equally long.
        Put(out, std::uint32_t(f.points.size()));
        out.write(reinterpret_cast<const char*>(f.points.data()), f.points.size() * sizeof(cv::Point2f));
        out.write(reinterpret_cast<const char*>(f.descriptors.data()),
                  f.descriptors.size() * sizeof(Engine::BinaryDescriptor));
        out.write(reinterpret_cast<const char*>(f.angles.data()), f.angles.size() * sizeof(float));
        out.write(reinterpret_cast<const char*>(f.octaves.data()), f.octaves.size());
    }
    out.close();
    // Closing flushes the last bytes, so the stream's state now covers the whole write. Renaming
    // only then keeps a half-written file from taking the cache's name.
    if (out) std::filesystem::rename(path + ".tmp", path);
    return set;
}

View MakeView(std::uint32_t marker, std::uint32_t seed) {
    // All random choices come from this one generator, so adding or reordering a draw changes
    // every later value of the view.
    std::mt19937 random(seed * 7777u + 3);
    std::uniform_real_distribution<double> unit(0, 1);
    const cv::Mat picture = MarkerPicture(marker);
    const auto k = Engine::CameraIntrinsics::FromFieldOfView(640, 480);
    const double frameArea = 640.0 * 480.0;
    View view;
    view.marker = marker;
    std::array<cv::Point2f, 4> corners{};
    for (int attempt = 0; attempt < 200; ++attempt) {
        const double coverage = 0.10 + 0.40 * unit(random);
        const double pitch = -40 + 80 * unit(random), yaw = -40 + 80 * unit(random),
                     roll = -180 + 360 * unit(random);
        Engine::MarkerPose pose = SyntheticScenery::PoseFromAngles(pitch, yaw, roll, {0, 0, 0.3});
        // Scale the distance until the marker covers the share wanted, then slide it somewhere
        // in the frame where all of it is visible.
        for (int i = 0; i < 4; ++i) {
            const double area = QuadArea(SyntheticScenery::ProjectCorners(picture.size(), 0.15, pose, k));
            // Area falls roughly with the square of distance: a marker at four times the wanted
            // area moves twice as far away. Tilt makes this inexact, hence the repeats.
            pose.translation[2] *= std::sqrt(area / (coverage * frameArea));
        }
        const double z = pose.translation[2];
        // Offsets grow with z, so the range of shifts in the image stays the same at every
        // distance.
        pose.translation[0] = (unit(random) - 0.5) * 0.5 * z;
        pose.translation[1] = (unit(random) - 0.5) * 0.4 * z;
        corners = SyntheticScenery::ProjectCorners(picture.size(), 0.15, pose, k);
        bool inside = true;
        for (const auto& c : corners)
            inside = inside && cv::Rect2f(2, 2, 636, 476).contains(c);
        if (inside) {
            // Measured from the final corners, since the slide can move the area off the drawn
            // target.
            view.coverage = QuadArea(corners) / frameArea;
            break;
        }
    }
    cv::Mat frame = SyntheticScenery::Clutter({640, 480}, seed + 500000);
    SyntheticScenery::DrawPicture(frame, picture, corners);
    const double sigma = 0.5 + unit(random);
    cv::GaussianBlur(frame, frame, cv::Size(0, 0), sigma);
    // Quality runs from 50 to 84.
    view.grey = MatPictures::DecodeGrey(MatPictures::Jpeg(frame, 50 + static_cast<int>(35 * unit(random))));
    return view;
}

cv::Mat MarkerFreeFrame(std::uint32_t seed) {
    // The offset differs from MakeView's, so equal seeds don't share a background.
    cv::Mat frame = SyntheticScenery::Clutter({640, 480}, seed + 900000);
    return MatPictures::DecodeGrey(MatPictures::Jpeg(frame, 70));
}

} // namespace RecognizerBenchData
