// The marker recogniser against the plain method (every reference matched by brute force, then
// RANSAC), at 100, 1,000 and 10,000 references: cost per 640 × 480 frame, recall, false positives,
// the cost of adding a picture and the memory a reference takes. One core: OpenCV's own threads
// are switched off in main().
//
// The frame costs are measured under every form of the Hamming search this processor runs (the
// plain loops, AVX2, AVX-512, NEON), one after the other in the same run; ZENTREL_HAMMING_FORM
// limits the run to one of them.
#include "RecognizerBenchData.h"

#include "engine/tracking/HammingSearch.h"

#include "engine/tracking/MarkerTracker.h"
#include "engine/tracking/SyntheticCameraSource.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

using Engine::HammingSearch;
using Engine::MarkerRecognizer;
namespace Data = RecognizerBenchData;

constexpr std::size_t kViews = 200; // views of markers 0..99, the same at every library size
const Engine::CameraIntrinsics kIntrinsics = Engine::CameraIntrinsics::FromFieldOfView(640, 480);

Engine::VocabularyPtr Vocabulary() {
    static auto vocabulary = MarkerRecognizer::LoadDefaultVocabulary(ZENTREL_ASSETS_DIR).value();
    return vocabulary;
}

// The features of the accepted markers among seeds 0 to 9,999, read from the cache or extracted
// once. Rejected markers are left out, so the set can hold fewer than 10,000.
const std::vector<std::pair<std::uint32_t, Engine::ReferenceFeatures>>& AllReferences() {
    static auto set = [] {
        MarkerRecognizer extractor(Vocabulary());
        return Data::ReferenceSet(extractor, 10000, ZENTREL_BENCH_CACHE_DIR);
    }();
    return set;
}

// Libraries of the first `count` references, built once per size.
std::shared_ptr<MarkerRecognizer> Library(std::size_t count) {
    static std::map<std::size_t, std::shared_ptr<MarkerRecognizer>> libraries;
    auto& library = libraries[count];
    if (!library) {
        library = std::make_shared<MarkerRecognizer>(Vocabulary());
        const auto& all = AllReferences();
        // The bound is the number of references held, not the index, so one that is not taken does
        // not use up a place. The id is the marker's seed in decimal, which BM_Recall compares
        // with the view's marker, and 0.15 is the size MakeView projects with.
        for (std::size_t i = 0; i < all.size() && library->ReferenceCount() < count; ++i)
            library->AddReference(std::to_string(all[i].first), all[i].second, 0.15);
    }
    return library;
}

// Made once and shared by the runs. Each marker comes up twice with another seed: views 7 and 107
// both show marker 7, placed and blurred differently.
const std::vector<Data::View>& Views() {
    static auto views = [] {
        std::vector<Data::View> v;
        for (std::uint32_t i = 0; i < kViews; ++i)
            v.push_back(Data::MakeView(i % 100, i));
        return v;
    }();
    return views;
}

// The second argument picks the method: 0 is the tree, anything else brute force.
bool UseTree(const benchmark::State& state) {
    return state.range(1) == 0;
}

std::optional<Engine::MarkerDetection> Search(const MarkerRecognizer& library, const cv::Mat& frame,
                                              bool tree, MarkerRecognizer::SearchProfile* profile = nullptr) {
    return tree ? library.Recognize(frame, kIntrinsics, profile)
                : library.RecognizeBruteForce(frame, kIntrinsics);
}

// Frames of marker-free clutter, made once: the scanner spends most of its frames on those.
const std::vector<cv::Mat>& MarkerFreeFrames() {
    static auto frames = [] {
        std::vector<cv::Mat> v;
        for (std::uint32_t i = 0; i < 100; ++i)
            v.push_back(Data::MarkerFreeFrame(i));
        return v;
    }();
    return frames;
}

// Cost per frame; for the tree also where the time goes: the stages' mean milliseconds per
// frame, the candidates matched in full, and the posting entries compared and votes cast.
void MeasureFrames(benchmark::State& state, const std::vector<cv::Mat>& frames, HammingSearch::Form form) {
    HammingSearch::SetForm(form);
    const auto library = Library(static_cast<std::size_t>(state.range(0)));
    std::size_t i = 0;
    MarkerRecognizer::SearchProfile total;
    for (auto _ : state) {
        MarkerRecognizer::SearchProfile profile;
        benchmark::DoNotOptimize(Search(*library, frames[i++ % frames.size()], UseTree(state), &profile));
        total.featuresMs += profile.featuresMs;
        total.wordsMs += profile.wordsMs;
        total.scanMs += profile.scanMs;
        total.selectMs += profile.selectMs;
        total.verifyMs += profile.verifyMs;
        total.verified += profile.verified;
        total.postings += profile.postings;
        total.votes += profile.votes;
    }
    state.counters["references"] = static_cast<double>(library->ReferenceCount());
    if (UseTree(state) && i > 0) {
        const double n = static_cast<double>(i);
        state.counters["orb_ms"] = total.featuresMs / n;
        state.counters["words_ms"] = total.wordsMs / n;
        state.counters["scan_ms"] = total.scanMs / n;
        state.counters["select_ms"] = total.selectMs / n;
        state.counters["verify_ms"] = total.verifyMs / n;
        state.counters["verified"] = total.verified / n;
        state.counters["postings"] = static_cast<double>(total.postings) / n;
        state.counters["votes"] = static_cast<double>(total.votes) / n;
    }
}

