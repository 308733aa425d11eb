/*
 * Compares the two Hamming searches with simple loops written in the tests, once with the vector
 * path switched off and once with it requested. The inputs come from fixed random seeds, so a
 * failure repeats. The fixture puts the vector switch back after its tests, and the last test
 * depends on that, because it reads the setting the processor check chose.
 */
#include "engine/tracking/HammingSearch.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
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
        // Starts as a copy of a seed and takes up to 39 flips. The same bit may be drawn twice,
        // which undoes it, so the distance to the seed can be smaller than the flip count.
        d = seeds[random() % seeds.size()];
        const int flips = static_cast<int>(random() % 40);
        for (int i = 0; i < flips; ++i) {
            const auto bit = random() % 256;
            // Bit 70, for example, is bit 6 of word 1.
            d.bits[bit / 64] ^= std::uint64_t(1) << (bit % 64);
        }
    }
    return out;
}

class HammingSearchTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The switch is static and outlives the test, so its old value is saved for TearDown.
        was = HammingSearch::IsVectorised();
        HammingSearch::SetVectorised(GetParam());
    }
    void TearDown() override { HammingSearch::SetVectorised(was); }
    bool was = false;
};

} // namespace

// Counts around the vector width, so full blocks, tails and empty inputs are all met.
TEST_P(HammingSearchTest, FindCloseReturnsExactlyTheEntriesWithinTheLimitInOrder) {
    std::mt19937_64 random(7);
    for (const std::size_t count : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 100u, 1003u}) {
        // The one extra descriptor supplies the query, so it comes from the same seeds as the
        // entries.
        const auto descriptors = Descriptors(count + 1, random);
        std::vector<std::uint64_t> signatures;
        for (std::size_t i = 0; i < count; ++i)
            signatures.push_back(descriptors[i].bits[0]);
        const std::uint64_t query = descriptors[count].bits[0];
        for (const int limit : {0, 5, 12, 64}) {
            std::vector<std::uint32_t> expected;
            for (std::size_t i = 0; i < count; ++i)
                if (std::popcount(signatures[i] ^ query) <= limit)
                    expected.push_back(static_cast<std::uint32_t>(i));
            // The filler is far above any index used here, and the spare slot gives the empty case
            // a real buffer. If the returned count is too high, filler stays in the list and the
            // comparison fails.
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
    for (const std::size_t candidates : {1u, 2u, 7u, 8u, 9u, 63u, 500u}) {
        auto pool = Descriptors(candidates, random);
        if (candidates > 4) pool[candidates - 1] = pool[2]; // an exact tie: the lower index must win
        const auto queries = Descriptors(40, random);
        std::vector<HammingSearch::NearestTwo> found(queries.size());
        HammingSearch::FindNearestTwo(queries.data(), queries.size(), pool.data(), pool.size(), found.data());
        for (std::size_t q = 0; q < queries.size(); ++q) {
            // One more than the largest distance of 256, so with a single candidate the second
            // distance stays 257, and the search must report the same.
            int best = 257, second = 257;
            std::uint32_t index = 0;
            for (std::size_t c = 0; c < pool.size(); ++c) {
                const int d = HammingDistance(queries[q], pool[c]);
                // The strict comparison keeps the earlier index on a tie and hands the equal
                // distance to second: distances 30, 12, 12 give best 12, index 1, second 12.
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

INSTANTIATE_TEST_SUITE_P(PlainAndVector, HammingSearchTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Vector" : "Plain"; });

TEST(HammingSearch, UsesTheVectorUnitsWhenThisProcessorHasThem) {
#if defined(__x86_64__)
    const bool present = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                         __builtin_cpu_supports("avx512vpopcntdq");
    EXPECT_EQ(HammingSearch::IsVectorised(), present);
#else
    EXPECT_FALSE(HammingSearch::IsVectorised());
#endif
}
