// Recall and false positives of the recogniser on real photographs and on generated markers seen
// the same ways, beside two plain methods in the same run: every reference of the recogniser
// matched by brute force (what the index may lose), and ORB on its own features, brute-force
// matching with the ratio test and RANSAC against every reference (what the features may lose).
//
// The pictures come from Debian's packaged desktop backgrounds (photographs of nature and objects,
// and flat illustrations with large plain areas and logos); bench/recognizer-photos.sh fetches
// them and runs this. Each marker is seen in camera-like views on another photograph: under
// perspective, small, partly covered, blurred, with glare, JPEG-compressed. The library holds the
// markers alone, then the markers among about 1,000 generated references. Without the
// photographs only the generated set is measured. ZENTREL_PHOTO_SCENES=DIR writes the markers and
// scenes out, for a look or for zentrel-recognize --explain.
//
//   bench_recognizer_photos [DIR]   (DIR/markers and DIR/backgrounds; by default the folder
//                                    the script fills under the build's bench cache)
#include "MatPictures.h"
#include "PictureFile.h"
#include "RecognizerBenchData.h"

#include "engine/tracking/HammingSearch.h"
#include "engine/tracking/SyntheticScenery.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Engine::MarkerRecognizer;
using Engine::SyntheticScenery;

struct Scene {
    cv::Mat grey;
    int marker = -1; // index into the markers, -1 for none
    std::string kind;
};

cv::Mat Fit(const cv::Mat& picture, int maxSide) {
    const double scale = double(maxSide) / std::max(picture.cols, picture.rows);
    if (scale >= 1) return picture.clone();
    cv::Mat out;
    cv::resize(picture, out, cv::Size(), scale, scale, cv::INTER_AREA);
    return out;
}

// A camera frame of `size` cut from a background photograph, at a random place and scale.
cv::Mat Background(const cv::Mat& photo, cv::Size size, std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0, 1);
    const double scale = std::max(double(size.width) / photo.cols, double(size.height) / photo.rows) *
                         (1.0 + 1.5 * unit(random));
    cv::Mat scaled;
    cv::resize(photo, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
    const int x = static_cast<int>(unit(random) * (scaled.cols - size.width));
    const int y = static_cast<int>(unit(random) * (scaled.rows - size.height));
    return scaled(cv::Rect(x, y, size.width, size.height)).clone();
}

double Area(const std::array<cv::Point2f, 4>& q) {
    double a = 0;
    for (int i = 0; i < 4; ++i)
        a += q[i].x * q[(i + 1) % 4].y - q[(i + 1) % 4].x * q[i].y;
    return std::abs(a / 2);
}

