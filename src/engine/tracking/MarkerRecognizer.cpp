#include "engine/tracking/MarkerRecognizer.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <numeric>

namespace Engine {

struct MarkerRecognizer::Reference {
    std::string id;
    cv::Size size;
    double widthMetres = 0;
    // Features sorted by the vocabulary node they pass at the direct level, so matching a frame
    // against this reference only compares descriptors that share a branch of the tree.
    std::vector<cv::Point2f> points;
    std::vector<BinaryDescriptor> descriptors;
    std::vector<std::uint32_t> nodeKeys;                // distinct direct-level nodes, ascending
    std::vector<std::uint32_t> nodeStarts;              // first feature of each key, plus one end marker
    std::vector<std::pair<std::uint32_t, float>> words; // L1-normalised tf-idf, ascending word

    std::size_t Bytes() const {
        return sizeof *this + id.capacity() + points.capacity() * sizeof(cv::Point2f) +
               descriptors.capacity() * sizeof(BinaryDescriptor) +
               (nodeKeys.capacity() + nodeStarts.capacity()) * sizeof(std::uint32_t) +
               words.capacity() * (sizeof(std::pair<std::uint32_t, float>) + sizeof(Posting));
    }
};

struct MarkerRecognizer::FrameFeatures {
    cv::Size size;
    std::vector<cv::Point2f> points;
    std::vector<BinaryDescriptor> descriptors;
    std::vector<std::uint32_t> nodes;
    std::vector<std::pair<std::uint32_t, float>> words;
};

namespace {

cv::Mat ToGrey(const cv::Mat& picture) {
    if (picture.empty() || picture.channels() == 1) return picture;
    cv::Mat grey;
    cv::cvtColor(picture, grey, picture.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return grey;
}

void Detect(const cv::Mat& grey, int features, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors) {
    // A fresh detector per call: the recogniser is used from several threads at once.
    auto orb = cv::ORB::create(features, 1.2f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 20);
    orb->detectAndCompute(grey, cv::noArray(), keypoints, descriptors);
}

// Keeps the strongest `count` keypoints while spreading them over a grid, so a picture with one
// busy corner still gets features everywhere it has texture.
std::vector<cv::KeyPoint> SpreadOut(std::vector<cv::KeyPoint> keypoints, cv::Size size, std::size_t count) {
    if (keypoints.size() <= count) return keypoints;
    constexpr int kGrid = 8;
    std::vector<std::vector<cv::KeyPoint>> cells(kGrid * kGrid);
    for (const auto& k : keypoints) {
        const int cx = std::clamp(static_cast<int>(k.pt.x * kGrid / size.width), 0, kGrid - 1);
        const int cy = std::clamp(static_cast<int>(k.pt.y * kGrid / size.height), 0, kGrid - 1);
        cells[cy * kGrid + cx].push_back(k);
    }
    for (auto& cell : cells)
        std::sort(cell.begin(), cell.end(),
                  [](const auto& a, const auto& b) { return a.response > b.response; });
    std::vector<cv::KeyPoint> kept;
    for (std::size_t round = 0; kept.size() < count; ++round) {
        bool any = false;
        for (auto& cell : cells) {
            if (round < cell.size()) {
                kept.push_back(cell[round]);
                any = true;
                if (kept.size() == count) break;
            }
        }
        if (!any) break;
    }
    return kept;
}

std::vector<std::pair<std::uint32_t, float>> WordVector(const std::vector<std::uint32_t>& wordOfFeature,
                                                        const BinaryVocabulary& vocabulary) {
    std::vector<std::uint32_t> sorted = wordOfFeature;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<std::uint32_t, float>> words;
    double total = 0;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i])
            ++j;
        const float w = static_cast<float>(j - i) * vocabulary.weight(sorted[i]);
        if (w > 0) {
            words.emplace_back(sorted[i], w);
            total += w;
        }
        i = j;
    }
    if (total > 0)
        for (auto& [word, weight] : words)
            weight = static_cast<float>(weight / total);
    return words;
}

