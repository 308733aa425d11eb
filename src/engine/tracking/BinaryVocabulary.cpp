/*
 * Loads, saves and searches a tree stored as one flat node array with the root at index 0. The
 * constructor numbers the leaves, and Load checks a file's structure before building the tree,
 * because the searches index the array without bounds checks. Quantize follows the nearest child
 * at each level to a single leaf. QuantizeNear and QuantizeNearMany also follow near misses: both
 * run the same Step on an explicit stack, the latter on several descents in turn. The searches are
 * const and keep their working state in locals or in the caller's vectors.
 */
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

// Writes the value's bytes as they lie in memory, so the file has the byte order of the machine
// that saved it. Take reads them back the same way and returns false when fewer bytes are left
// than the type needs.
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
            // The id is also the leaf's index in m_Weights, so both must grow together. If nodes
            // 1, 3 and 4 are the leaves, they become words 0, 1 and 2.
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
    // The reads follow the order in which Save writes the header, and the chain stops at the first
    // one that fails.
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
        // Children must lie after their parent, so every step down raises the index and a descent
        // cannot loop. The sum is taken in 64 bits because two large 32-bit values could wrap
        // round to a small one and pass. With 10 nodes, firstChild 8 and childCount 3 give 11 and
        // are refused.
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
    // Pushes buffered bytes out now, so that a write error such as a full disk shows in the stream
    // state tested next.
    out.flush();
    if (!out) return Failure{"write to " + path + " failed"};
    return {};
}

// Needs at least one node, since the root is read at once. A root without children is itself the
// word.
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
            // The strict comparison leaves a tie with the lower index, the same choice Step makes
            // through its keys.
            if (d < bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
        index = best;
        ++level;
        // Overwritten at each level down to m_DirectLevel, then left alone. At level 2 it ends as
        // the root's grandchild, or as the leaf itself if the branch ends sooner.
        if (directNode && level <= m_DirectLevel) *directNode = index;
    }
    return m_Nodes[index].word;
}

void BinaryVocabulary::Step(const BinaryDescriptor& descriptor, int slack, int spread, Descent& descent,
                            std::vector<std::uint32_t>& words) const {
    const Node& node = m_Nodes[descent.stack[--descent.top]];
    if (node.childCount == 0) {
        words.push_back(node.word);
        return;
    }
    // The `spread` nearest children, nearest first (the lower index on a tie): each one the
    // least of the distance-and-index keys above the last one taken, a few branch-free passes
    // over the children, which cost less than sorting them or inserting into a short list.
    constexpr int kMaxSpread = 8;
    constexpr std::uint32_t kKeptKeys = 64; // a wider node has its keys worked out in each pass
    const int keep = std::clamp(spread, 1, kMaxSpread);
    const std::uint32_t children = node.childCount;
    const auto keyOf = [&](std::uint32_t c) {
        // Distance in the high half and node index in the low half, so one integer comparison
        // orders by distance first and index second. Indices are unique, so no two keys are equal.
        return std::uint64_t(HammingDistance(descriptor, m_Nodes[node.firstChild + c].centre)) << 32 |
               (node.firstChild + c);
    };
    std::uint64_t keys[kKeptKeys];
    const bool kept = children <= kKeptKeys;
    if (kept)
        for (std::uint32_t c = 0; c < children; ++c)
            keys[c] = keyOf(c);
    std::pair<int, std::uint32_t> near[kMaxSpread];
    int count = 0;
    for (std::uint64_t last = 0; count < keep && count < static_cast<int>(children); ++count) {
        std::uint64_t least = ~std::uint64_t(0);
        for (std::uint32_t c = 0; c < children; ++c) {
            const std::uint64_t key = kept ? keys[c] : keyOf(c);
            // Keys at or below the last one taken are replaced by the largest value and so lose.
            // The first pass has no last key and admits all of them. For distances 5, 3, 3 at
            // nodes 10, 11, 12 the passes give 11, 12, 10.
            least = std::min(least, count > 0 && key <= last ? ~std::uint64_t(0) : key);
        }
        near[count] = {static_cast<int>(least >> 32), static_cast<std::uint32_t>(least)};
        last = least;
    }
    const int best = near[0].first;
    // Pushed farthest first, so the nearest child is popped first and its words come out first.
    // With distances 3, 3, 5 and slack 1, the child at 5 is dropped because it exceeds 3 + 1.
    for (int i = count - 1; i >= 0; --i) {
        if (near[i].first > best + slack || descent.top >= 64) continue;
        const Node& next = m_Nodes[near[i].second];
        const auto* first = reinterpret_cast<const char*>(m_Nodes.data() + next.firstChild);
        const auto* end = reinterpret_cast<const char*>(m_Nodes.data() + next.firstChild + next.childCount);
        // One request per 64 bytes of the child's own children, which are contiguous. A leaf has
        // none, so the loop does not run.
        for (const char* line = first; line < end; line += 64)
            __builtin_prefetch(line);
        descent.stack[descent.top++] = near[i].second;
    }
}

void BinaryVocabulary::QuantizeNear(const BinaryDescriptor& descriptor, int slack, int spread,
                                    std::vector<std::uint32_t>& words) const {
    words.clear();
    // Depth-first with a small explicit stack; the tree is shallow and `spread` small.
    Descent descent;
    descent.stack[descent.top++] = 0;
    while (descent.top > 0)
        Step(descriptor, slack, spread, descent, words);
}

void BinaryVocabulary::QuantizeNearMany(const BinaryDescriptor* descriptors, std::size_t count, int slack,
                                        int spread, std::vector<std::uint32_t>& words,
                                        std::vector<std::uint32_t>& starts) const {
    words.clear();
    starts.clear();
    // Eight at a time, one step each in turn: each one's next branch was asked for seven steps
    // before it is needed, and the deep levels of the tree are far bigger than the caches.
    constexpr std::size_t kSideBySide = 8;
    Descent descents[kSideBySide];
    std::vector<std::uint32_t> found[kSideBySide];
    for (std::size_t from = 0; from < count; from += kSideBySide) {
        const std::size_t group = std::min(kSideBySide, count - from);
        // Resets only the slots this group uses. 20 descriptors make groups of 8, 8 and 4, and the
        // last leaves slots 4 to 7 untouched. Clearing a vector keeps its capacity for the next
        // group.
        for (std::size_t g = 0; g < group; ++g) {
            descents[g].top = 0;
            descents[g].stack[descents[g].top++] = 0;
            found[g].clear();
        }
        for (bool going = true; going;) {
            going = false;
            for (std::size_t g = 0; g < group; ++g) {
                // A finished descent is skipped while the others go on. The outer loop ends after
                // a round in which none took a step.
                if (descents[g].top == 0) continue;
                Step(descriptors[from + g], slack, spread, descents[g], found[g]);
                going = true;
            }
        }
        // Descents finish at different times, so their words are gathered separately and joined
        // here in descriptor order.
        for (std::size_t g = 0; g < group; ++g) {
            starts.push_back(static_cast<std::uint32_t>(words.size()));
            words.insert(words.end(), found[g].begin(), found[g].end());
        }
    }
    // Closing entry, which gives the last descriptor an end. Word counts 2, 1 and 3 make starts 0,
    // 2, 3, 6, and a count of zero leaves a single 0.
    starts.push_back(static_cast<std::uint32_t>(words.size()));
}

} // namespace Engine
