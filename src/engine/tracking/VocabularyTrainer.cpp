/*
 * Clusters binary descriptors into a tree whose leaves are the vocabulary's words, then weights
 * each leaf by how rare it is among the training pictures. Train gathers pointers to the
 * descriptors, Split recursively divides them and appends child nodes to one shared array, and
 * Majority supplies each node's centre. The weights come last, because counting words needs a
 * finished tree to quantize against. The pointers refer into the caller's images, which must stay
 * unchanged while Train runs.
 */
#include "engine/tracking/VocabularyTrainer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <unordered_set>

namespace Engine {

namespace {

// Counts, for each of the 256 bits, how many members have it set, visiting just the set bits
// because bits &= bits - 1 clears the lowest one each time.
BinaryDescriptor Majority(const std::vector<const BinaryDescriptor*>& members) {
    int counts[256] = {};
    for (const BinaryDescriptor* d : members)
        for (int w = 0; w < 4; ++w)
            for (std::uint64_t bits = d->bits[w]; bits; bits &= bits - 1)
                ++counts[w * 64 + std::countr_zero(bits)];
    BinaryDescriptor centre;
    // A bit needs a strict majority, so a tie leaves it clear: with 4 members half is 2 and 3 must
    // have the bit; with 5 members half is also 2 and 3 suffice.
    const int half = static_cast<int>(members.size() / 2);
    for (int bit = 0; bit < 256; ++bit)
        if (counts[bit] > half) centre.bits[bit / 64] |= std::uint64_t(1) << (bit % 64);
    return centre;
}

} // namespace

VocabularyTrainer::VocabularyTrainer(int branching, int depth, std::uint32_t seed)
    : m_Branching(branching), m_Depth(depth), m_Seed(seed) {}

BinaryVocabulary VocabularyTrainer::Train(const std::vector<std::vector<BinaryDescriptor>>& images) const {
    std::vector<const BinaryDescriptor*> all;
    for (const auto& image : images)
        for (const auto& d : image)
            all.push_back(&d);
    std::vector<BinaryVocabulary::Node> nodes(1);
    if (!all.empty()) nodes[0].centre = Majority(all);
    // With no descriptors Split returns at once, and the root remains the single leaf. Otherwise
    // Split may empty the list, so it is not used after this call.
    Split(nodes, 0, all, 0);

    // idf per word, counted over the training pictures.
    BinaryVocabulary unweighted(m_Branching, m_Depth, nodes);
    std::vector<int> pictures(unweighted.wordCount(), 0);
    for (const auto& image : images) {
        // A set, so a word that occurs many times in one picture still counts that picture once.
        std::unordered_set<std::uint32_t> words;
        for (const auto& d : image)
            words.insert(unweighted.Quantize(d));
        for (auto w : words)
            ++pictures[w];
    }
    const double total = std::max<double>(1.0, static_cast<double>(images.size()));
    std::uint32_t word = 0;
    for (auto& node : nodes) {
        if (node.childCount != 0) continue;
        // Leaves are numbered by their position in the node array, which must match the numbers
        // Quantize returns, or weights would land on the wrong words.
        const int seen = pictures[word++];
        // With 100 pictures, a word seen in 10 weighs log(10), about 2.3, and one seen in all 100
        // weighs 0. The lower bound of 1 avoids a division by zero for a word that no picture
        // reached.
        node.weight = static_cast<float>(std::log(total / std::max(1, seen)));
    }
    return BinaryVocabulary(m_Branching, m_Depth, std::move(nodes));
}

// Divides one node's members into at most m_Branching clusters and recurses into each. The node is
// passed by index because the array grows here and a reference would dangle. A node stays a leaf
// at the depth limit or when it has no more members than branches.
void VocabularyTrainer::Split(std::vector<BinaryVocabulary::Node>& nodes, std::uint32_t nodeIndex,
                              std::vector<const BinaryDescriptor*>& members, int level) const {
    const auto k = static_cast<std::size_t>(m_Branching);
    if (level >= m_Depth || members.size() <= k) return;

    // The seed depends on the node, so a given input and seed repeat the same draws whatever
    // happened in other branches.
    std::mt19937 random(m_Seed + nodeIndex * 7919u);
    // k-means++ seeding: each new centre is drawn with probability growing with its distance
    // from the centres so far, so the clusters start spread out.
    std::vector<BinaryDescriptor> centres;
    centres.push_back(*members[std::uniform_int_distribution<std::size_t>(0, members.size() - 1)(random)]);
    std::vector<double> nearest(members.size(), std::numeric_limits<double>::max());
    while (centres.size() < k) {
        double sum = 0;
        for (std::size_t i = 0; i < members.size(); ++i) {
            const double d = HammingDistance(*members[i], centres.back());
            // Holds the squared distance to the closest centre so far; comparing with the newest
            // centre is enough, as the earlier ones are already accounted for.
            nearest[i] = std::min(nearest[i], d * d);
            sum += nearest[i];
        }
        if (sum <= 0) break; // every member equals a centre already
        double pick = std::uniform_real_distribution<double>(0, sum)(random);
        std::size_t chosen = 0;
        // Walks the weights until the draw is used up: with weights 0, 4, 16 and a draw of 10, 4
        // leaves 6 and 16 takes it below zero, so index 2 is chosen. Stopping at the last index
        // covers rounding that leaves a small remainder.
        for (; chosen + 1 < members.size(); ++chosen) {
            pick -= nearest[chosen];
            if (pick <= 0) break;
        }
        centres.push_back(*members[chosen]);
    }

    std::vector<std::uint32_t> assignment(members.size(), 0);
    std::vector<std::vector<const BinaryDescriptor*>> clusters;
    for (int iteration = 0; iteration < 12; ++iteration) {
        // The assignments start at 0, so a first round that puts everything in cluster 0 would
        // look settled; forcing a change makes the centres be recomputed at least once.
        bool changed = iteration == 0;
        for (std::size_t i = 0; i < members.size(); ++i) {
            std::uint32_t best = 0;
            int bestDistance = std::numeric_limits<int>::max();
            for (std::uint32_t c = 0; c < centres.size(); ++c) {
                const int d = HammingDistance(*members[i], centres[c]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = c;
                }
            }
            if (assignment[i] != best) changed = true;
            assignment[i] = best;
        }
        // Rebuilt before the exit test, so the clusters match the latest assignment when the loop
        // ends.
        clusters.assign(centres.size(), {});
        for (std::size_t i = 0; i < members.size(); ++i)
            clusters[assignment[i]].push_back(members[i]);
        if (!changed) break;
        for (std::size_t c = 0; c < centres.size(); ++c)
            if (!clusters[c].empty()) centres[c] = Majority(clusters[c]);
    }
    clusters.erase(std::remove_if(clusters.begin(), clusters.end(), [](const auto& c) { return c.empty(); }),
                   clusters.end());
    if (clusters.size() < 2) return; // indistinguishable members: this node stays a word

    // Siblings sit next to each other at the end of the array, so a first index and a count are
    // enough to describe them.
    const auto first = static_cast<std::uint32_t>(nodes.size());
    nodes[nodeIndex].firstChild = first;
    nodes[nodeIndex].childCount = static_cast<std::uint32_t>(clusters.size());
    nodes.resize(nodes.size() + clusters.size());
    // Dropping empty clusters may have shifted the indices, so the centres are taken from the
    // clusters themselves and not from the centres list.
    for (std::size_t c = 0; c < clusters.size(); ++c)
        nodes[first + c].centre = Majority(clusters[c]);
    // Frees this level's list before going deeper; the clusters hold their own copies of the
    // pointers.
    std::vector<const BinaryDescriptor*>().swap(members);
    for (std::size_t c = 0; c < clusters.size(); ++c)
        Split(nodes, first + static_cast<std::uint32_t>(c), clusters[c], level + 1);
}

} // namespace Engine