struct Match {
    std::uint32_t reference;
    std::uint32_t frame;
};

// Nearest reference descriptor for each frame descriptor in the given ranges, kept when it is
// close and clearly closer than the runner-up.
void MatchRange(const std::vector<BinaryDescriptor>& reference, std::uint32_t rBegin, std::uint32_t rEnd,
                const std::vector<BinaryDescriptor>& frame, const std::uint32_t* frameIndex,
                std::size_t frameCount, std::vector<Match>& out) {
    constexpr int kMaxDistance = 64;
    for (std::size_t f = 0; f < frameCount; ++f) {
        const BinaryDescriptor& q = frame[frameIndex[f]];
        int best = std::numeric_limits<int>::max(), second = best;
        std::uint32_t bestIndex = 0;
        for (std::uint32_t r = rBegin; r < rEnd; ++r) {
            const int d = HammingDistance(q, reference[r]);
            if (d < best) {
                second = best;
                best = d;
                bestIndex = r;
            } else if (d < second) {
                second = d;
            }
        }
        if (best <= kMaxDistance && best < 0.8 * second) out.push_back({bestIndex, frameIndex[f]});
    }
}

double QuadArea(const std::array<cv::Point2f, 4>& q) {
    double a = 0;
    for (int i = 0; i < 4; ++i)
        a += q[i].x * q[(i + 1) % 4].y - q[(i + 1) % 4].x * q[i].y;
    return a / 2;
}

bool IsConvex(const std::array<cv::Point2f, 4>& q) {
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f a = q[(i + 1) % 4] - q[i], b = q[(i + 2) % 4] - q[(i + 1) % 4];
        const double cross = a.x * b.y - a.y * b.x;
        const int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        if (s == 0 || (sign != 0 && s != sign)) return false;
        sign = s;
    }
    return true;
}

} // namespace

MarkerRecognizer::MarkerRecognizer(VocabularyPtr vocabulary)
    : MarkerRecognizer(std::move(vocabulary), Settings{}) {}

MarkerRecognizer::MarkerRecognizer(VocabularyPtr vocabulary, Settings settings)
    : m_Vocabulary(std::move(vocabulary)), m_Settings(settings) {
    if (m_Vocabulary) m_InvertedFile.resize(m_Vocabulary->wordCount());
}

MarkerRecognizer::~MarkerRecognizer() = default;

VocabularyPtr MarkerRecognizer::LoadDefaultVocabulary(const std::string& assetsDir, std::string* error) {
    return BinaryVocabulary::Load(assetsDir + "/Tracking/orb-vocabulary.bin", error);
}

std::vector<BinaryDescriptor> MarkerRecognizer::Describe(const cv::Mat& grey, int features) {
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    Detect(ToGrey(grey), features, keypoints, descriptors);
    std::vector<BinaryDescriptor> out;
    for (int i = 0; i < descriptors.rows; ++i)
        out.push_back(BinaryDescriptor::FromBytes(descriptors.ptr<std::uint8_t>(i)));
    return out;
}

