// Trains the recogniser's vocabulary once, from generic photographs, and writes the compact file
// that ships under assets/Tracking/. Never run by the app: see scripts/train-vocabulary.sh.
#include "PictureFile.h"
#include "engine/tracking/MarkerRecognizer.h"
#include "engine/tracking/VocabularyTrainer.h"

#include <CLI/CLI.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>

// Turns a tree of photographs into a vocabulary file: it lists the pictures, describes each at
// several sizes with the recogniser's own `Describe`, trains on all the descriptors together and
// saves the result. Unreadable pictures are reported and skipped, while finding no descriptors at
// all or failing to save ends with code 1. Progress and errors both go to standard error.
int main(int argc, char** argv) {
    CLI::App cli{"Train the marker recogniser's vocabulary tree on generic photographs"};
    std::string picturesDir, output;
    // Branching to the power of depth bounds the leaves: 10 and 5 allow up to 100,000, so small
    // increases make the tree much larger.
    int branching = 10, depth = 5;
    cli.add_option("--pictures", picturesDir, "Folder searched (recursively) for training photographs")
        ->required();
    cli.add_option("--out", output, "Vocabulary file to write")->required();
    cli.add_option("--branching", branching, "Children per node")->check(CLI::Range(2, 64));
    cli.add_option("--depth", depth, "Levels below the root")->check(CLI::Range(1, 8));
    CLI11_PARSE(cli, argc, argv);

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(picturesDir)) {
        if (!entry.is_regular_file()) continue;
        auto ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (ext == ".jpg" || ext == ".jpeg" || ext == ".png") files.push_back(entry.path());
    }
    // Directory walks have no specified order; sorting gives the trainer its images in a
    // repeatable one.
    std::sort(files.begin(), files.end());

    // Each photograph at several sizes: the vocabulary has to cover the scales at which markers
    // appear in frames and at which reference pictures are described.
    std::vector<std::vector<Engine::BinaryDescriptor>> images;
    std::size_t total = 0;
    for (const auto& file : files) {
        std::string why;
        const cv::Mat grey = PictureFile::ReadGrey(file, why);
        if (grey.empty()) {
            std::cerr << "skipped (" << why << "): " << file << "\n";
            continue;
        }
        // Each pair is the target length of the longer side in pixels and the feature count passed
        // to `Describe`, which grows with the size.
        for (const auto& [side, features] :
             {std::pair{480, 1500}, {640, 2500}, {960, 5000}, {1440, 10000}, {2160, 20000}}) {
            const double scale = double(side) / std::max(grey.cols, grey.rows);
            // Skips enlargements beyond 1%. A photograph 1000 pixels long is used at 480, 640 and
            // 960, but not at 1440 (scale 1.44); one under 476 pixels contributes nothing.
            if (scale > 1.01) continue;
            cv::Mat work;
            cv::resize(grey, work, cv::Size(), scale, scale, cv::INTER_AREA);
            // One entry per size, not per file, so the "pictures" count printed below counts
            // resized copies.
            images.push_back(Engine::MarkerRecognizer::Describe(work, features));
            total += images.back().size();
        }
        std::cerr << file.filename().string() << "\n";
    }
    // Tests descriptors rather than `images`, which can hold entries that are all empty.
    if (total == 0) {
        std::cerr << "no training features found under " << picturesDir << "\n";
        return 1;
    }
    std::cerr << "training on " << total << " descriptors from " << images.size() << " pictures\n";
    const Engine::BinaryVocabulary vocabulary = Engine::VocabularyTrainer(branching, depth).Train(images);
    if (auto saved = vocabulary.Save(output); !saved) {
        std::cerr << saved.error() << "\n";
        return 1;
    }
    std::cerr << "wrote " << output << ": " << vocabulary.wordCount() << " words, "
              << vocabulary.nodes().size() << " nodes\n";
    return 0;
}
