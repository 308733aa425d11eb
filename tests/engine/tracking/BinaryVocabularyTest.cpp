#include "engine/tracking/BinaryVocabulary.h"
#include "engine/tracking/MarkerRecognizer.h"
#include "engine/tracking/SyntheticScenery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <unistd.h>

using namespace Engine;

namespace {

// The word a descriptor reaches by always taking the nearest child, the lowest one on a tie,
// straight from the node array.
std::uint32_t Descend(const BinaryVocabulary& vocabulary, const BinaryDescriptor& descriptor) {
    const auto& nodes = vocabulary.nodes();
    std::uint32_t index = 0;
    while (nodes[index].childCount > 0) {
        std::uint32_t best = nodes[index].firstChild;
        int bestDistance = std::numeric_limits<int>::max();
        for (std::uint32_t c = nodes[index].firstChild; c < nodes[index].firstChild + nodes[index].childCount;
             ++c) {
            const int d = HammingDistance(descriptor, nodes[c].centre);
            if (d < bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
        index = best;
    }
    return nodes[index].word;
}

} // namespace

// The recogniser files a reference feature under Quantize's word and treats the first of a frame
// feature's QuantizeNear words as that same word, so both must follow the nearest branch.
TEST(BinaryVocabulary, QuantizeFollowsTheNearestBranchAndQuantizeNearStartsWithThatWord) {
    const auto loaded = MarkerRecognizer::LoadDefaultVocabulary(ZENTREL_ASSETS_DIR);
    ASSERT_TRUE(loaded) << loaded.error();
    const Engine::VocabularyPtr& vocabulary = *loaded;
    const auto descriptors = MarkerRecognizer::Describe(SyntheticScenery::Clutter({640, 480}, 5), 300);
    ASSERT_GT(descriptors.size(), 200u);
    std::vector<std::uint32_t> near;
    std::size_t extra = 0;
    for (const auto& d : descriptors) {
        const std::uint32_t word = Descend(*vocabulary, d);
        EXPECT_EQ(vocabulary->Quantize(d), word);
        vocabulary->QuantizeNear(d, 4, 2, near);
        ASSERT_FALSE(near.empty());
        EXPECT_EQ(near.front(), word);
        extra += near.size() - 1;
    }
    EXPECT_GT(extra, descriptors.size()) << "near misses are found at all";
}

// The node count in the header is checked against what the file holds before anything is made
// for it: a short file claiming a million nodes is refused by its size, not by reading.
TEST(BinaryVocabulary, HeaderCountingMoreNodesThanTheFileHoldsIsRefusedAtOnce) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("zentrel-vocabulary-" + std::to_string(::getpid()) + ".bin");
    const std::uint32_t header[] = {1, 10, 6, 1'000'000};
    {
        std::ofstream out(path, std::ios::binary);
        out.write("ZVOC", 4);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out << std::string(100, '\0');
    }
    const auto loaded = BinaryVocabulary::Load(path.string());
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.error().find("1000000 nodes need 44000000 bytes, the file holds 100 after the header"),
              std::string::npos)
        << loaded.error();
    std::filesystem::remove(path);
}