ReferenceFeatures MarkerRecognizer::ExtractFeatures(const cv::Mat& picture) const {
    ReferenceFeatures features;
    const cv::Mat grey = ToGrey(picture);
    if (grey.empty()) return features;
    features.width = grey.cols;
    features.height = grey.rows;
    // Every reference is seen at one working size, so its features cover the same range of
    // scales whatever the resolution it was delivered in.
    const double scale = double(m_Settings.referenceMaxSide) / std::max(grey.cols, grey.rows);
    cv::Mat work;
    cv::resize(grey, work, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    Detect(work, m_Settings.referenceFeatures * 3, keypoints, descriptors);
    if (keypoints.empty()) return features;
    // Remember where each kept keypoint's descriptor row is before thinning them out.
    for (std::size_t i = 0; i < keypoints.size(); ++i)
        keypoints[i].class_id = static_cast<int>(i);
    for (const auto& k : SpreadOut(keypoints, work.size(), m_Settings.referenceFeatures)) {
        features.points.emplace_back(static_cast<float>(k.pt.x / scale), static_cast<float>(k.pt.y / scale));
        features.descriptors.push_back(
            BinaryDescriptor::FromBytes(descriptors.ptr<std::uint8_t>(k.class_id)));
    }
    return features;
}

ReferenceQuality MarkerRecognizer::Assess(const ReferenceFeatures& features) const {
    ReferenceQuality quality;
    quality.features = static_cast<int>(features.descriptors.size());
    if (features.width <= 0 || features.height <= 0) {
        quality.refusal = "the picture is empty or could not be read";
        return quality;
    }
    const int n = quality.features;

    constexpr int kGrid = 6;
    std::vector<int> cells(kGrid * kGrid, 0);
    for (const auto& p : features.points) {
        const int cx = std::clamp(static_cast<int>(p.x * kGrid / features.width), 0, kGrid - 1);
        const int cy = std::clamp(static_cast<int>(p.y * kGrid / features.height), 0, kGrid - 1);
        ++cells[cy * kGrid + cx];
    }
    const double coverage =
        double(std::count_if(cells.begin(), cells.end(), [](int c) { return c >= 2; })) / cells.size();

    // A repeated pattern shows as features whose descriptor has a near twin somewhere else in the
    // picture: such a feature cannot tell the recogniser where it is.
    const double apart = 0.03 * std::max(features.width, features.height);
    int twins = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (i == j) continue;
            const cv::Point2f d = features.points[i] - features.points[j];
            if (d.x * d.x + d.y * d.y < apart * apart) continue;
            if (HammingDistance(features.descriptors[i], features.descriptors[j]) < 35) {
                ++twins;
                break;
            }
        }
    }
    const double repetition = n > 0 ? double(twins) / n : 0;

    const double featureScore = std::min(1.0, double(n) / m_Settings.referenceFeatures);
    const double uniqueness = std::clamp(1.0 - repetition / 0.4, 0.0, 1.0);
    quality.score =
        static_cast<int>(std::lround(100 * (0.4 * featureScore + 0.3 * coverage + 0.3 * uniqueness)));

    if (n < m_Settings.minAcceptedFeatures)
        quality.refusal = "not enough distinctive features (" + std::to_string(n) + " found, " +
                          std::to_string(m_Settings.minAcceptedFeatures) + " needed)";
    else if (repetition > 0.4)
        quality.refusal = "too repetitive (" +
                          std::to_string(static_cast<int>(std::lround(repetition * 100))) +
                          "% of its features repeat elsewhere in the picture)";
    else if (coverage < 0.3)
        quality.refusal = "its features cover too little of the picture";
    return quality;
}

ReferenceQuality MarkerRecognizer::AddReference(const std::string& id, const cv::Mat& picture,
                                                double widthMetres) {
    return AddReference(id, ExtractFeatures(picture), widthMetres);
}