void BM_RecognitionPerFrame(benchmark::State& state, HammingSearch::Form form) {
    static const auto frames = [] {
        std::vector<cv::Mat> v;
        for (const auto& view : Views())
            v.push_back(view.grey);
        return v;
    }();
    MeasureFrames(state, frames, form);
}

void BM_MarkerFreeFramePerFrame(benchmark::State& state, HammingSearch::Form form) {
    MeasureFrames(state, MarkerFreeFrames(), form);
}

// The kernels alone. FindClose over one list the size of the 10,000-reference library's mean
// scan per frame feature word (a few thousand entries) with the recogniser's limit, and the
// nearest two of a frame's 1,000 descriptors among a reference's 500.
void BM_FindClose(benchmark::State& state, HammingSearch::Form form) {
    HammingSearch::SetForm(form);
    std::mt19937_64 random(5);
    std::vector<std::uint64_t> signatures(static_cast<std::size_t>(state.range(0)));
    for (auto& s : signatures)
        s = random();
    std::vector<std::uint32_t> hits(signatures.size());
    std::size_t found = 0;
    for (auto _ : state) {
        const std::uint64_t query = random();
        found += HammingSearch::FindClose(signatures.data(), signatures.size(), query, 12, hits.data());
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    benchmark::DoNotOptimize(found);
}

void BM_FindNearestTwo(benchmark::State& state, HammingSearch::Form form) {
    HammingSearch::SetForm(form);
    std::mt19937_64 random(6);
    std::vector<Engine::BinaryDescriptor> queries(1000), candidates(500);
    for (auto* set : {&queries, &candidates})
        for (auto& d : *set)
            for (auto& w : d.bits)
                w = random();
    std::vector<HammingSearch::NearestTwo> out(queries.size());
    for (auto _ : state) {
        HammingSearch::FindNearestTwo(queries.data(), queries.size(), candidates.data(), candidates.size(),
                                      out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000 * 500);
}

// Recall over markers covering at least 10% of the frame, and wrong answers among them.
void BM_Recall(benchmark::State& state) {
    const auto library = Library(static_cast<std::size_t>(state.range(0)));
    const auto& views = Views();
    // The third argument caps the views, so the slow method can run on a part of them: 30 of the
    // 200 for brute force at 1,000 references.
    const std::size_t count = std::min<std::size_t>(views.size(), static_cast<std::size_t>(state.range(2)));
    int found = 0, wrong = 0, seen = 0;
    for (auto _ : state) {
        // Reset so that the counters describe one pass, however many iterations run.
        found = wrong = seen = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // MakeView aims at 10% or more, but sliding the marker changes its projected area a
            // little, so a view can end up just below.
            if (views[i].coverage < 0.10) continue;
            ++seen;
            const auto result = Search(*library, views[i].grey, UseTree(state));
            if (result && result->id == std::to_string(views[i].marker))
                ++found;
            else if (result)
                ++wrong;
        }
    }
    state.counters["views"] = seen;
    // Misses and wrong ids both lower it: 171 found of 180 seen is 95. The lower bound of 1 gives
    // 0 instead of a division by zero when no view counted.
    state.counters["recall_pct"] = 100.0 * found / std::max(1, seen);
    state.counters["wrong_id"] = wrong;
}

void BM_FalsePositives(benchmark::State& state) {
    const auto library = Library(static_cast<std::size_t>(state.range(0)));
    const int frames = static_cast<int>(state.range(2));
    int positives = 0;
    for (auto _ : state) {
        positives = 0;
        // Frames are made one at a time, so a thousand need not be held in memory; the time
        // reported therefore includes making them. They are drawn without a marker, so whatever is
        // found is a false positive.
        for (int i = 0; i < frames; ++i)
            if (Search(*library, Data::MarkerFreeFrame(static_cast<std::uint32_t>(i)), UseTree(state)))
                ++positives;
    }
    state.counters["frames"] = frames;
    state.counters["false_positives"] = positives;
}

// Validation, indexing and the lock, into a library that already holds 10,000 references.
void BM_AddPicture(benchmark::State& state) {
    const auto library = Library(10000);
    std::vector<cv::Mat> pictures;
    // Seeds from 2,000,000 up lie outside the library's 0 to 9,999, so no reference was made from
    // the same seed.
    for (std::uint32_t i = 0; i < 16; ++i)
        pictures.push_back(Data::MarkerPicture(2000000 + i));
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string id = "added-" + std::to_string(i % 16);
        benchmark::DoNotOptimize(library->AddReference(id, pictures[i % 16], 0.15));
        ++i;
    }
    // Library(10000) is shared with the benchmarks that follow and with repeated calls of this
    // one, so the added pictures are taken out again. The ids run only from 0 to 15, so this
    // covers them.
    for (std::uint32_t k = 0; k < 16; ++k)
        library->RemoveReference("added-" + std::to_string(k));
}

