#include "engine/tracking/BinaryVocabulary.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

namespace Engine {

namespace {

constexpr char kMagic[4] = {'Z', 'V', 'O', 'C'};
constexpr std::uint32_t kVersion = 1;

template <typename T> void Put(std::ostream& out, const T& value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}
template <typename T> bool Take(std::istream& in, T& value) {
    return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof value));
}

} // namespace

BinaryVocabulary::BinaryVocabulary(int branching, int depth, std::vector<Node> nodes)
    : m_Branching(branching), m_Depth(depth), m_Nodes(std::move(nodes)) {
    // Word ids follow the leaves' order in the node array, so a saved file needs no ids.
    for (auto& node : m_Nodes) {
        if (node.childCount == 0) {
            node.word = static_cast<std::uint32_t>(m_WordCount++);
            m_Weights.push_back(node.weight);
        }
    }
}

Result<std::shared_ptr<const BinaryVocabulary>> BinaryVocabulary::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Failure{"cannot open " + path};
    char magic[4];
    std::uint32_t version = 0, nodeCount = 0;
    std::int32_t branching = 0, depth = 0;
    if (!in.read(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !Take(in, version) ||
        version != kVersion || !Take(in, branching) || !Take(in, depth) || !Take(in, nodeCount))
        return Failure{path + " is not a vocabulary file"};
    if (branching < 2 || depth < 1 || nodeCount == 0 || nodeCount > 50'000'000)
        return Failure{path + " has an implausible vocabulary header"};
    // The count comes from the file: check that the file holds that many nodes before making room
    // for them, so a few damaged bytes cannot ask for gigabytes.
    constexpr std::uint64_t kNodeBytes = sizeof(BinaryDescriptor::bits) + 3 * sizeof(std::uint32_t);
    const auto headerEnd = in.tellg();
    in.seekg(0, std::ios::end);
    const auto fileEnd = in.tellg();
    in.seekg(headerEnd);
    const std::uint64_t available = fileEnd > headerEnd ? std::uint64_t(fileEnd - headerEnd) : 0;
    if (!in || available < nodeCount * kNodeBytes)
        return Failure{path + " is truncated: " + std::to_string(nodeCount) + " nodes need " +
                       std::to_string(nodeCount * kNodeBytes) + " bytes, the file holds " +
                       std::to_string(available) + " after the header"};
    std::vector<Node> nodes(nodeCount);
    for (auto& node : nodes) {
        if (!in.read(reinterpret_cast<char*>(node.centre.bits), sizeof node.centre.bits) ||
            !Take(in, node.firstChild) || !Take(in, node.childCount) || !Take(in, node.weight))
            return Failure{path + " is truncated"};
    }
    // A damaged file must not send Quantize outside the array.
    for (std::uint32_t i = 0; i < nodeCount; ++i) {
        const auto& node = nodes[i];
        if (node.childCount > 0 &&
            (node.firstChild <= i || std::uint64_t(node.firstChild) + node.childCount > nodeCount))
            return Failure{path + " has a broken tree"};
    }
    if (nodes[0].childCount == 0) return Failure{path + " holds no words"};
    return std::make_shared<const BinaryVocabulary>(branching, depth, std::move(nodes));
}

Result<void> BinaryVocabulary::Save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Failure{"cannot write " + path};
    out.write(kMagic, 4);
    Put(out, kVersion);
    Put(out, std::int32_t(m_Branching));
    Put(out, std::int32_t(m_Depth));
    Put(out, std::uint32_t(m_Nodes.size()));
    for (const auto& node : m_Nodes) {
        out.write(reinterpret_cast<const char*>(node.centre.bits), sizeof node.centre.bits);
        Put(out, node.firstChild);
        Put(out, node.childCount);
        Put(out, node.weight);
    }
    out.flush();
    if (!out) return Failure{"write to " + path + " failed"};
    return {};
}

std::uint32_t BinaryVocabulary::Quantize(const BinaryDescriptor& descriptor,
                                         std::uint32_t* directNode) const {
    std::uint32_t index = 0;
    int level = 0;
    if (directNode) *directNode = 0;
    while (m_Nodes[index].childCount > 0) {
        const Node& node = m_Nodes[index];
        std::uint32_t best = node.firstChild;
        int bestDistance = std::numeric_limits<int>::max();
        for (std::uint32_t c = node.firstChild; c < node.firstChild + node.childCount; ++c) {
            const int d = HammingDistance(descriptor, m_Nodes[c].centre);
            if (d < bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
        index = best;
        ++level;
        if (directNode && level <= m_DirectLevel) *directNode = index;
    }
    return m_Nodes[index].word;
}

void BinaryVocabulary::QuantizeNear(const BinaryDescriptor& descriptor, int slack, int spread,
                                    std::vector<std::uint32_t>& words) const {
    words.clear();
    // Depth-first with a small explicit stack; the tree is shallow and `spread` small.
    std::uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = m_Nodes[stack[--top]];
        if (node.childCount == 0) {
            words.push_back(node.word);
            continue;
        }
        // The `spread` nearest children, nearest first, kept by insertion: sorting all of them
        // for every node visited cost more than the distances.
        constexpr int kMaxSpread = 8;
        const int keep = std::clamp(spread, 1, kMaxSpread);
        std::pair<int, std::uint32_t> near[kMaxSpread];
        int count = 0;
        for (std::uint32_t c = node.firstChild; c < node.firstChild + node.childCount; ++c) {
            const std::pair<int, std::uint32_t> candidate{HammingDistance(descriptor, m_Nodes[c].centre), c};
            if (count == keep && !(candidate < near[count - 1])) continue;
            int at = count < keep ? count++ : count - 1;
            for (; at > 0 && candidate < near[at - 1]; --at)
                near[at] = near[at - 1];
            near[at] = candidate;
        }
        const int best = near[0].first;
        for (int i = count - 1; i >= 0; --i)
            if (near[i].first <= best + slack && top < 64) stack[top++] = near[i].second;
    }
}

} // namespace Engine
