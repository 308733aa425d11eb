#pragma once

#include "engine/core/Result.h"
#include "engine/tracking/BinaryDescriptor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// A vocabulary tree of binary words: each node holds the bitwise-majority centre of the
// descriptors below it, leaves are the words, and each word carries the inverse document
// frequency it had on the generic photographs it was trained on. It is fixed once made: adding
// a marker never changes it, so a new marker is searchable at once.
class BinaryVocabulary {
public:
    struct Node {
        BinaryDescriptor centre;
        std::uint32_t firstChild = 0; // index of the first child; children are contiguous
        std::uint32_t childCount = 0; // 0 for a word
        std::uint32_t word = 0;       // word id when a leaf
        float weight = 0;             // idf when a leaf
    };

    BinaryVocabulary(int branching, int depth, std::vector<Node> nodes);

    // Reads the compact binary file written by Save; a failure, with its reason, when the file is
    // missing, truncated or not a vocabulary. Never null.
    static Result<std::shared_ptr<const BinaryVocabulary>> Load(const std::string& path);
    Result<void> Save(const std::string& path) const;

    // The word a descriptor falls in, and the node it passed at `directLevel` (1 = children of the
    // root), which the recogniser uses to match only descriptors that share a branch.
    std::uint32_t Quantize(const BinaryDescriptor& descriptor, std::uint32_t* directNode = nullptr) const;

    // Every word within `slack` bits of the best choice at each level (at most `spread` children
    // per level, `spread` up to 8): a frame feature looked up in its near-miss words too finds the
    // reference features that a few flipped bits sent down a neighbouring branch.
    void QuantizeNear(const BinaryDescriptor& descriptor, int slack, int spread,
                      std::vector<std::uint32_t>& words) const;
    // QuantizeNear for `count` descriptors at once, the same words in the same order: descriptor
    // d's are words[starts[d] .. starts[d + 1]). A few descriptors go down the tree side by side,
    // so the wait for one's next branch to come from memory is spent on the others.
    void QuantizeNearMany(const BinaryDescriptor* descriptors, std::size_t count, int slack, int spread,
                          std::vector<std::uint32_t>& words, std::vector<std::uint32_t>& starts) const;

    int branching() const { return m_Branching; }
    int depth() const { return m_Depth; }
    int directLevel() const { return m_DirectLevel; }
    void SetDirectLevel(int level) { m_DirectLevel = level; }
    std::size_t wordCount() const { return m_WordCount; }
    float weight(std::uint32_t word) const { return m_Weights[word]; }
    const std::vector<Node>& nodes() const { return m_Nodes; }

private:
    // One descriptor's way down the tree in QuantizeNear: the branches still to look at.
    struct Descent {
        std::uint32_t stack[64];
        int top = 0;
    };
    // Takes the next branch off `descent`: a word is added to `words`, a node's near children
    // go on the stack and their own children are asked for from memory.
    void Step(const BinaryDescriptor& descriptor, int slack, int spread, Descent& descent,
              std::vector<std::uint32_t>& words) const;

    int m_Branching;
    int m_Depth;
    int m_DirectLevel = 2;
    std::vector<Node> m_Nodes;
    std::vector<float> m_Weights;
    std::size_t m_WordCount = 0;
};

using VocabularyPtr = std::shared_ptr<const BinaryVocabulary>;

} // namespace Engine