// The marker under a random perspective covering about `coverage` of the frame, then what a
// phone camera does to it.
Scene View(const cv::Mat& marker, int index, const cv::Mat& background, cv::Size size, double coverage,
           const std::string& kind, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto k = Engine::CameraIntrinsics::FromFieldOfView(size.width, size.height);
    cv::Mat frame = Background(background, size, random);
    std::array<cv::Point2f, 4> corners{};
    for (int attempt = 0; attempt < 200; ++attempt) {
        Engine::MarkerPose pose = SyntheticScenery::PoseFromAngles(
            -35 + 70 * unit(random), -35 + 70 * unit(random), -30 + 60 * unit(random), {0, 0, 0.3});
        for (int i = 0; i < 4; ++i)
            pose.translation[2] *=
                std::sqrt(Area(SyntheticScenery::ProjectCorners(marker.size(), 0.15, pose, k)) /
                          (coverage * size.area()));
        const double z = pose.translation[2];
        pose.translation[0] = (unit(random) - 0.5) * 0.4 * z;
        pose.translation[1] = (unit(random) - 0.5) * 0.3 * z;
        corners = SyntheticScenery::ProjectCorners(marker.size(), 0.15, pose, k);
        bool inside = true;
        for (const auto& c : corners)
            inside = inside && cv::Rect2f(1, 1, size.width - 2, size.height - 2).contains(c);
        if (inside) break;
    }
    SyntheticScenery::DrawPicture(frame, marker, corners);
    if (kind == "covered") {
        // A hand or another box over a third of the marker.
        const cv::Rect box = cv::boundingRect(std::vector<cv::Point2f>(corners.begin(), corners.end()));
        const cv::Rect cover(box.x + static_cast<int>(box.width * 0.55 * unit(random)), box.y - 5,
                             static_cast<int>(box.width * 0.45), box.height + 10);
        cv::rectangle(frame, cover, cv::Scalar(60 + 60 * unit(random), 70, 90), cv::FILLED);
    }
    if (kind == "glare") {
        // A bright, soft reflection over part of the marker.
        cv::Mat glare(frame.size(), CV_32F, cv::Scalar(0));
        const cv::Point2f centre = corners[0] * 0.4f + corners[2] * 0.6f;
        cv::circle(glare, centre, static_cast<int>(std::sqrt(Area(corners)) * 0.3), cv::Scalar(1),
                   cv::FILLED);
        cv::GaussianBlur(glare, glare, cv::Size(0, 0), std::sqrt(Area(corners)) * 0.12);
        cv::Mat f;
        frame.convertTo(f, CV_32FC3);
        std::vector<cv::Mat> channels;
        cv::split(f, channels);
        for (auto& c : channels)
            c = c + glare.mul(255 - c) * 0.85;
        cv::merge(channels, f);
        f.convertTo(frame, CV_8UC3);
    }
    cv::GaussianBlur(frame, frame, cv::Size(0, 0), kind == "blurred" ? 1.8 : 0.6 + 0.6 * unit(random));
    return {MatPictures::DecodeGrey(MatPictures::Jpeg(frame, 45 + static_cast<int>(35 * unit(random)))),
            index, kind};
}

// The plain method, on its own features: ORB at the size the picture was delivered in, every
// reference matched by brute force with the ratio test, then RANSAC. It shares nothing with the
// recogniser but the Hamming kernel, so it shows what the recogniser's own features lose too.
class PlainOrb {
public:
    void Add(const std::string& id, const cv::Mat& picture) {
        Reference r;
        r.id = id;
        r.size = picture.size();
        Describe(picture, r.points, r.descriptors);
        if (r.descriptors.size() >= 20) m_References.push_back(std::move(r));
    }

    std::optional<std::pair<std::string, int>> Recognize(const cv::Mat& grey) const {
        std::vector<cv::Point2f> points;
        std::vector<Engine::BinaryDescriptor> descriptors;
        Describe(grey, points, descriptors);
        std::optional<std::pair<std::string, int>> best;
        std::vector<Engine::HammingSearch::NearestTwo> nearest(descriptors.size());
        for (const auto& r : m_References) {
            Engine::HammingSearch::FindNearestTwo(descriptors.data(), descriptors.size(),
                                                  r.descriptors.data(), r.descriptors.size(), nearest.data());
            std::vector<cv::Point2f> from, to;
            for (std::size_t f = 0; f < nearest.size(); ++f)
                if (nearest[f].best <= 64 && nearest[f].best < 0.75 * nearest[f].second) {
                    from.push_back(r.points[nearest[f].index]);
                    to.push_back(points[f]);
                }
            if (from.size() < kMinInliers) continue;
            std::vector<unsigned char> mask;
            const cv::Mat H = cv::findHomography(from, to, cv::RANSAC, 4.0, mask, 1000, 0.995);
            if (H.empty()) continue;
            const int inliers = cv::countNonZero(mask);
            if (inliers < static_cast<int>(kMinInliers) || !SeenFromTheFront(H, r.size)) continue;
            if (!best || inliers > best->second) best = std::pair{r.id, inliers};
        }
        return best;
    }

private:
    static constexpr std::size_t kMinInliers = 20;
    struct Reference {
        std::string id;
        cv::Size size;
        std::vector<cv::Point2f> points;
        std::vector<Engine::BinaryDescriptor> descriptors;
    };