ReferenceQuality MarkerRecognizer::AddReference(const std::string& id, ReferenceFeatures features,
                                                double widthMetres) {
    ReferenceQuality quality = Assess(features);
    if (!quality.accepted()) return quality;
    if (!(widthMetres > 0) || !std::isfinite(widthMetres)) {
        quality.refusal = "its physical width is not a positive number of metres";
        return quality;
    }
    if (!m_Vocabulary) {
        quality.refusal = "no vocabulary is loaded";
        return quality;
    }

    // Everything that takes time happens before the lock.
    auto reference = std::make_unique<Reference>();
    reference->id = id;
    reference->size = cv::Size(features.width, features.height);
    reference->widthMetres = widthMetres;
    const std::size_t n = features.descriptors.size();
    std::vector<std::uint32_t> words(n), nodes(n);
    for (std::size_t i = 0; i < n; ++i)
        words[i] = m_Vocabulary->Quantize(features.descriptors[i], &nodes[i]);
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return nodes[a] < nodes[b]; });
    reference->points.reserve(n);
    reference->descriptors.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const auto i = order[k];
        if (k == 0 || nodes[i] != nodes[order[k - 1]]) {
            reference->nodeKeys.push_back(nodes[i]);
            reference->nodeStarts.push_back(static_cast<std::uint32_t>(k));
        }
        reference->points.push_back(features.points[i]);
        reference->descriptors.push_back(features.descriptors[i]);
    }
    reference->nodeStarts.push_back(static_cast<std::uint32_t>(n));
    reference->words = WordVector(words, *m_Vocabulary);

    std::unique_lock lock(m_Mutex);
    if (auto existing = m_SlotById.find(id); existing != m_SlotById.end()) RemoveLocked(existing->second);
    std::uint32_t slot;
    if (!m_FreeSlots.empty()) {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(m_Slots.size());
        m_Slots.emplace_back();
    }
    for (const auto& [word, weight] : reference->words)
        m_InvertedFile[word].push_back({slot, weight});
    m_Slots[slot] = std::move(reference);
    m_SlotById[id] = slot;
    return quality;
}

void MarkerRecognizer::RemoveLocked(std::uint32_t slot) {
    for (const auto& [word, weight] : m_Slots[slot]->words) {
        auto& postings = m_InvertedFile[word];
        auto it = std::find_if(postings.begin(), postings.end(),
                               [slot](const Posting& p) { return p.slot == slot; });
        if (it != postings.end()) {
            *it = postings.back();
            postings.pop_back();
        }
    }
    m_SlotById.erase(m_Slots[slot]->id);
    m_Slots[slot].reset();
    m_FreeSlots.push_back(slot);
}

bool MarkerRecognizer::RemoveReference(const std::string& id) {
    std::unique_lock lock(m_Mutex);
    auto it = m_SlotById.find(id);
    if (it == m_SlotById.end()) return false;
    RemoveLocked(it->second);
    return true;
}

bool MarkerRecognizer::Contains(const std::string& id) const {
    std::shared_lock lock(m_Mutex);
    return m_SlotById.count(id) > 0;
}

std::size_t MarkerRecognizer::ReferenceCount() const {
    std::shared_lock lock(m_Mutex);
    return m_SlotById.size();
}

std::size_t MarkerRecognizer::MemoryBytes() const {
    std::shared_lock lock(m_Mutex);
    std::size_t bytes =
        m_Slots.capacity() * sizeof(m_Slots[0]) + m_InvertedFile.capacity() * sizeof(m_InvertedFile[0]);
    for (const auto& slot : m_Slots)
        if (slot) bytes += slot->Bytes() + sizeof(std::pair<const std::string, std::uint32_t>) + 16;
    return bytes;
}

MarkerRecognizer::FrameFeatures MarkerRecognizer::ExtractFrame(const cv::Mat& frame) const {
    FrameFeatures features;
    const cv::Mat grey = ToGrey(frame);
    features.size = grey.size();
    if (grey.empty() || !m_Vocabulary) return features;
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    Detect(grey, m_Settings.frameFeatures, keypoints, descriptors);
    const std::size_t n = keypoints.size();
    features.points.reserve(n);
    features.descriptors.reserve(n);
    features.nodes.resize(n);
    std::vector<std::uint32_t> words(n);
    for (std::size_t i = 0; i < n; ++i) {
        features.points.push_back(keypoints[i].pt);
        features.descriptors.push_back(BinaryDescriptor::FromBytes(descriptors.ptr<std::uint8_t>(int(i))));
        words[i] = m_Vocabulary->Quantize(features.descriptors.back(), &features.nodes[i]);
    }
    features.words = WordVector(words, *m_Vocabulary);
    return features;
}