void BM_MemoryPerReference(benchmark::State& state) {
    const auto library = Library(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(library->MemoryBytes());
    // Anything MemoryBytes counts once for the whole library is spread over the references, so it
    // weighs more at 100 than at 10,000.
    state.counters["bytes_per_reference"] =
        static_cast<double>(library->MemoryBytes()) / static_cast<double>(library->ReferenceCount());
}

// A marker once found, followed by optical flow through the synthetic camera's moving feed.
void BM_TrackingPerFrame(benchmark::State& state) {
    const auto library = Library(10000);
    Engine::SyntheticCameraSource camera(Data::MarkerPicture(7));
    if (const auto opened = camera.Open(); !opened) {
        state.SkipWithError(opened.error().c_str());
        return;
    }
    std::vector<cv::Mat> frames;
    for (int i = 0; i < 120; ++i) {
        Engine::CameraFrame frame;
        camera.Read(frame);
        frames.push_back(frame.grey);
    }
    Engine::MarkerTracker tracker(library);
    std::size_t i = 0;
    int followed = 0, processed = 0;
    for (auto _ : state) {
        const auto result = tracker.Process(frames[i++ % frames.size()], kIntrinsics);
        ++processed;
        followed += result && result->tracked && result->id == "7";
    }
    state.counters["followed_pct"] = 100.0 * followed / std::max(1, processed);
}

// Arguments: references, method (0 tree, 1 brute force), frames for the accuracy runs. The
// tree's frame costs are registered per search form in main().
BENCHMARK_CAPTURE(BM_RecognitionPerFrame, widest, HammingSearch::CurrentForm())
    ->ArgNames({"refs", "brute"})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_RecognitionPerFrame, widest, HammingSearch::CurrentForm())
    ->ArgNames({"refs", "brute"})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Recall)
    ->ArgNames({"refs", "brute", "views"})
    ->Args({100, 0, 200})
    ->Args({1000, 0, 200})
    ->Args({10000, 0, 200})
    ->Args({100, 1, 200})
    ->Args({1000, 1, 30})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FalsePositives)
    ->ArgNames({"refs", "brute", "frames"})
    ->Args({10000, 0, 1000})
    ->Args({100, 1, 200})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerReference)->ArgNames({"refs"})->Arg(100)->Arg(10000)->Iterations(1);
BENCHMARK(BM_TrackingPerFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    if (!Vocabulary()) {
        std::cerr << "no vocabulary under " << ZENTREL_ASSETS_DIR << "\n";
        return 1;
    }
    // The kernels and the tree's frame costs under every form this processor runs, after the
    // accuracy runs registered above, which run under the widest.
    const HammingSearch::Form widest = HammingSearch::CurrentForm();
    const char* only = std::getenv("ZENTREL_HAMMING_FORM");
    for (const auto form : HammingSearch::kForms) {
        if (!HammingSearch::IsAvailable(form) || (only && *only && form != widest)) continue;
        const std::string name(HammingSearch::Name(form));
        benchmark::RegisterBenchmark(("BM_FindClose/" + name).c_str(), BM_FindClose, form)->Arg(4096);
        benchmark::RegisterBenchmark(("BM_FindNearestTwo/" + name).c_str(), BM_FindNearestTwo, form)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_RecognitionPerFrame/" + name).c_str(), BM_RecognitionPerFrame, form)
            ->ArgNames({"refs", "brute"})
            ->Args({100, 0})
            ->Args({1000, 0})
            ->Args({10000, 0})
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_MarkerFreeFramePerFrame/" + name).c_str(),
                                     BM_MarkerFreeFramePerFrame, form)
            ->ArgNames({"refs", "brute"})
            ->Args({100, 0})
            ->Args({10000, 0})
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
