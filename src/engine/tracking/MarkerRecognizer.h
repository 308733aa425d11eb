#pragma once

#include "engine/tracking/BinaryVocabulary.h"
#include "engine/tracking/CameraIntrinsics.h"
#include "engine/tracking/MarkerDetection.h"
#include "engine/tracking/ReferenceFeatures.h"
#include "engine/tracking/ReferenceQuality.h"

#include <opencv2/core.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

// Finds which of many reference pictures is in a camera frame, and where.
//
// Frames and pictures are grey cv::Mats (colour ones are converted). Every method may be called
// from any thread: recognition takes a shared lock, so several frames can be searched at once,
// and adding or removing a reference waits only for the brief moment its entries go in.
//
// The search: ORB features of the frame are turned into words of a fixed vocabulary tree. The
// inverted file lists, per word, the reference features filed under it; a frame feature votes for
// a reference when a 64-bit part of their descriptors agrees (a Hamming check that turns the
// chance meetings of a coarse word into rare events) and the vote is weighted by the word's idf.
// Votes are binned by the orientation difference, since a real sighting turns all features of
// the picture alike, and a reference scores its best bin. Only the best few references are then
// checked for a homography with RANSAC.
class MarkerRecognizer {
public:
    struct Settings {
        int referenceFeatures = 500; // ORB features kept per reference picture
        int referenceMaxSide = 480;  // pictures are shrunk to this before extraction
        int frameFeatures = 1000;    // ORB features per frame
        int candidates = 6;          // references that get geometric verification
        int signatureBits = 12;      // of 64: how far a feature may be from a word's member to vote
        int nearSlack = 3;           // bits: neighbouring words a frame feature also looks in
        int nearSpread = 2;          // at most this many branches per level
        // A near-miss word is skipped when its list is long: longer than this many times the
        // mean list, and than nearListFloor. Such a word is common among the references, so a
        // vote from it says little, and reading its list is where a large library's time went.
        double nearListFactor = 4;
        std::size_t nearListFloor = 256;
        // A stop word: one whose list is longer than this many times the mean list, and than
        // stopListFloor, is skipped even as a feature's own word. It is in a good share of all
        // references, so its votes hardly tell them apart, and they were a third of the votes.
        // Below a few thousand references no list is long enough to cost much, and a floor under
        // 2048 let a cut there lose partly covered markers that share print with many others.
        double stopListFactor = 30;
        std::size_t stopListFloor = 2048;
        float minScore = 8;            // idf-weighted votes a candidate needs before it is matched
        int minInliers = 20;           // homography support needed to report a marker
        double ransacThreshold = 4.0;  // pixels
        int minAcceptedFeatures = 120; // validation: fewer and the picture is refused
    };

    explicit MarkerRecognizer(VocabularyPtr vocabulary);
    MarkerRecognizer(VocabularyPtr vocabulary, Settings settings);
    ~MarkerRecognizer();
    MarkerRecognizer(const MarkerRecognizer&) = delete;
    MarkerRecognizer& operator=(const MarkerRecognizer&) = delete;

    // The vocabulary shipped under assets/ (Tracking/orb-vocabulary.bin), or why it cannot be read.
    static Result<VocabularyPtr> LoadDefaultVocabulary(const std::string& assetsDir);

    // ORB descriptors of a grey picture with the detector settings used everywhere here (the
    // vocabulary trainer must see features exactly as the recogniser will). `levels` of the scale
    // pyramid: 1 for a quick look at a thumbnail.
    static std::vector<BinaryDescriptor> Describe(const cv::Mat& grey, int features, int levels = 8);

    // The grey picture the recogniser works on, from RGBA8 pixels such as a decoded texture's.
    static cv::Mat GreyFromRgba(int width, int height, const std::uint8_t* rgba);

    // Validation alone: features of the picture and the verdict on them.
    ReferenceFeatures ExtractFeatures(const cv::Mat& picture) const;
    ReferenceQuality Assess(const ReferenceFeatures& features) const;
    ReferenceQuality Validate(const cv::Mat& picture) const { return Assess(ExtractFeatures(picture)); }

    // Validates and, when accepted, indexes the picture under `id` (an existing id is replaced).
    // A refused picture is not added; the quality says why. `widthMetres` must be positive.
    ReferenceQuality AddReference(const std::string& id, const cv::Mat& picture, double widthMetres);
    ReferenceQuality AddReference(const std::string& id, ReferenceFeatures features, double widthMetres);
    bool RemoveReference(const std::string& id);
    bool Contains(const std::string& id) const;
    std::size_t ReferenceCount() const;

