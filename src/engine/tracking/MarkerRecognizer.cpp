#include "engine/tracking/MarkerRecognizer.h"

#include "engine/tracking/HammingSearch.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <numeric>

namespace Engine {

struct MarkerRecognizer::Reference {
    std::string id;
    cv::Size size;
    double widthMetres = 0;
    std::vector<cv::Point2f> points;
    std::vector<BinaryDescriptor> descriptors;
    std::vector<std::uint8_t> angles;
    std::vector<std::uint32_t> words; // distinct, to find its postings again on removal

    std::size_t Bytes(std::size_t postings) const {
        return sizeof *this + id.capacity() + points.capacity() * sizeof(cv::Point2f) +
               descriptors.capacity() * sizeof(BinaryDescriptor) + angles.capacity() +
               words.capacity() * sizeof(std::uint32_t) +
               postings * (sizeof(std::uint64_t) + sizeof(std::uint32_t));
    }
};

struct MarkerRecognizer::FrameFeatures {
    cv::Size size;
    std::vector<cv::Point2f> points;
    std::vector<BinaryDescriptor> descriptors;
    std::vector<std::uint8_t> angles;
    std::vector<std::uint32_t> wordStarts; // feature f looks in words[wordStarts[f] .. wordStarts[f + 1])
    std::vector<std::uint32_t> words;      // kNearMiss set on the near-miss ones
};

namespace {

cv::Mat ToGrey(const cv::Mat& picture) {
    if (picture.empty() || picture.channels() == 1) return picture;
    cv::Mat grey;
    cv::cvtColor(picture, grey, picture.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return grey;
}

void Detect(const cv::Mat& grey, int features, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors,
            int levels = 8) {
    // A corner threshold of 20 suits contrasty print; a pale label, a photograph of sky and sand
    // or a frame out of focus gives a few dozen corners at it, too few to match on, so such a
    // picture is looked at again with a lower one. Busy pictures never pay for the second pass.
    for (const int threshold : {20, 7}) {
        // A fresh detector per call: the recogniser is used from several threads at once.
        // One level (a quick look at a thumbnail) ranks its corners by the cheaper FAST score.
        auto orb = cv::ORB::create(features, 1.2f, levels, 31, 0, 2,
                                   levels == 1 ? cv::ORB::FAST_SCORE : cv::ORB::HARRIS_SCORE, 31, threshold);
        orb->detectAndCompute(grey, cv::noArray(), keypoints, descriptors);
        if (keypoints.size() * 4 >= static_cast<std::size_t>(features)) break;
    }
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

// A word's block of entries (see m_Lists): its capacity, then the signatures, then the owners.
std::uint64_t Capacity(const std::byte* block) {
    std::uint64_t capacity;
    std::memcpy(&capacity, block, sizeof capacity);
    return capacity;
}
std::size_t BlockBytes(std::uint64_t capacity) {
    return sizeof(std::uint64_t) * (1 + capacity) + sizeof(std::uint32_t) * capacity;
}
std::uint64_t* Signatures(std::byte* block) {
    return reinterpret_cast<std::uint64_t*>(block + sizeof(std::uint64_t));
}
std::uint32_t* Owners(std::byte* block) {
    return reinterpret_cast<std::uint32_t*>(block + sizeof(std::uint64_t) * (1 + Capacity(block)));
}

// One list a frame feature reads.
struct Lookup {
    std::uint32_t word;
    std::uint32_t feature;
};

// What one search counts its votes in, kept per thread and reused: allocating and clearing
// counters for every reference on every frame cost more than the votes themselves. Between
// searches every counter is zero; a search clears only the ones it touched.
struct ScanState {
    static constexpr std::size_t kBins = 16;
    std::vector<float> storage;
    float* votes = nullptr; // kBins per slot, each slot's on one cache line
    std::vector<std::uint32_t> lastVoter;
    std::vector<std::uint32_t> touched;
    std::vector<std::uint32_t> hits;
    std::vector<Lookup> lookups;

    // Puts back the zeros of the references a search voted for, however the search ends.
    struct Lease {
        ScanState& state;
        ~Lease() {
            for (const std::uint32_t slot : state.touched) {
                std::fill(state.votes + slot * kBins, state.votes + (slot + 1) * kBins, 0.0f);
                state.lastVoter[slot] = 0;
            }
            state.touched.clear();
        }
    };

    static ScanState& ForThisThread(std::size_t slots) {
        thread_local ScanState state;
        if (state.lastVoter.size() < slots) {
            // Grown rarely (the library got bigger), so the copy of old zeros does not matter.
            state.storage.assign(slots * kBins + 16, 0.0f);
            const auto address = reinterpret_cast<std::uintptr_t>(state.storage.data());
            state.votes = state.storage.data() + (64 - address % 64) % 64 / sizeof(float);
            state.lastVoter.assign(slots, 0);
        }
        return state;
    }
};

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Marks a frame feature's word as a near miss rather than its own (word ids are far smaller).
constexpr std::uint32_t kNearMiss = 1u << 31;

std::uint8_t AngleStep(float degrees) {
    return static_cast<std::uint8_t>(static_cast<int>(std::lround(degrees * 256.0 / 360.0)) & 0xff);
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
    if (m_Vocabulary) {
        m_Lists.resize(m_Vocabulary->wordCount());
        m_ListLengths.resize(m_Vocabulary->wordCount());
    }
}

MarkerRecognizer::~MarkerRecognizer() = default;

Result<VocabularyPtr> MarkerRecognizer::LoadDefaultVocabulary(const std::string& assetsDir) {
    return BinaryVocabulary::Load(assetsDir + "/Tracking/orb-vocabulary.bin");
}

std::vector<BinaryDescriptor> MarkerRecognizer::Describe(const cv::Mat& grey, int features, int levels) {
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    Detect(ToGrey(grey), features, keypoints, descriptors, levels);
    std::vector<BinaryDescriptor> out;
    out.reserve(static_cast<std::size_t>(descriptors.rows));
    for (int i = 0; i < descriptors.rows; ++i)
        out.push_back(BinaryDescriptor::FromBytes(descriptors.ptr<std::uint8_t>(i)));
    return out;
}

cv::Mat MarkerRecognizer::GreyFromRgba(int width, int height, const std::uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return {};
    cv::Mat grey;
    cv::cvtColor(cv::Mat(height, width, CV_8UC4, const_cast<std::uint8_t*>(rgba)), grey, cv::COLOR_RGBA2GRAY);
    return grey;
}

ReferenceFeatures MarkerRecognizer::ExtractFeatures(const cv::Mat& picture) const {
    ReferenceFeatures features;
    const cv::Mat grey = ToGrey(picture);
    if (grey.empty()) return features;
    features.width = grey.cols;
    features.height = grey.rows;
    // Every reference is seen at one working size, so its features cover the same range of
    // scales whatever the resolution it was delivered in.
    // A second, half-size pass adds coarse features: a marker covering a tenth of a frame is seen
    // at about a third of the working size, where a single pyramid has few features left.
    const int fine = m_Settings.referenceFeatures * 2 / 3;
    const std::pair<double, int> passes[] = {{1.0, fine}, {0.5, m_Settings.referenceFeatures - fine}};
    for (const auto& [factor, count] : passes) {
        const double scale = factor * m_Settings.referenceMaxSide / std::max(grey.cols, grey.rows);
        cv::Mat work;
        cv::resize(grey, work, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        Detect(work, count * 3, keypoints, descriptors);
        // Remember where each kept keypoint's descriptor row is before thinning them out.
        for (std::size_t i = 0; i < keypoints.size(); ++i)
            keypoints[i].class_id = static_cast<int>(i);
        for (const auto& k : SpreadOut(keypoints, work.size(), static_cast<std::size_t>(count))) {
            features.points.emplace_back(static_cast<float>(k.pt.x / scale),
                                         static_cast<float>(k.pt.y / scale));
            features.descriptors.push_back(
                BinaryDescriptor::FromBytes(descriptors.ptr<std::uint8_t>(k.class_id)));
            features.angles.push_back(k.angle);
            features.octaves.push_back(static_cast<std::uint8_t>(std::clamp(k.octave, 0, 255)));
        }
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
    // Most features have no near twin at all, which the vector search over all pairs shows at
    // once (each one is its own nearest; the runner-up is the nearest other); only the rest are
    // looked at pair by pair for where the twin lies.
    std::vector<HammingSearch::NearestTwo> nearest(static_cast<std::size_t>(n));
    HammingSearch::FindNearestTwo(features.descriptors.data(), nearest.size(), features.descriptors.data(),
                                  nearest.size(), nearest.data());
    int twins = 0;
    for (int i = 0; i < n; ++i) {
        if (nearest[static_cast<std::size_t>(i)].second >= 35) continue;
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
    if (!quality.IsAccepted()) return quality;
    if (!(widthMetres > 0) || !std::isfinite(widthMetres)) {
        quality.refusal = "its physical width is not a positive number of metres";
        return quality;
    }
    if (!m_Vocabulary) {
        quality.refusal = "no vocabulary is loaded";
        return quality;
    }
    const std::size_t n = std::min<std::size_t>(features.descriptors.size(), 65535);
    if (features.points.size() < n || features.angles.size() < n || features.octaves.size() < n) {
        quality.refusal = "its feature lists do not agree";
        return quality;
    }

    // Everything that takes time happens before the lock.
    auto reference = std::make_unique<Reference>();
    reference->id = id;
    reference->size = cv::Size(features.width, features.height);
    reference->widthMetres = widthMetres;
    features.points.resize(n);
    features.descriptors.resize(n);
    std::vector<std::uint32_t> wordOf(n);
    for (std::size_t i = 0; i < n; ++i) {
        wordOf[i] = m_Vocabulary->Quantize(features.descriptors[i]);
        reference->words.push_back(wordOf[i]);
        reference->angles.push_back(AngleStep(features.angles[i]));
    }
    std::sort(reference->words.begin(), reference->words.end());
    reference->words.erase(std::unique(reference->words.begin(), reference->words.end()),
                           reference->words.end());
    reference->words.shrink_to_fit();
    reference->points = std::move(features.points);
    reference->descriptors = std::move(features.descriptors);

    std::unique_lock lock(m_Mutex);
    if (auto existing = m_SlotById.find(id); existing != m_SlotById.end()) RemoveLocked(existing->second);
    std::uint32_t slot;
    if (!m_FreeSlots.empty()) {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    } else {
        if (m_Slots.size() >= (std::size_t(1) << 24)) {
            quality.refusal = "the library is full";
            return quality;
        }
        slot = static_cast<std::uint32_t>(m_Slots.size());
        m_Slots.emplace_back();
    }
    for (std::size_t i = 0; i < n; ++i)
        Append(wordOf[i], reference->descriptors[i].bits[0], slot << 8 | reference->angles[i]);
    m_PostingCount += n;
    m_Slots[slot] = std::move(reference);
    m_SlotById[id] = slot;
    return quality;
}

void MarkerRecognizer::Append(std::uint32_t word, std::uint64_t signature, std::uint32_t owner) {
    auto& block = m_Lists[word];
    const std::uint32_t length = m_ListLengths[word];
    const std::uint64_t capacity = block ? Capacity(block.get()) : 0;
    if (length == capacity) {
        const std::uint64_t grown = std::max<std::uint64_t>(4, capacity * 2);
        auto bigger = std::make_unique_for_overwrite<std::byte[]>(BlockBytes(grown));
        std::memcpy(bigger.get(), &grown, sizeof grown);
        if (block) {
            std::copy_n(Signatures(block.get()), length, Signatures(bigger.get()));
            std::copy_n(Owners(block.get()), length, Owners(bigger.get()));
        }
        block = std::move(bigger);
    }
    Signatures(block.get())[length] = signature;
    Owners(block.get())[length] = owner;
    m_ListLengths[word] = length + 1;
}

void MarkerRecognizer::RemoveLocked(std::uint32_t slot) {
    for (const std::uint32_t word : m_Slots[slot]->words) {
        std::byte* block = m_Lists[word].get();
        if (!block) continue;
        std::uint64_t* signatures = Signatures(block);
        std::uint32_t* owners = Owners(block);
        const std::uint32_t length = m_ListLengths[word];
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < length; ++i) {
            if (owners[i] >> 8 == slot) continue;
            owners[kept] = owners[i];
            signatures[kept] = signatures[i];
            ++kept;
        }
        m_PostingCount -= length - kept;
        m_ListLengths[word] = kept;
        if (kept == 0) m_Lists[word].reset();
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
    std::size_t bytes = m_Slots.capacity() * sizeof(m_Slots[0]) + m_Lists.capacity() * sizeof(m_Lists[0]) +
                        m_ListLengths.capacity() * sizeof(std::uint32_t) +
                        m_PostingCount * (sizeof(std::uint64_t) + sizeof(std::uint32_t));
    for (const auto& slot : m_Slots)
        if (slot) bytes += slot->Bytes(0) + sizeof(std::pair<const std::string, std::uint32_t>) + 16;
    return bytes;
}

MarkerRecognizer::FrameFeatures MarkerRecognizer::ExtractFrame(const cv::Mat& frame,
                                                               SearchProfile* profile) const {
    auto start = std::chrono::steady_clock::now();
    FrameFeatures features;
    const cv::Mat grey = ToGrey(frame);
    features.size = grey.size();
    if (grey.empty() || !m_Vocabulary) return features;
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    Detect(grey, m_Settings.frameFeatures, keypoints, descriptors);
    if (profile) {
        profile->featuresMs = Milliseconds(start);
        start = std::chrono::steady_clock::now();
    }
    const std::size_t n = keypoints.size();
    features.points.reserve(n);
    features.descriptors.reserve(n);
    features.angles.reserve(n);
    features.wordStarts.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        features.points.push_back(keypoints[i].pt);
        features.descriptors.push_back(BinaryDescriptor::FromBytes(descriptors.ptr<std::uint8_t>(int(i))));
        features.angles.push_back(AngleStep(keypoints[i].angle));
    }
    std::vector<std::uint32_t> near, starts;
    m_Vocabulary->QuantizeNearMany(features.descriptors.data(), n, m_Settings.nearSlack,
                                   m_Settings.nearSpread, near, starts);
    for (std::size_t i = 0; i < n; ++i) {
        features.wordStarts.push_back(static_cast<std::uint32_t>(features.words.size()));
        // The first word is the feature's own (the nearest branch at every level); the rest are
        // near misses, marked so the scan can skip the long ones.
        for (std::uint32_t k = starts[i]; k < starts[i + 1]; ++k)
            if (m_Vocabulary->weight(near[k]) > 0) // a word in every photograph says nothing
                features.words.push_back(k == starts[i] ? near[k] : near[k] | kNearMiss);
    }
    features.wordStarts.push_back(static_cast<std::uint32_t>(features.words.size()));
    if (profile) profile->wordsMs = Milliseconds(start);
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
        intrinsics.IsValid() ? intrinsics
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

std::vector<MarkerRecognizer::Match> MarkerRecognizer::MatchAll(const Reference& reference,
                                                                const FrameFeatures& frame) const {
    // Nearest reference descriptor for each frame descriptor, kept when it is close and clearly
    // closer than the runner-up.
    constexpr int kMaxDistance = 64;
    std::vector<HammingSearch::NearestTwo> nearest(frame.descriptors.size());
    HammingSearch::FindNearestTwo(frame.descriptors.data(), frame.descriptors.size(),
                                  reference.descriptors.data(), reference.descriptors.size(), nearest.data());
    std::vector<Match> matches;
    for (std::uint32_t f = 0; f < nearest.size(); ++f)
        if (nearest[f].best <= kMaxDistance && nearest[f].best < 0.8 * nearest[f].second)
            matches.push_back({nearest[f].index, f});
    return matches;
}

std::optional<MarkerDetection> MarkerRecognizer::Fit(const Reference& reference, const FrameFeatures& frame,
                                                     const std::vector<Match>& matches,
                                                     const CameraIntrinsics& intrinsics,
                                                     Candidate* verdict) const {
    const auto refuse = [&](auto&&... why) -> std::optional<MarkerDetection> {
        if (verdict) verdict->refusal = (std::string() + ... + why);
        return std::nullopt;
    };
    const std::string needed = " (" + std::to_string(m_Settings.minInliers) + " needed)";
    if (verdict) verdict->matches = static_cast<int>(matches.size());
    if (static_cast<int>(matches.size()) < m_Settings.minInliers) return refuse("too few matches", needed);
    // A picture seen in a frame turns all its features by about the same angle (perspective
    // bends that by a few tens of degrees at most); matches that disagree are dropped before
    // RANSAC, and a reference without enough agreeing matches never gets that far.
    constexpr int kBins = 16;
    int histogram[kBins] = {};
    auto binOf = [&](const Match& m) {
        return static_cast<std::uint8_t>(frame.angles[m.frame] - reference.angles[m.reference]) >> 4;
    };
    for (const auto& m : matches)
        ++histogram[binOf(m)];
    int peak = 0, peakCount = -1;
    for (int b = 0; b < kBins; ++b) {
        const int around = histogram[(b + kBins - 1) % kBins] + histogram[b] + histogram[(b + 1) % kBins];
        if (around > peakCount) {
            peakCount = around;
            peak = b;
        }
    }
    if (peakCount < m_Settings.minInliers)
        return refuse("only ", std::to_string(peakCount), " matches agree on the turn", needed);
    std::vector<cv::Point2f> from, to;
    from.reserve(static_cast<std::size_t>(peakCount));
    to.reserve(static_cast<std::size_t>(peakCount));
    for (const auto& m : matches) {
        const int offset = (binOf(m) - peak + kBins) % kBins;
        if (offset > 1 && offset < kBins - 1) continue;
        from.push_back(reference.points[m.reference]);
        to.push_back(frame.points[m.frame]);
    }
    std::vector<unsigned char> mask;
    const cv::Mat H = cv::findHomography(from, to, cv::RANSAC, m_Settings.ransacThreshold, mask, 1000, 0.995);
    if (H.empty()) return refuse("no homography fits the matches");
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
    if (verdict) verdict->inliers = inliers;
    if (inliers < m_Settings.minInliers) return refuse("too few inliers", needed);
    // Chance agreements of a wrong reference bunch up in a small patch; a real sighting agrees
    // over a good part of the picture.
    const double spreadArea = double(maxX - minX) * (maxY - minY);
    if (spreadArea < 0.08 * reference.size.area())
        return refuse("the inliers cover ",
                      std::to_string(std::lround(100 * spreadArea / reference.size.area())),
                      "% of the picture (8% needed)");

    MarkerDetection detection;
    detection.id = reference.id;
    detection.homography = cv::Matx33d(H);
    detection.pictureSize = reference.size;
    detection.widthMetres = reference.widthMetres;
    detection.inliers = inliers;
    if (!CompleteDetection(detection, intrinsics, frame.size))
        return refuse("the homography does not show the picture from the front");
    if (QuadArea(detection.corners) < 0.002 * frame.size.area())
        return refuse("the picture would cover less than 0.2% of the frame");
    return detection;
}

std::optional<MarkerDetection> MarkerRecognizer::Recognize(const cv::Mat& frame,
                                                           const CameraIntrinsics& intrinsics,
                                                           SearchProfile* profile,
                                                           SearchReport* report) const {
    const FrameFeatures features = ExtractFrame(frame, profile);
    if (report) *report = SearchReport{features.descriptors.size(), 0, {}};
    if (features.descriptors.empty()) return std::nullopt;
    constexpr int kBins = 16; // orientation differences, 22.5 degrees each
    const int signatureBits = m_Settings.signatureBits;

    std::shared_lock lock(m_Mutex);
    auto start = std::chrono::steady_clock::now();
    std::size_t postings = 0, cast = 0;
    ScanState& state = ScanState::ForThisThread(m_Slots.size());
    const ScanState::Lease lease{state};
    float* const votes = state.votes;
    std::uint32_t* const lastVoter = state.lastVoter.data();
    std::vector<std::uint32_t>& touched = state.touched;
    std::vector<std::uint32_t>& hits = state.hits;
    const std::size_t n = features.descriptors.size();
    const double meanList =
        static_cast<double>(m_PostingCount) / std::max<std::size_t>(1, m_ListLengths.size());
    const double nearListLimit =
        std::max(static_cast<double>(m_Settings.nearListFloor), m_Settings.nearListFactor * meanList);
    const double stopListLimit =
        std::max(static_cast<double>(m_Settings.stopListFloor), m_Settings.stopListFactor * meanList);
    // The lists to read, decided from the lengths alone, so that reading ahead below asks only
    // for lists that will be read. In feature order: one feature's lookups stay together.
    std::vector<Lookup>& lookups = state.lookups;
    lookups.clear();
    for (std::size_t f = 0; f < n; ++f) {
        for (std::uint32_t k = features.wordStarts[f]; k < features.wordStarts[f + 1]; ++k) {
            const std::uint32_t word = features.words[k] & ~kNearMiss;
            const double length = m_ListLengths[word];
            if (length == 0 || length > stopListLimit) continue;
            if ((features.words[k] & kNearMiss) && length > nearListLimit) continue;
            lookups.push_back({word, static_cast<std::uint32_t>(f)});
        }
    }
    for (std::size_t k = 0; k < lookups.size(); ++k) {
        // Each lookup starts with cache misses on a list far from the last one: ask now for
        // the list's address six lookups ahead and for the list two ahead, all of it up to 4 KB
        // (the lists are short, and the processor's own reading ahead barely starts on one).
        if (k + 6 < lookups.size()) __builtin_prefetch(&m_Lists[lookups[k + 6].word]);
        if (k + 2 < lookups.size()) {
            const auto* next = reinterpret_cast<const char*>(m_Lists[lookups[k + 2].word].get());
            const std::size_t bytes =
                std::min<std::size_t>(sizeof(std::uint64_t) * (1 + m_ListLengths[lookups[k + 2].word]), 4096);
            for (std::size_t line = 0; line < bytes; line += 64)
                __builtin_prefetch(next + line);
        }
        const std::uint32_t word = lookups[k].word;
        const std::size_t f = lookups[k].feature;
        const std::uint64_t signature = features.descriptors[f].bits[0];
        const std::uint8_t angle = features.angles[f];
        const auto voter = static_cast<std::uint32_t>(f + 1);
        const float idf = m_Vocabulary->weight(word);
        std::byte* const block = m_Lists[word].get();
        const std::size_t count = m_ListLengths[word];
        const std::uint32_t* const owners = Owners(block);
        postings += count;
        // The owners of the entries that pass are read right after; a list's passes are
        // spread all over it, so its owners are asked for whole while the signatures are read.
        for (std::size_t o = 0; o < count; o += 16)
            __builtin_prefetch(owners + o);
        if (hits.size() < count) hits.resize(count);
        const std::size_t close =
            HammingSearch::FindClose(Signatures(block), count, signature, signatureBits, hits.data());
        // The vote counters are spread over far more memory than the caches hold: ask for
        // them all first, then add, so the waits overlap.
        for (std::size_t h = 0; h < close; ++h) {
            hits[h] = owners[hits[h]];
            __builtin_prefetch(votes + (hits[h] >> 8) * kBins, 1);
        }
        for (std::size_t h = 0; h < close; ++h) {
            const std::uint32_t owner = hits[h];
            const std::uint32_t slot = owner >> 8;
            // One vote per frame feature and reference: a feature that resembles a whole
            // run of repeated texture in some picture would otherwise vote for it many times.
            const std::uint32_t last = lastVoter[slot];
            if (last == voter) continue;
            if (last == 0) touched.push_back(slot);
            lastVoter[slot] = voter;
            const int bin = static_cast<std::uint8_t>(angle - (owner & 0xff)) >> 4;
            votes[slot * kBins + bin] += idf;
            ++cast;
        }
    }

    if (profile) {
        profile->scanMs = Milliseconds(start);
        profile->postings = postings;
        profile->votes = cast;
        start = std::chrono::steady_clock::now();
    }

    // A reference's score is its best pair of neighbouring bins, so a turn that falls on a bin
    // edge still counts whole. Only references that got a vote are looked at.
    std::vector<std::pair<float, std::uint32_t>> ranked;
    ranked.reserve(touched.size());
    for (const std::uint32_t slot : touched) {
        const float* v = votes + slot * kBins;
        float best = 0;
        for (int b = 0; b < kBins; ++b)
            best = std::max(best, v[b] + v[(b + 1) % kBins]);
        if (best > 0) ranked.emplace_back(best, slot);
    }
    const std::size_t keep =
        std::min<std::size_t>(ranked.size(), static_cast<std::size_t>(m_Settings.candidates));
    const std::size_t sorted = report ? std::max(keep, std::min(ranked.size(), kReportedCandidates)) : keep;
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(sorted), ranked.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    if (report) {
        report->referencesVoted = ranked.size();
        for (std::size_t r = 0; r < sorted; ++r)
            report->candidates.push_back({m_Slots[ranked[r].second]->id, ranked[r].first, false, 0, 0,
                                          r < keep ? "" : "not among the best " + std::to_string(keep)});
    }

    if (profile) {
        profile->selectMs = Milliseconds(start);
        start = std::chrono::steady_clock::now();
    }

    std::optional<MarkerDetection> best;
    const int clearWinner = m_Settings.minInliers * 3 / 2;
    std::size_t c = 0;
    std::size_t answer = keep;
    for (; c < keep; ++c) {
        // Far behind the leader, or too few votes at all: not worth a full match.
        if (ranked[c].first < m_Settings.minScore || ranked[c].first < 0.25f * ranked[0].first) break;
        // Only the few best references are matched in full: that finds the correspondences the
        // vocabulary split apart, and costs a fraction of a millisecond each.
        const Reference& reference = *m_Slots[ranked[c].second];
        Candidate* verdict = report ? &report->candidates[c] : nullptr;
        if (verdict) verdict->verified = true;
        auto found = Fit(reference, features, MatchAll(reference, features), intrinsics, verdict);
        if (found && (!best || found->inliers > best->inliers)) {
            if (report && answer < keep)
                report->candidates[answer].refusal = "fewer inliers than " + reference.id;
            best = std::move(found);
            answer = c;
        } else if (found && verdict) {
            verdict->refusal = "fewer inliers than " + best->id;
        }
        // A clear winner needs no further checks: half as many inliers again as a marker needs
        // is far more than a wrong reference ever gathered, and each further check costs a
        // full match.
        if (best && best->inliers >= clearWinner) {
            ++c;
            break;
        }
    }
    if (report)
        for (std::size_t r = c; r < keep; ++r)
            report->candidates[r].refusal =
                best && best->inliers >= clearWinner ? "not checked: a clear winner came first"
                : ranked[r].first < m_Settings.minScore
                    ? "not checked: score below " + std::to_string(static_cast<int>(m_Settings.minScore))
                    : "not checked: below a quarter of the leader's score";
    if (profile) {
        profile->verifyMs = Milliseconds(start);
        profile->verified = static_cast<int>(c);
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
        auto found = Fit(*slot, features, MatchAll(*slot, features), intrinsics);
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
    const Reference& reference = *m_Slots[it->second];
    return Fit(reference, features, MatchAll(reference, features), intrinsics);
}

} // namespace Engine