bool MarkerRecognizer::CompleteDetection(MarkerDetection& detection, const CameraIntrinsics& intrinsics,
                                         cv::Size frameSize) {
    const double w = detection.pictureSize.width, h = detection.pictureSize.height;
    if (w <= 0 || h <= 0) return false;
    const cv::Matx33d& H = detection.homography;
    const cv::Point2d source[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int i = 0; i < 4; ++i) {
        const cv::Vec3d p = H * cv::Vec3d(source[i].x, source[i].y, 1);
        if (p[2] <= 1e-9) return false; // the corner would be behind the camera
        detection.corners[i] = cv::Point2f(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]));
    }
    // Seen from the front a picture keeps its winding; a mirrored or folded quad is a bad fit.
    if (!IsConvex(detection.corners) || QuadArea(detection.corners) <= 0) return false;

    detection.heightMetres = detection.widthMetres * h / w;
    const CameraIntrinsics camera =
        intrinsics.valid() ? intrinsics
                           : CameraIntrinsics::FromFieldOfView(frameSize.width, frameSize.height);
    const double s = detection.widthMetres / w;
    std::vector<cv::Point3d> object;
    std::vector<cv::Point2d> image;
    for (int i = 0; i < 4; ++i) {
        object.emplace_back((source[i].x - w / 2) * s, (source[i].y - h / 2) * s, 0.0);
        image.emplace_back(detection.corners[i].x, detection.corners[i].y);
    }
    cv::Vec3d rvec, tvec;
    if (!cv::solvePnP(object, image, cv::Mat(camera.matrix()), cv::noArray(), rvec, tvec, false,
                      cv::SOLVEPNP_IPPE))
        return false;
    cv::Matx33d rotation;
    cv::Rodrigues(rvec, rotation);
    detection.pose.rotation = rotation;
    detection.pose.translation = tvec;
    return tvec[2] > 0;
}

std::optional<MarkerDetection> MarkerRecognizer::Verify(const Reference& reference,
                                                        const FrameFeatures& frame,
                                                        const CameraIntrinsics& intrinsics,
                                                        bool useDirectIndex) const {
    std::vector<Match> matches;
    const std::size_t nf = frame.descriptors.size();
    if (useDirectIndex) {
        // Frame features grouped by their direct-level node, walked together with the reference's.
        std::vector<std::uint32_t> order(nf);
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(),
                  [&](auto a, auto b) { return frame.nodes[a] < frame.nodes[b]; });
        std::size_t f = 0, r = 0;
        while (f < nf && r < reference.nodeKeys.size()) {
            const std::uint32_t node = frame.nodes[order[f]];
            if (node < reference.nodeKeys[r]) {
                ++f;
            } else if (node > reference.nodeKeys[r]) {
                ++r;
            } else {
                std::size_t end = f;
                while (end < nf && frame.nodes[order[end]] == node)
                    ++end;
                MatchRange(reference.descriptors, reference.nodeStarts[r], reference.nodeStarts[r + 1],
                           frame.descriptors, order.data() + f, end - f, matches);
                f = end;
                ++r;
            }
        }
    } else {
        std::vector<std::uint32_t> all(nf);
        std::iota(all.begin(), all.end(), 0u);
        MatchRange(reference.descriptors, 0, static_cast<std::uint32_t>(reference.descriptors.size()),
                   frame.descriptors, all.data(), nf, matches);
    }
    if (static_cast<int>(matches.size()) < m_Settings.minInliers) return std::nullopt;

    std::vector<cv::Point2f> from, to;
    from.reserve(matches.size());
    to.reserve(matches.size());
    for (const auto& m : matches) {
        from.push_back(reference.points[m.reference]);
        to.push_back(frame.points[m.frame]);
    }
    std::vector<unsigned char> mask;
    const cv::Mat H = cv::findHomography(from, to, cv::RANSAC, m_Settings.ransacThreshold, mask, 2000, 0.995);
    if (H.empty()) return std::nullopt;
    int inliers = 0;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (!mask[i]) continue;
        ++inliers;
        minX = std::min(minX, from[i].x);
        maxX = std::max(maxX, from[i].x);
        minY = std::min(minY, from[i].y);
        maxY = std::max(maxY, from[i].y);
    }
    if (inliers < m_Settings.minInliers) return std::nullopt;
    // Chance agreements of a wrong reference bunch up in a small patch; a real sighting agrees
    // over a good part of the picture.
    const double spreadArea = double(maxX - minX) * (maxY - minY);
    if (spreadArea < 0.08 * reference.size.area()) return std::nullopt;

    MarkerDetection detection;
    detection.id = reference.id;
    detection.homography = cv::Matx33d(H);
    detection.pictureSize = reference.size;
    detection.widthMetres = reference.widthMetres;
    detection.inliers = inliers;
    if (!CompleteDetection(detection, intrinsics, frame.size)) return std::nullopt;
    if (QuadArea(detection.corners) < 0.002 * frame.size.area()) return std::nullopt;
    return detection;
}