    // Where one search spent its time, for the benchmarks.
    struct SearchProfile {
        double featuresMs = 0;    // ORB on the frame
        double wordsMs = 0;       // quantisation, near-miss words included
        double scanMs = 0;        // posting lists read and votes cast
        double selectMs = 0;      // candidates ranked
        double verifyMs = 0;      // candidates matched and checked with RANSAC
        int verified = 0;         // candidates that were matched
        std::size_t postings = 0; // posting entries compared
        std::size_t votes = 0;    // votes cast
    };

    // Why a search found what it found: the references that scored best after voting, in rank
    // order, and for each one matched in full how many matches and inliers it had and why it was
    // refused (empty when it was the answer).
    struct Candidate {
        std::string id;
        float score = 0;
        bool verified = false;
        int matches = 0; // ratio-test matches with the frame
        int inliers = 0; // homography support (0 when RANSAC was not reached)
        std::string refusal;
    };
    struct SearchReport {
        std::size_t frameFeatures = 0;
        std::size_t referencesVoted = 0;
        std::vector<Candidate> candidates;
    };
    static constexpr std::size_t kReportedCandidates = 10;

    // The best verified marker in the frame, or nothing.
    std::optional<MarkerDetection> Recognize(const cv::Mat& frame, const CameraIntrinsics& intrinsics,
                                             SearchProfile* profile = nullptr,
                                             SearchReport* report = nullptr) const;
    // The same search done the plain way, every reference matched by brute force and checked
    // with RANSAC; kept to measure the index against.
    std::optional<MarkerDetection> RecognizeBruteForce(const cv::Mat& frame,
                                                       const CameraIntrinsics& intrinsics) const;
    // Looks for one given marker only (used to re-anchor a tracked marker).
    std::optional<MarkerDetection> Locate(const std::string& id, const cv::Mat& frame,
                                          const CameraIntrinsics& intrinsics) const;

    // Fills corners and pose of a detection from its homography, picture size and width; false
    // when the homography does not describe a picture seen from the front.
    static bool CompleteDetection(MarkerDetection& detection, const CameraIntrinsics& intrinsics,
                                  cv::Size frameSize);

    // Bytes held for the references (features, word vectors, inverted-file entries).
    std::size_t MemoryBytes() const;
    const Settings& settings() const { return m_Settings; }

private:
    struct Reference;
    struct FrameFeatures;
    FrameFeatures ExtractFrame(const cv::Mat& frame, SearchProfile* profile = nullptr) const;
    struct Match {
        std::uint32_t reference;
        std::uint32_t frame;
    };
    std::vector<Match> MatchAll(const Reference& reference, const FrameFeatures& frame) const;
    std::optional<MarkerDetection> Fit(const Reference& reference, const FrameFeatures& frame,
                                       const std::vector<Match>& matches, const CameraIntrinsics& intrinsics,
                                       Candidate* verdict = nullptr) const;
    void RemoveLocked(std::uint32_t slot);

    VocabularyPtr m_Vocabulary;
    Settings m_Settings;

    mutable std::shared_mutex m_Mutex;
    std::vector<std::unique_ptr<Reference>> m_Slots; // null where a reference was removed
    std::vector<std::uint32_t> m_FreeSlots;
    std::unordered_map<std::string, std::uint32_t> m_SlotById;
    // The reference features filed under one word, with what the search checks before it counts
    // one as a vote: part of its descriptor and its orientation. A word's entries are one block:
    // its capacity, that many signatures (the descriptor's first 64 bits), then as many owners
    // (slot << 8 | orientation in 256 steps to the turn). The scan compares signatures, 8 bytes
    // a feature, and finds the owners of the few that pass just behind them; all a lookup needs
    // first is the block's address, from an array small enough to stay in the caches.
    std::vector<std::unique_ptr<std::byte[]>> m_Lists; // per word
    // Each word's list length, apart from the lists: the scan decides which lists to skip from
    // this small array instead of touching the lists themselves.
    std::vector<std::uint32_t> m_ListLengths;
    void Append(std::uint32_t word, std::uint64_t signature, std::uint32_t owner);
    std::size_t m_PostingCount = 0;
};

} // namespace Engine