    static void Describe(const cv::Mat& picture, std::vector<cv::Point2f>& points,
                         std::vector<Engine::BinaryDescriptor>& descriptors) {
        cv::Mat grey = picture;
        if (picture.channels() == 3) cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat rows;
        cv::ORB::create(1000)->detectAndCompute(grey, cv::noArray(), keypoints, rows);
        for (std::size_t i = 0; i < keypoints.size(); ++i) {
            points.push_back(keypoints[i].pt);
            descriptors.push_back(
                Engine::BinaryDescriptor::FromBytes(rows.ptr<std::uint8_t>(static_cast<int>(i))));
        }
    }

    // The picture's corners must land as a convex quad of the same winding.
    static bool SeenFromTheFront(const cv::Mat& H, cv::Size size) {
        std::vector<cv::Point2f> corners{
            {0, 0}, {float(size.width), 0}, {float(size.width), float(size.height)}, {0, float(size.height)}},
            projected;
        cv::perspectiveTransform(corners, projected, H);
        return cv::isContourConvex(projected) &&
               cv::contourArea(projected, true) * cv::contourArea(corners, true) > 0;
    }

    std::vector<Reference> m_References;
};

struct Tally {
    int found = 0, wrong = 0, scenes = 0, falsePositives = 0, empty = 0;
    double ms = 0;
    std::map<std::string, std::pair<int, int>> byKind; // found, scenes
};

