/*
 * Compares binary descriptors by the number of bits in which they differ. FindClose filters a list
 * of 64-bit signatures against one query, and FindNearestTwo ranks full descriptors for a batch of
 * queries. Both entry points read one shared atomic flag and pass the work to an AVX-512 form or
 * to a plain loop. The two forms have to agree on results, including order and ties, so a change
 * to one needs the same change in the other.
 */
#include "engine/tracking/HammingSearch.h"

#include <atomic>
#include <bit>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The vector forms carry their own target attribute, so the rest of the program can be built
// without AVX-512. That makes the run-time check in VectorUnitsPresent essential before calling
// them.
#define ZENTREL_HAMMING_AVX512 1
#endif

namespace Engine {

namespace {

std::size_t FindClosePlain(const std::uint64_t* signatures, std::size_t count, std::uint64_t query,
                           int maxBits, std::uint32_t* hits) {
    // Without branches: most entries fail, and which ones is unpredictable.
    std::size_t n = 0;
    // Each index is written first and kept only if n then advances; otherwise the next one
    // overwrites it. If entries 0 and 2 of three pass, hits[1] first receives 1 and then 2, and n
    // ends at 2. Since n never exceeds i, room for count entries is enough.
    for (std::size_t i = 0; i < count; ++i) {
        hits[n] = static_cast<std::uint32_t>(i);
        n += std::popcount(signatures[i] ^ query) <= maxBits;
    }
    return n;
}

void FindNearestTwoPlain(const BinaryDescriptor* queries, std::size_t queryCount,
                         const BinaryDescriptor* candidates, std::size_t candidateCount,
                         HammingSearch::NearestTwo* out) {
    for (std::size_t q = 0; q < queryCount; ++q) {
        HammingSearch::NearestTwo result;
        for (std::size_t c = 0; c < candidateCount; ++c) {
            const int d = HammingDistance(queries[q], candidates[c]);
            // The strict comparison keeps the earlier candidate on a tie; the later one then
            // becomes the runner-up at the same distance.
            if (d < result.best) {
                result.second = result.best;
                result.best = d;
                result.index = static_cast<std::uint32_t>(c);
            } else if (d < result.second) {
                result.second = d;
            }
        }
        out[q] = result;
    }
}

#ifdef ZENTREL_HAMMING_AVX512

// GCC 12's own min/max intrinsics pass an "undefined" vector that its flow analysis then reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

__attribute__((target("avx512f,avx512vl,avx512vpopcntdq"))) std::size_t
FindCloseVector(const std::uint64_t* signatures, std::size_t count, std::uint64_t query, int maxBits,
                std::uint32_t* hits) {
    const __m512i q = _mm512_set1_epi64(static_cast<long long>(query));
    const __m512i limit = _mm512_set1_epi64(maxBits);
    const __m256i step = _mm256_set1_epi32(8);
    __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    std::size_t n = 0, i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m512i x = _mm512_xor_si512(_mm512_loadu_si512(signatures + i), q);
        const __mmask8 close = _mm512_cmple_epu64_mask(_mm512_popcnt_epi64(x), limit);
        // Packs the indices of the passing lanes together at hits + n and leaves the memory behind
        // them untouched, so the order stays increasing.
        _mm256_mask_compressstoreu_epi32(hits + n, close, index);
        n += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(close)));
        index = _mm256_add_epi32(index, step);
    }
    if (i < count) {
        // One to seven entries remain here; three give the mask 0b111. The masked load does not
        // touch memory past the end of the array.
        const __mmask8 valid = static_cast<__mmask8>((1u << (count - i)) - 1);
        const __m512i x = _mm512_xor_si512(_mm512_maskz_loadu_epi64(valid, signatures + i), q);
        // The compare needs the mask too: a lane loaded as zero still has a distance to the query
        // and could pass as a hit that does not exist.
        const __mmask8 close = _mm512_mask_cmple_epu64_mask(valid, _mm512_popcnt_epi64(x), limit);
        _mm256_mask_compressstoreu_epi32(hits + n, close, index);
        n += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(close)));
    }
    return n;
}

