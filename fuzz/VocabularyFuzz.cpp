// The recogniser's vocabulary file: refused, or a tree every descriptor can walk down, which is
// saved and loads back the same.
#include "FuzzCheck.h"
#include "ScratchFile.h"

#include "engine/tracking/BinaryVocabulary.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Engine::BinaryVocabulary;

// Takes the input as a vocabulary file, walks it with descriptors cut from the same bytes, then
// saves it and compares the reloaded copy node by node.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = WriteScratch("vocabulary.bin", data, size);
    const auto loaded = BinaryVocabulary::Load(path);
    if (!loaded) {
        FUZZ_CHECK(!loaded.error().empty(), "a vocabulary refused without a reason");
        return 0;
    }
    const auto& vocabulary = *loaded;
    // A successful load still carries a pointer, so success and a non-null value are checked
    // separately.
    FUZZ_CHECK(vocabulary != nullptr, "a loaded vocabulary that is null");
    // Descriptors from the input's own bytes reach a word, and only words that exist.
    std::vector<std::uint32_t> near;
    // At most sixteen descriptors of 32 bytes each: an input of 70 bytes gives two, at 0 and 32,
    // and its last 6 bytes are left out.
    for (std::size_t at = 0; at + 32 <= size && at < 32 * 16; at += 32) {
        Engine::BinaryDescriptor d;
        std::memcpy(d.bits, data + at, sizeof d.bits);
        FUZZ_CHECK(vocabulary->Quantize(d) < vocabulary->wordCount(), "a word beyond the vocabulary");
        vocabulary->QuantizeNear(d, 8, 8, near);
        for (auto word : near)
            FUZZ_CHECK(word < vocabulary->wordCount(), "a near word beyond the vocabulary");
    }
    // Saved under another name, so the input's own file stays as it was written.
    const std::string copy = (ScratchFolder() / "vocabulary-copy.bin").string();
    FUZZ_CHECK(vocabulary->Save(copy), "a loaded vocabulary cannot be saved");
    const auto reloaded = BinaryVocabulary::Load(copy);
    FUZZ_CHECK(reloaded, "a saved vocabulary does not load back");
    const auto& again = *reloaded;
    // The sizes must match before the loop below, which uses one index for both node lists.
    FUZZ_CHECK(again->nodes().size() == vocabulary->nodes().size() &&
                   again->wordCount() == vocabulary->wordCount(),
               "a saved vocabulary does not load back the same");
    for (std::size_t i = 0; i < again->nodes().size(); ++i) {
        const auto& a = again->nodes()[i];
        const auto& b = vocabulary->nodes()[i];
        // The weight is compared by its bytes, because a NaN weight would differ from itself under
        // == though it was kept exactly.
        FUZZ_CHECK(std::memcmp(a.centre.bits, b.centre.bits, sizeof a.centre.bits) == 0 &&
                       a.firstChild == b.firstChild && a.childCount == b.childCount &&
                       std::memcmp(&a.weight, &b.weight, sizeof a.weight) == 0,
                   "a saved node does not load back the same");
    }
    return 0;
}
