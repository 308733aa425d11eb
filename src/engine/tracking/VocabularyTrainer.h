#pragma once

#include "engine/tracking/BinaryVocabulary.h"

#include <cstdint>
#include <vector>

namespace Engine {

// Builds a vocabulary tree by hierarchical k-majority clustering (k-medians under the Hamming
// distance: a centre is the per-bit majority of its members), seeded k-means++ style. Run once,
// offline, on generic photographs; the app only ever loads the result.
class VocabularyTrainer {
public:
    VocabularyTrainer(int branching, int depth, std::uint32_t seed = 1);

    // `images` holds, per training picture, its descriptors; the picture count gives each word's
    // idf = log(pictures / pictures containing the word).
    BinaryVocabulary Train(const std::vector<std::vector<BinaryDescriptor>>& images) const;

private:
    void Split(std::vector<BinaryVocabulary::Node>& nodes, std::uint32_t nodeIndex,
               std::vector<const BinaryDescriptor*>& members, int level) const;

    int m_Branching;
    int m_Depth;
    std::uint32_t m_Seed;
};

} // namespace Engine