// Eight candidates at a time: their descriptors are first laid out word by word, so one vector
// holds the same 64 bits of eight candidates and the running best two stay in registers.
__attribute__((target("avx512f,avx512vl,avx512vpopcntdq"))) void
FindNearestTwoVector(const BinaryDescriptor* queries, std::size_t queryCount,
                     const BinaryDescriptor* candidates, std::size_t candidateCount,
                     HammingSearch::NearestTwo* out) {
    // Rounds up to whole blocks of eight. Needs at least one candidate, because blocks - 1 would
    // wrap around below; FindNearestTwo sends an empty list to the plain loop.
    const std::size_t blocks = (candidateCount + 7) / 8;
    // Kept per thread so that repeated calls reuse the allocation and concurrent searches do not
    // share a buffer.
    thread_local std::vector<std::uint64_t> lanes;
    // A block is 4 words of 8 lanes, 32 values in all. Word 2 of candidate 10 lands at 1 * 32 + 2
    // * 8 + 2 = 50.
    lanes.assign(blocks * 32, 0);
    for (std::size_t c = 0; c < candidateCount; ++c)
        for (int w = 0; w < 4; ++w)
            lanes[(c / 8) * 32 + static_cast<std::size_t>(w) * 8 + c % 8] = candidates[c].bits[w];
    const std::size_t lastValid = candidateCount - (blocks - 1) * 8;
    // With 10 candidates the second block holds 2, giving the mask 0b11. A full last block is
    // handled apart because its mask is simply all eight lanes.
    const __mmask8 lastMask = static_cast<__mmask8>(lastValid >= 8 ? 0xff : (1u << lastValid) - 1);
    // One more than the largest possible distance of 256, so a real candidate beats it; it equals
    // the defaults in NearestTwo.
    const __m512i none = _mm512_set1_epi64(257);
    const __m512i step = _mm512_set1_epi64(8);
    for (std::size_t qi = 0; qi < queryCount; ++qi) {
        const BinaryDescriptor& query = queries[qi];
        const __m512i q0 = _mm512_set1_epi64(static_cast<long long>(query.bits[0]));
        const __m512i q1 = _mm512_set1_epi64(static_cast<long long>(query.bits[1]));
        const __m512i q2 = _mm512_set1_epi64(static_cast<long long>(query.bits[2]));
        const __m512i q3 = _mm512_set1_epi64(static_cast<long long>(query.bits[3]));
        __m512i best = none, second = none, bestIndex = _mm512_setzero_si512();
        __m512i index = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
        for (std::size_t b = 0; b < blocks; ++b) {
            const std::uint64_t* block = lanes.data() + b * 32;
            __m512i d = _mm512_popcnt_epi64(_mm512_xor_si512(_mm512_loadu_si512(block), q0));
            d = _mm512_add_epi64(d, _mm512_popcnt_epi64(_mm512_xor_si512(_mm512_loadu_si512(block + 8), q1)));
            d = _mm512_add_epi64(d,
                                 _mm512_popcnt_epi64(_mm512_xor_si512(_mm512_loadu_si512(block + 16), q2)));
            d = _mm512_add_epi64(d,
                                 _mm512_popcnt_epi64(_mm512_xor_si512(_mm512_loadu_si512(block + 24), q3)));
            // The padding lanes hold zeros, which would look like real descriptors, so their
            // distances are replaced by 257.
            if (b + 1 == blocks) d = _mm512_mask_mov_epi64(none, lastMask, d);
            const __mmask8 better = _mm512_cmplt_epu64_mask(d, best);
            // Must come before best is updated, as it needs the old value. With best 40 and second
            // 60, a distance of 50 makes second 50, while a distance of 30 makes second 40 and
            // then best 30.
            second = _mm512_min_epu64(second, _mm512_max_epu64(best, d));
            best = _mm512_min_epu64(best, d);
            bestIndex = _mm512_mask_mov_epi64(bestIndex, better, index);
            index = _mm512_add_epi64(index, step);
        }
        alignas(64) std::uint64_t bestLane[8], secondLane[8], indexLane[8];
        _mm512_store_si512(bestLane, best);
        _mm512_store_si512(secondLane, second);
        _mm512_store_si512(indexLane, bestIndex);
        HammingSearch::NearestTwo result;
        // Merge the eight lanes' best two; on equal distance the lower candidate index wins, as
        // it does in the plain loop.
        for (int lane = 0; lane < 8; ++lane) {
            const int d = static_cast<int>(bestLane[lane]);
            const auto at = static_cast<std::uint32_t>(indexLane[lane]);
            // Lanes are visited in lane order, not candidate order: candidate 8 sits in lane 0 and
            // candidate 1 in lane 1. A tie therefore has to compare the indices.
            if (d < result.best || (d == result.best && at < result.index)) {
                // The dethroned best competes with the new lane's own runner-up. Merging 40/60
                // with a lane holding 30/35 gives 30/35; with a lane holding 30/50 it gives 30/40.
                result.second = std::min(result.best, static_cast<int>(secondLane[lane]));
                result.best = d;
                result.index = at;
            } else {
                result.second = std::min(result.second, d);
            }
            result.second =
                std::min(result.second, std::max(result.best, static_cast<int>(secondLane[lane])));
        }
        out[qi] = result;
    }
}

#pragma GCC diagnostic pop

// Tests the same three features that the target attributes name; running those functions without
// one of them would stop the program with an illegal instruction.
bool VectorUnitsPresent() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512vpopcntdq");
}

#else

bool VectorUnitsPresent() {
    return false;
}

#endif

// A function-local static is set up on first use, and safely so when several threads arrive
// together.
std::atomic<bool>& VectorisedFlag() {
    static std::atomic<bool> flag{VectorUnitsPresent()};
    return flag;
}

} // namespace

std::size_t HammingSearch::FindClose(const std::uint64_t* signatures, std::size_t count, std::uint64_t query,
                                     int maxBits, std::uint32_t* hits) {
#ifdef ZENTREL_HAMMING_AVX512
    // Relaxed order is enough, since the flag publishes no other data and either form gives a
    // valid answer.
    if (VectorisedFlag().load(std::memory_order_relaxed))
        return FindCloseVector(signatures, count, query, maxBits, hits);
#endif
    return FindClosePlain(signatures, count, query, maxBits, hits);
}

void HammingSearch::FindNearestTwo(const BinaryDescriptor* queries, std::size_t queryCount,
                                   const BinaryDescriptor* candidates, std::size_t candidateCount,
                                   NearestTwo* out) {
#ifdef ZENTREL_HAMMING_AVX512
    if (candidateCount > 0 && VectorisedFlag().load(std::memory_order_relaxed))
        return FindNearestTwoVector(queries, queryCount, candidates, candidateCount, out);
#endif
    FindNearestTwoPlain(queries, queryCount, candidates, candidateCount, out);
}

bool HammingSearch::IsVectorised() {
    return VectorisedFlag().load();
}

void HammingSearch::SetVectorised(bool on) {
    // A request to switch on is ignored where the processor lacks the units.
    VectorisedFlag().store(on && VectorUnitsPresent());
}

} // namespace Engine
