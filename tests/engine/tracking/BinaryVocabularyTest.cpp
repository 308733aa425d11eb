#include "engine/tracking/BinaryVocabulary.h"
#include "engine/tracking/MarkerRecognizer.h"
#include "engine/tracking/SyntheticScenery.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// QuantizeNear's words written out recursively: the `spread` nearest children (the lower index
// on a tie), nearest first, each within `slack` bits of the nearest one.
void NearWords(const BinaryVocabulary& vocabulary, std::uint32_t index, const BinaryDescriptor& descriptor,
               int slack, int spread, std::vector<std::uint32_t>& words) {
    const auto& node = vocabulary.nodes()[index];
    if (node.childCount == 0) {
        words.push_back(node.word);
        return;
    }
    std::vector<std::pair<int, std::uint32_t>> children;
    for (std::uint32_t c = node.firstChild; c < node.firstChild + node.childCount; ++c)
        children.emplace_back(HammingDistance(descriptor, vocabulary.nodes()[c].centre), c);
    std::sort(children.begin(), children.end());
    children.resize(std::min<std::size_t>(children.size(), static_cast<std::size_t>(spread)));
    for (const auto& [distance, child] : children)
        if (distance <= children.front().first + slack)
            NearWords(vocabulary, child, descriptor, slack, spread, words);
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

// The recogniser quantises a frame's features side by side; each must get exactly the near
// branches' words, in order, that it gets alone, also in a last group smaller than the rest and
// for none at all.
TEST(BinaryVocabulary, QuantizeNearManyGivesEachDescriptorItsOwnQuantizeNearWords) {
    const auto loaded = MarkerRecognizer::LoadDefaultVocabulary(ZENTREL_ASSETS_DIR);
    ASSERT_TRUE(loaded) << loaded.error();
    const Engine::VocabularyPtr& vocabulary = *loaded;
    const auto descriptors = MarkerRecognizer::Describe(SyntheticScenery::Clutter({640, 480}, 8), 300);
    ASSERT_GT(descriptors.size(), 200u);
    const std::size_t count = descriptors.size() / 8 * 8 - 3;
    std::vector<std::uint32_t> words, starts, alone;
    for (const auto& [slack, spread] : {std::pair{0, 2}, std::pair{3, 2}, std::pair{6, 3}}) {
        vocabulary->QuantizeNearMany(descriptors.data(), count, slack, spread, words, starts);
        ASSERT_EQ(starts.size(), count + 1) << slack;
        EXPECT_EQ(starts.back(), words.size());
        for (std::size_t d = 0; d < count; ++d) {
            vocabulary->QuantizeNear(descriptors[d], slack, spread, alone);
            std::vector<std::uint32_t> expected;
            NearWords(*vocabulary, 0, descriptors[d], slack, spread, expected);
            ASSERT_EQ(alone, expected) << "descriptor " << d << ", slack " << slack;
            ASSERT_EQ(std::vector<std::uint32_t>(words.begin() + starts[d], words.begin() + starts[d + 1]),
                      alone)
                << "descriptor " << d << ", slack " << slack;
        }
    }
    vocabulary->QuantizeNearMany(descriptors.data(), 0, 3, 2, words, starts);
    EXPECT_TRUE(words.empty());
    EXPECT_EQ(starts, std::vector<std::uint32_t>{0});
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
