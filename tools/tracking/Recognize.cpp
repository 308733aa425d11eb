// Measures the marker recogniser on folders of pictures: every picture of --markers becomes a
// reference (named by its file stem, 0.15 m wide) through the same decoding, validation and
// indexing as the scanner, then every picture of --scenes is searched, one JSON line each.
// --explain adds, on standard error, how each search ranked and checked the references.
#include "PictureFile.h"
#include "engine/core/Log.h"
#include "engine/tracking/MarkerRecognizer.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

// Measures recognition in one pass. `main` loads the vocabulary, builds one recogniser on it, adds
// the marker pictures, then searches the scenes against what was added, so the marker loop has to
// come first. Standard output carries one JSON line per refused marker and one per scene; the
// reasons for unreadable scenes and the ranking go to standard error. A refused or unreadable
// picture does not stop the run, but a vocabulary that fails to load ends it with code 1.
constexpr double kMarkerWidthMetres = 0.15;

// Looks at the folder itself, not its subfolders. A folder that cannot be opened gives an empty
// list, because the iterator built with `ec` then equals the end iterator. Sorting fixes the order
// of references and output lines, which directory iteration leaves unspecified.
std::vector<fs::path> Pictures(const fs::path& dir) {
    static const std::vector<std::string> kExtensions = {".png",  ".jpg", ".jpeg", ".bmp",
                                                         ".webp", ".tif", ".tiff"};
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        // The `unsigned char` parameter matters: `std::tolower` is undefined for negative values,
        // which a plain `char` can hold for non-ASCII names.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (std::find(kExtensions.begin(), kExtensions.end(), ext) != kExtensions.end())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Nearest multiple of `step`, which must not be zero: 12.3456 with step 0.01 becomes 1234.56, then
// 1235, then about 12.35.
double Round(double value, double step) {
    return std::round(value / step) * step;
}

// Keeps the report's order and numbers it from 1. Matches and inliers are printed just for
// candidates that were verified, and an empty refusal is what marks a candidate as found.
void Explain(const std::string& scene, const Engine::MarkerRecognizer::SearchReport& report) {
    std::cerr << scene << ": " << report.frameFeatures << " features, " << report.referencesVoted
              << " references voted for\n";
    for (std::size_t r = 0; r < report.candidates.size(); ++r) {
        const auto& c = report.candidates[r];
        std::cerr << "  #" << r + 1 << " " << c.id << " score " << Round(c.score, 0.1);
        if (c.verified) std::cerr << ", " << c.matches << " matches, " << c.inliers << " inliers";
        std::cerr << ": " << (c.refusal.empty() ? "found" : c.refusal) << "\n";
    }
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Recognise markers in scene pictures and print one JSON line per scene"};
    std::string markersDir, scenesDir, assetsDir = ZENTREL_ASSETS_DIR;
    cli.add_option("--markers", markersDir, "Folder of marker pictures (name = file stem)")
        ->required()
        ->check(CLI::ExistingDirectory);
    cli.add_option("--scenes", scenesDir, "Folder of scene pictures to search")
        ->required()
        ->check(CLI::ExistingDirectory);
    cli.add_option("--assets", assetsDir, "Assets folder holding Tracking/orb-vocabulary.bin")
        ->check(CLI::ExistingDirectory);
    bool explain = false;
    cli.add_flag("--explain", explain,
                 "Per scene, on standard error: the best references after voting, with their scores, "
                 "the matches and inliers of each one checked and why it was refused");
    // Returns from `main` here on a bad option or on --help, so the code below can rely on both
    // folders having been checked.
    CLI11_PARSE(cli, argc, argv);
    // Only the JSON lines go to standard output.
    Engine::Log::SetConsole(false);

    const auto loaded = Engine::MarkerRecognizer::LoadDefaultVocabulary(assetsDir);
    if (!loaded) {
        std::cerr << "zentrel-recognize: " << loaded.error() << "\n";
        return 1;
    }
    const Engine::VocabularyPtr& vocabulary = *loaded;
    Engine::MarkerRecognizer recognizer(vocabulary);

    for (const auto& file : Pictures(markersDir)) {
        const std::string stem = file.stem().string();
        std::string reason;
        const cv::Mat picture = PictureFile::ReadGrey(file, reason);
        // `reason` holds either the decoding error or the recogniser's refusal, and stays empty
        // for an accepted marker, which prints nothing.
        if (!picture.empty()) reason = recognizer.AddReference(stem, picture, kMarkerWidthMetres).refusal;
        if (!reason.empty())
            std::cout << nlohmann::json{{"marker", stem}, {"refused", reason}}.dump() << "\n";
    }

    const auto k = Engine::CameraIntrinsics{};
    for (const auto& file : Pictures(scenesDir)) {
        nlohmann::ordered_json line;
        line["scene"] = file.filename().string();
        std::string reason;
        const cv::Mat frame = PictureFile::ReadGrey(file, reason);
        // Started after decoding, so `ms` covers the search alone.
        const auto start = std::chrono::steady_clock::now();
        // No intrinsics: the recogniser estimates them from the scene's size, as for a camera
        // without a calibration file.
        Engine::MarkerRecognizer::SearchReport report;
        const auto found = frame.empty()
                               ? std::nullopt
                               : recognizer.Recognize(frame, k, nullptr, explain ? &report : nullptr);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The ordered JSON type keeps keys as inserted: scene, found, ms, corners. Both branches
        // are wrapped so that the conditional has a single type.
        line["found"] = found ? nlohmann::ordered_json(found->id) : nlohmann::ordered_json(nullptr);
        line["ms"] = Round(ms, 0.01);
        if (found) {
            nlohmann::ordered_json corners = nlohmann::ordered_json::array();
            for (const auto& c : found->corners)
                corners.push_back({Round(c.x, 0.1), Round(c.y, 0.1)});
            line["corners"] = corners;
        } else {
            line["corners"] = nullptr;
        }
        // An unreadable scene still gets its JSON line, with null `found` and `corners`. Its
        // report was never filled, hence no explanation.
        if (!reason.empty())
            std::cerr << "zentrel-recognize: " << file.filename().string() << ": " << reason << "\n";
        else if (explain)
            Explain(file.filename().string(), report);
        std::cout << line.dump() << "\n";
    }
    return 0;
}
