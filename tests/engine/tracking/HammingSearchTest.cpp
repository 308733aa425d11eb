/*
 * Compares the search forms with plain reference loops written out here, on descriptors made from
 * fixed random seeds so that a failure repeats. The parameterised tests run once per form, with
 * the fixture switching the form and putting the former one back. A last test checks which form is
 * chosen at the start and how names map to forms.
 */
#include "engine/tracking/HammingSearch.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Descriptors near a few seeds, so that distances cluster, tie and reach both ends of the range
// the way real features do.
std::vector<BinaryDescriptor> Descriptors(std::size_t count, std::mt19937_64& random) {
    std::vector<BinaryDescriptor> seeds(3);
    for (auto& s : seeds)
        for (auto& w : s.bits)
            w = random();
    std::vector<BinaryDescriptor> out(count);
    for (auto& d : out) {
        d = seeds[random() % seeds.size()];
        // Between 0 and 39 flips; a bit drawn twice flips back, so the distance from the seed may
        // be smaller than the count.
        const int flips = static_cast<int>(random() % 40);
        for (int i = 0; i < flips; ++i) {
            const auto bit = random() % 256;
            d.bits[bit / 64] ^= std::uint64_t(1) << (bit % 64);
        }
    }
    return out;
}

using Form = HammingSearch::Form;

} // namespace

namespace Engine {
// Lives in the namespace of Form so that GoogleTest finds it by argument-dependent lookup and
// prints the form's name in failures.
void PrintTo(HammingSearch::Form form, std::ostream* out) {
    *out << HammingSearch::Name(form);
}
} // namespace Engine

namespace {

// Each case runs under one form; a form this build or processor cannot run is skipped, saying
// so, rather than silently re-running the plain loops.
class HammingSearchTest : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override {
        // The form is shared by the whole process, so the current one is saved before switching;
        // TearDown runs after a skip too and needs it.
        was = HammingSearch::CurrentForm();
        if (!HammingSearch::SetForm(GetParam()))
            GTEST_SKIP() << "the " << HammingSearch::Name(GetParam()) << " form cannot run here";
    }
    void TearDown() override { HammingSearch::SetForm(was); }
    Form was = Form::Plain;
};

} // namespace

// Counts around the vector width, so full blocks, tails and empty inputs are all met.
TEST_P(HammingSearchTest, FindCloseReturnsExactlyTheEntriesWithinTheLimitInOrder) {
    std::mt19937_64 random(7);
    for (const std::size_t count : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 100u, 1003u}) {
        // One descriptor more than searched: the last serves as the query, so it comes from the
        // same seeds as the entries.
        const auto descriptors = Descriptors(count + 1, random);
        std::vector<std::uint64_t> signatures;
        for (std::size_t i = 0; i < count; ++i)
            signatures.push_back(descriptors[i].bits[0]);
        const std::uint64_t query = descriptors[count].bits[0];
        // Signatures are 64 bits wide: -1 matches nothing, 0 just exact copies, and 64 and 70
        // match everything.
        for (const int limit : {-1, 0, 5, 12, 64, 70}) {
            std::vector<std::uint32_t> expected;
            for (std::size_t i = 0; i < count; ++i)
                if (std::popcount(signatures[i] ^ query) <= limit)
                    expected.push_back(static_cast<std::uint32_t>(i));
            // The spare element keeps the buffer non-empty for count 0, and the filler makes an
            // entry that was counted but not written show up in the comparison.
            std::vector<std::uint32_t> hits(count + 1, 0xdeadbeef);
            const std::size_t n =
                HammingSearch::FindClose(signatures.data(), count, query, limit, hits.data());
            hits.resize(n);
            EXPECT_EQ(hits, expected) << "count " << count << ", limit " << limit;
        }
    }
}

TEST_P(HammingSearchTest, FindNearestTwoAgreesWithThePlainSearchIncludingTies) {
    std::mt19937_64 random(11);
    // Sizes around every form's block (four and eight candidates), and pools full of exact ties.
    for (const std::size_t candidates : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 16u, 17u, 63u, 500u})
        for (const bool twins : {false, true}) {
            auto pool = Descriptors(candidates, random);
            if (candidates > 4) pool[candidates - 1] = pool[2]; // an exact tie: the lower index must win
            // Entries from the fourth on repeat the first three, so with 500 candidates the best
            // distance is met over a hundred times and the lowest index must still be reported.
            if (twins)
                for (std::size_t c = 3; c < pool.size(); ++c)
                    pool[c] = pool[c % 3];
            const auto queries = Descriptors(40, random);
            std::vector<HammingSearch::NearestTwo> found(queries.size());
            HammingSearch::FindNearestTwo(queries.data(), queries.size(), pool.data(), pool.size(),
                                          found.data());
            for (std::size_t q = 0; q < queries.size(); ++q) {
                // One more than the largest distance of 256, so any candidate beats it; with a
                // single candidate, second stays at 257.
                int best = 257, second = 257;
                std::uint32_t index = 0;
                for (std::size_t c = 0; c < pool.size(); ++c) {
                    const int d = HammingDistance(queries[q], pool[c]);
                    // Strict comparison leaves a tie with the earlier index and passes the equal
                    // distance on to second. Distances 9, 5, 5 end as best 5, second 5, index 1.
                    if (d < best) {
                        second = best;
                        best = d;
                        index = static_cast<std::uint32_t>(c);
                    } else if (d < second) {
                        second = d;
                    }
                }
                EXPECT_EQ(found[q].best, best) << candidates << " candidates, query " << q;
                EXPECT_EQ(found[q].second, second) << candidates << " candidates, query " << q;
                EXPECT_EQ(found[q].index, index) << candidates << " candidates, query " << q;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, HammingSearchTest, ::testing::ValuesIn(HammingSearch::kForms),
                         [](const auto& info) { return std::string(HammingSearch::Name(info.param)); });

TEST(HammingSearch, StartsWithTheWidestFormThisProcessorRuns) {
    if (std::getenv("ZENTREL_HAMMING_FORM")) GTEST_SKIP() << "ZENTREL_HAMMING_FORM chooses the form";
#if defined(__x86_64__)
    // The widest form needs all three processor features; lacking one, the expectation falls back
    // to AVX2 or the plain loops.
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                        __builtin_cpu_supports("avx512vpopcntdq");
    const Form widest = avx512 ? Form::Avx512 : __builtin_cpu_supports("avx2") ? Form::Avx2 : Form::Plain;
#elif defined(__aarch64__)
    const Form widest = Form::Neon;
#else
    const Form widest = Form::Plain;
#endif
    EXPECT_EQ(HammingSearch::Name(HammingSearch::CurrentForm()), HammingSearch::Name(widest));
    EXPECT_TRUE(HammingSearch::IsAvailable(Form::Plain));
    EXPECT_EQ(HammingSearch::FromName("avx2"), Form::Avx2);
    // An unknown name gives an empty result instead of some default form.
    EXPECT_FALSE(HammingSearch::FromName("sse9"));
}
