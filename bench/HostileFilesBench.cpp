// How long the hostile files the app may find on disk take to be refused: a megabyte of nested
// library records in front of a value of the minigame's save file (once read by one more level of
// recursion each and compared with every earlier one: over ten seconds), and a vocabulary file of
// a few bytes whose header claims 50 million nodes (once allocated before being read: 2.4 GB).
// Each must be refused at once; a good save file is decoded for comparison.
#include "engine/tracking/BinaryVocabulary.h"
#include "minigame/PlayerData.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

using Zentrel::Minigame::PlayerData;

std::string GoodSaveFile() {
    PlayerData good;
    good.highScore = 9;
    good.unlockedSkinItems = {1, 2};
    return good.Encode();
}

std::string NestedLibraries() {
    std::string bytes = GoodSaveFile();
    const std::string listReference("\x09\x03\0\0\0", 5);
    std::string libraries;
    for (std::int32_t id = 100; libraries.size() + bytes.size() < 1'040'000; ++id)
        libraries += std::string("\x0c", 1) + std::string(reinterpret_cast<const char*>(&id), 4) + '\0';
    const auto at = bytes.find(listReference);
    if (at == std::string::npos) return {};
    return bytes.insert(at, libraries);
}

void BM_GoodSaveFile(benchmark::State& state) {
    const std::string bytes = GoodSaveFile();
    for (auto _ : state)
        if (!PlayerData::Decode(bytes)) state.SkipWithError("the good save file was refused");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_SaveFileOfNestedLibraries(benchmark::State& state) {
    const std::string bytes = NestedLibraries();
    if (bytes.empty()) state.SkipWithError("no skin list in the save file");
    for (auto _ : state)
        if (PlayerData::Decode(bytes)) state.SkipWithError("the hostile save file was accepted");
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_VocabularyClaimingFiftyMillionNodes(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("zentrel-bench-vocabulary-" + std::to_string(::getpid()) + ".bin");
    {
        const std::uint32_t header[] = {1, 10, 6, 50'000'000};
        std::ofstream out(path, std::ios::binary);
        out.write("ZVOC", 4);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    for (auto _ : state)
        if (Engine::BinaryVocabulary::Load(path.string())) state.SkipWithError("the vocabulary was accepted");
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(BM_GoodSaveFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveFileOfNestedLibraries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VocabularyClaimingFiftyMillionNodes)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