// Both recognisers and the plain method on views of `markers` over `photos`, with the markers
// alone in the library and then among about 1,000 generated references.
void Evaluate(const std::string& title, const Engine::VocabularyPtr& vocabulary,
              const std::vector<cv::Mat>& markers, const std::vector<std::string>& names,
              const std::vector<cv::Mat>& photos, const char* dumpTo) {
    // Per marker: seen large under perspective, small (a tenth and a twentieth of the frame),
    // partly covered, with glare, blurred; 640 x 480 and 512 x 384 frames.
    std::vector<Scene> scenes;
    const struct {
        const char* kind;
        double coverage;
        cv::Size size;
    } kinds[] = {{"perspective", 0.30, {640, 480}}, {"quarter", 0.25, {512, 384}},
                 {"tenth", 0.10, {640, 480}},       {"twentieth", 0.05, {640, 480}},
                 {"covered", 0.30, {640, 480}},     {"glare", 0.30, {640, 480}},
                 {"blurred", 0.20, {640, 480}}};
    std::uint32_t seed = 1;
    for (std::size_t m = 0; m < markers.size(); ++m)
        for (const auto& k : kinds) {
            scenes.push_back(View(markers[m], static_cast<int>(m), photos[seed % photos.size()], k.size,
                                  k.coverage, k.kind, seed));
            ++seed;
        }
    // Marker-free frames: the backgrounds alone, as a camera sees them.
    std::mt19937 random(99);
    for (int i = 0; i < 100; ++i) {
        cv::Mat frame = Background(photos[static_cast<std::size_t>(i) % photos.size()], {640, 480}, random);
        cv::GaussianBlur(frame, frame, cv::Size(0, 0), 0.8);
        scenes.push_back({MatPictures::DecodeGrey(MatPictures::Jpeg(frame, 60)), -1, "none"});
    }

    MarkerRecognizer library(vocabulary);
    PlainOrb plain;
    std::vector<bool> accepted(markers.size());
    for (std::size_t m = 0; m < markers.size(); ++m) {
        const auto quality = library.AddReference(names[m], markers[m], 0.15);
        accepted[m] = quality.IsAccepted();
        if (!accepted[m]) std::printf("marker %s refused: %s\n", names[m].c_str(), quality.refusal.c_str());
        plain.Add(names[m], markers[m]);
    }
    if (const char* out = dumpTo) {
        // For a look at the scenes, or for zentrel-recognize --explain on them.
        std::filesystem::create_directories(std::filesystem::path(out) / "markers");
        std::filesystem::create_directories(std::filesystem::path(out) / "scenes");
        for (std::size_t m = 0; m < markers.size(); ++m)
            MatPictures::Write(std::string(out) + "/markers/" + names[m] + ".png",
                               MatPictures::Png(markers[m]));
        for (std::size_t i = 0; i < scenes.size(); ++i)
            MatPictures::Write(
                std::string(out) + "/scenes/" + std::to_string(i) + "-" +
                    (scenes[i].marker >= 0 ? names[static_cast<std::size_t>(scenes[i].marker)] : "none") +
                    "-" + scenes[i].kind + ".png",
                MatPictures::Png(scenes[i].grey));
    }
    const auto k = Engine::CameraIntrinsics{};
    const auto run = [&](std::size_t references) {
        Tally tree, every, own;
        const auto realMarkers = std::count(accepted.begin(), accepted.end(), true);
        std::printf("\n%s, %zu references (%td of its %zu markers accepted)\n", title.c_str(), references,
                    realMarkers, markers.size());
        for (const auto& scene : scenes) {
            MarkerRecognizer::SearchReport report;
            auto start = std::chrono::steady_clock::now();
            const auto byTree = library.Recognize(scene.grey, k, nullptr, &report);
            tree.ms +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            start = std::chrono::steady_clock::now();
            const auto byEvery = library.RecognizeBruteForce(scene.grey, k);
            every.ms +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            start = std::chrono::steady_clock::now();
            const auto byOwn = plain.Recognize(scene.grey);
            own.ms +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            const std::string truth = scene.marker >= 0 ? names[static_cast<std::size_t>(scene.marker)] : "";
            const std::pair<Tally*, std::optional<std::string>> outcomes[] = {
                {&tree, byTree ? std::optional(byTree->id) : std::nullopt},
                {&every, byEvery ? std::optional(byEvery->id) : std::nullopt},
                {&own, byOwn ? std::optional(byOwn->first) : std::nullopt}};
            for (const auto& [tally, id] : outcomes) {
                if (scene.marker < 0) {
                    ++tally->empty;
                    tally->falsePositives += id.has_value();
                    continue;
                }
                ++tally->scenes;
                auto& kind = tally->byKind[scene.kind];
                ++kind.second;
                if (id == truth) {
                    ++tally->found;
                    ++kind.first;
                } else if (id) {
                    ++tally->wrong;
                }
            }
            if (scene.marker >= 0 && byTree && byTree->id != truth)
                std::printf("  tree answered %s for %s (%s, %d inliers)\n", byTree->id.c_str(), truth.c_str(),
                            scene.kind.c_str(), byTree->inliers);
            // Where the tree lost what a plain method found: the true marker's rank after voting
            // and, when it was checked, why it was refused.
            const bool plainFound = (byEvery && byEvery->id == truth) || (byOwn && byOwn->first == truth);
            if (scene.marker >= 0 && (!byTree || byTree->id != truth) && plainFound) {
                std::string why =
                    accepted[static_cast<std::size_t>(scene.marker)]
                        ? "not among the best " + std::to_string(report.candidates.size()) + " after voting"
                        : "refused as a reference";
                for (std::size_t r = 0; r < report.candidates.size(); ++r)
                    if (report.candidates[r].id == truth)
                        why = "rank " + std::to_string(r + 1) + " score " +
                              std::to_string(static_cast<int>(report.candidates[r].score)) + ": " +
                              (report.candidates[r].verified
                                   ? std::to_string(report.candidates[r].matches) + " matches, " +
                                         std::to_string(report.candidates[r].inliers) + " inliers, "
                                   : std::string()) +
                              report.candidates[r].refusal;
                std::printf("  tree missed %s (%s; every reference %d inliers, plain ORB %d): %s\n",
                            truth.c_str(), scene.kind.c_str(),
                            byEvery && byEvery->id == truth ? byEvery->inliers : 0,
                            byOwn && byOwn->first == truth ? byOwn->second : 0, why.c_str());
            }
        }
        std::printf("  %-16s %-22s %-9s %-15s %s\n", "method", "recall", "wrong id", "false positive",
                    "ms/frame");
        for (const auto& [name, t] :
             {std::pair{"tree", tree}, std::pair{"every reference", every}, std::pair{"plain ORB", own}}) {
            std::printf("  %-16s %3d/%-3d (%5.1f%%)        %-9d %3d/%-11d %.1f\n", name, t.found, t.scenes,
                        100.0 * t.found / std::max(1, t.scenes), t.wrong, t.falsePositives, t.empty,
                        t.ms / static_cast<double>(scenes.size()));
        }
        std::printf("  by view           ");
        for (const auto& [kind, counts] : tree.byKind)
            std::printf(" %11s", kind.c_str());
        std::printf("\n");
        for (const auto& [name, t] :
             {std::pair{"tree", &tree}, std::pair{"every reference", &every}, std::pair{"plain ORB", &own}}) {
            std::printf("  %-16s ", name);
            for (const auto& [kind, counts] : t->byKind)
                std::printf(" %6d/%-4d", counts.first, counts.second);
            std::printf("\n");
        }
    };
    run(library.ReferenceCount());

    // The same markers among generated references (each method with its own features of them).
    const auto generated = RecognizerBenchData::ReferenceSet(library, 1000, ZENTREL_BENCH_CACHE_DIR);
    for (const auto& [id, features] : generated) {
        const std::string name = "generated-" + std::to_string(id);
        if (library.Contains(name)) continue; // one of the set's own markers
        library.AddReference(name, features, 0.15);
        plain.Add(name, RecognizerBenchData::MarkerPicture(id));
    }
    run(library.ReferenceCount());
}

} // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto loaded = MarkerRecognizer::LoadDefaultVocabulary(ZENTREL_ASSETS_DIR);
    if (!loaded) return 1;
    const Engine::VocabularyPtr& vocabulary = *loaded;

    // The synthetic set first: generated markers over generated clutter, in the same views.
    {
        std::vector<cv::Mat> markers, clutter;
        std::vector<std::string> names;
        for (std::uint32_t seed = 0; seed < 14; ++seed) {
            markers.push_back(RecognizerBenchData::MarkerPicture(seed));
            names.push_back("generated-" + std::to_string(seed));
        }
        for (std::uint32_t seed = 0; seed < 10; ++seed)
            clutter.push_back(SyntheticScenery::Clutter({1600, 1200}, 500 + seed));
        Evaluate("generated markers", vocabulary, markers, names, clutter, nullptr);
    }

    const std::filesystem::path dir = argc > 1 ? argv[1] : ZENTREL_BENCH_CACHE_DIR "/photos";
    const auto files = [](const std::filesystem::path& folder) {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            out.push_back(entry.path().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto markerFiles = files(dir / "markers"), backgroundFiles = files(dir / "backgrounds");
    if (markerFiles.empty() || backgroundFiles.empty()) {
        std::printf(
            "\nno photographs under %s/markers and /backgrounds: bench/recognizer-photos.sh fetches them\n",
            dir.c_str());
        return 0;
    }
    std::vector<cv::Mat> markers, photos;
    std::vector<std::string> names;
    // Read as the app reads a downloaded picture, through the engine's decoder, which gives grey;
    // the scenes are drawn in three channels as a camera's are.
    std::string error;
    const auto read = [&error](const std::string& file) {
        cv::Mat bgr;
        if (const cv::Mat grey = PictureFile::ReadGrey(file, error); !grey.empty())
            cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
        return bgr;
    };
    for (const auto& f : markerFiles) {
        const cv::Mat picture = read(f);
        if (picture.empty()) {
            std::printf("%s left out: %s\n", f.c_str(), error.c_str());
            continue;
        }
        markers.push_back(Fit(picture, 1024)); // as a vendor would upload it
        names.push_back(std::filesystem::path(f).stem().string());
    }
    for (const auto& f : backgroundFiles)
        if (const cv::Mat picture = read(f); !picture.empty()) photos.push_back(Fit(picture, 1600));
    Evaluate("photographs", vocabulary, markers, names, photos, std::getenv("ZENTREL_PHOTO_SCENES"));
    return 0;
}