std::optional<MarkerDetection> MarkerRecognizer::Recognize(const cv::Mat& frame,
                                                           const CameraIntrinsics& intrinsics) const {
    const FrameFeatures features = ExtractFrame(frame);
    if (features.words.empty()) return std::nullopt;

    std::shared_lock lock(m_Mutex);
    // tf-idf under the L1 norm: for normalised vectors q and r, |q - r|_1 = 2 - sum over shared
    // words of (|q_i| + |r_i| - |q_i - r_i|), so only the shared words need visiting.
    std::vector<float> scores(m_Slots.size(), 0.0f);
    for (const auto& [word, q] : features.words)
        for (const Posting& p : m_InvertedFile[word])
            scores[p.slot] += q + p.weight - std::abs(q - p.weight);

    std::vector<std::uint32_t> ranked;
    for (std::uint32_t s = 0; s < scores.size(); ++s)
        if (scores[s] > 0) ranked.push_back(s);
    const std::size_t keep =
        std::min<std::size_t>(ranked.size(), static_cast<std::size_t>(m_Settings.candidates));
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(keep), ranked.end(),
                      [&](auto a, auto b) { return scores[a] > scores[b]; });

    std::optional<MarkerDetection> best;
    for (std::size_t i = 0; i < keep; ++i) {
        auto found = Verify(*m_Slots[ranked[i]], features, intrinsics, true);
        if (found && (!best || found->inliers > best->inliers)) best = std::move(found);
        // A clear winner needs no further checks.
        if (best && best->inliers >= 3 * m_Settings.minInliers) break;
    }
    return best;
}

std::optional<MarkerDetection>
MarkerRecognizer::RecognizeBruteForce(const cv::Mat& frame, const CameraIntrinsics& intrinsics) const {
    const FrameFeatures features = ExtractFrame(frame);
    std::shared_lock lock(m_Mutex);
    std::optional<MarkerDetection> best;
    for (const auto& slot : m_Slots) {
        if (!slot) continue;
        auto found = Verify(*slot, features, intrinsics, false);
        if (found && (!best || found->inliers > best->inliers)) best = std::move(found);
    }
    return best;
}

std::optional<MarkerDetection> MarkerRecognizer::Locate(const std::string& id, const cv::Mat& frame,
                                                        const CameraIntrinsics& intrinsics) const {
    const FrameFeatures features = ExtractFrame(frame);
    std::shared_lock lock(m_Mutex);
    auto it = m_SlotById.find(id);
    if (it == m_SlotById.end()) return std::nullopt;
    return Verify(*m_Slots[it->second], features, intrinsics, false);
}

} // namespace Engine
