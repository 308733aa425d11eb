/*
 * Compares bit patterns by the number of bits in which they differ. One search lists the 64-bit
 * signatures within a bit limit of a query, the other finds the best and second-best candidate
 * distances for each descriptor in a batch. Both exist as a plain loop and as vector forms built
 * to follow the plain loop's rules, ties included. The public functions handle negative limits and
 * empty candidate lists first, then dispatch on one process-wide atomic that is set on first use
 * from the processor and the environment.
 */
#include "engine/tracking/HammingSearch.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The vector functions carry their own target attributes, so the rest of the file can be built for
// a baseline processor. They may run only after Supported has checked the processor.
#define ZENTREL_HAMMING_X86 1
#endif
#if defined(__aarch64__)
#include <arm_neon.h>
#define ZENTREL_HAMMING_NEON 1
#endif

namespace Engine {

namespace {

using NearestTwo = HammingSearch::NearestTwo;

// Returns how many indexes were written, in ascending order. `hits` needs room for `count`
// entries, because an index is stored before it is known to pass.
std::size_t FindClosePlain(const std::uint64_t* signatures, std::size_t count, std::uint64_t query,
                           int maxBits, std::uint32_t* hits) {
    // Without branches: most entries fail, and which ones is unpredictable.
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // A failing entry leaves n where it is and the next index overwrites it: if 0 fails and 1
        // passes, hits[0] is first 0, then 1, and n ends at 1.
        hits[n] = static_cast<std::uint32_t>(i);
        n += std::popcount(signatures[i] ^ query) <= maxBits;
    }
    return n;
}

// The plain loop's step: ties keep the earlier candidate, and `second` counts a tie with the best.
inline void Consider(NearestTwo& result, int d, std::uint32_t c) {
    // The old best moves down before it is replaced: best 20 and second 40 become 15 and 20 on a
    // 15. A 30 would change only the second.
    if (d < result.best) {
        result.second = result.best;
        result.best = d;
        result.index = c;
    } else if (d < result.second) {
        result.second = d;
    }
}

// Continues the plain loop over candidates [from, count).
void FinishPlain(const BinaryDescriptor& query, const BinaryDescriptor* candidates, std::size_t from,
                 std::size_t count, NearestTwo& result) {
    // `result` already covers the candidates below `from`. As the indexes here are higher, the
    // strict comparison in Consider still leaves a tie to the earlier candidate.
    for (std::size_t c = from; c < count; ++c)
        Consider(result, HammingDistance(query, candidates[c]), static_cast<std::uint32_t>(c));
}

void FindNearestTwoPlain(const BinaryDescriptor* queries, std::size_t queryCount,
                         const BinaryDescriptor* candidates, std::size_t candidateCount, NearestTwo* out) {
    for (std::size_t q = 0; q < queryCount; ++q) {
        // A fresh result for each query; with no candidates it is written out as constructed.
        NearestTwo result;
        FinishPlain(queries[q], candidates, 0, candidateCount, result);
        out[q] = result;
    }
}

// The vector forms keep a best two per lane, each lane over candidates of increasing index; this
// merges them into what the plain loop would have found over the same candidates. On equal
// distance the lower candidate index wins.
template <typename Lane>
NearestTwo MergeLanes(const Lane* best, const Lane* second, const Lane* index, int lanes) {
    NearestTwo result;
    for (int lane = 0; lane < lanes; ++lane) {
        const int d = static_cast<int>(best[lane]);
        const int s = static_cast<int>(second[lane]);
        const auto at = static_cast<std::uint32_t>(index[lane]);
        // Lane order is not index order, so a later lane can hold the earlier of two equally
        // distant candidates. The index has to settle that tie.
        if (d < result.best || (d == result.best && at < result.index)) {
            // The old second can be dropped here, since it is no smaller than the old best, which
            // is now a contender for second itself.
            result.second = std::min(result.best, s);
            result.best = d;
            result.index = at;
        } else {
            result.second = std::min(result.second, d);
        }
        // Brings in the lane's own second when its best did not win. Merging a lane of 12 and 14
        // into 10 and 30 gives second 12 from the branch above, and 14 changes nothing; with 10
        // and 10 in the lane, both count.
        result.second = std::min(result.second, std::max(result.best, s));
    }
    return result;
}

#ifdef ZENTREL_HAMMING_X86

// Popcount of every byte, by looking up each nibble in a 16-entry table.
__attribute__((target("avx2"))) inline __m256i PopcountBytes(__m256i x) {
    // The shuffle looks up within each 128-bit half on its own, so the 16 entries stand in the
    // table twice.
    const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2,
                                           2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i low = _mm256_set1_epi8(0x0f);
    const __m256i lo = _mm256_shuffle_epi8(table, _mm256_and_si256(x, low));
    // There is no shift for single bytes. The 16-bit shift drags in bits of the neighbouring byte,
    // which the mask removes. For the byte 0xB7 the lookups give 3 for B and 3 for 7, together 6.
    const __m256i hi = _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(x, 4), low));
    return _mm256_add_epi8(lo, hi);
}

// The popcount of each 64-bit lane.
__attribute__((target("avx2"))) inline __m256i Popcount64(__m256i x) {
    // The sum of absolute differences from zero adds up the eight byte counts of each 64-bit lane,
    // giving 0 to 64.
    return _mm256_sad_epu8(PopcountBytes(x), _mm256_setzero_si256());
}

__attribute__((target("avx2"))) std::size_t FindCloseAvx2(const std::uint64_t* signatures, std::size_t count,
                                                          std::uint64_t query, int maxBits,
                                                          std::uint32_t* hits) {
    const __m256i q = _mm256_set1_epi64x(static_cast<long long>(query));
    const __m256i limit = _mm256_set1_epi64x(maxBits);
    std::size_t n = 0, i = 0;
    // Two vectors of four signatures per round. The last one to seven entries, if any, are left to
    // the loop below, so nothing is read past `count`.
    for (; i + 8 <= count; i += 8) {
        const __m256i a = Popcount64(
            _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(signatures + i)), q));
        const __m256i b = Popcount64(
            _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(signatures + i + 4)), q));
        // AVX2 compares 64-bit lanes for greater-than but not for less-or-equal, so the mask marks
        // the entries that fail and is inverted below. If only entries 1 and 6 of the eight pass,
        // far is 10111101 and close is 01000010 in binary; the loop takes the lowest set bit,
        // stores i + 1, clears it, then stores i + 6.
        const unsigned far =
            static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(a, limit)))) |
            static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(b, limit)))) << 4;
        // Few entries pass, so the eight usually cost one test.
        for (unsigned close = ~far & 0xffu; close != 0; close &= close - 1)
            hits[n++] = static_cast<std::uint32_t>(i + static_cast<std::size_t>(std::countr_zero(close)));
    }
    // The plain loop's step for the rest, with n and i carried on so that the indexes stay
    // ascending.
    for (; i < count; ++i) {
        hits[n] = static_cast<std::uint32_t>(i);
        n += std::popcount(signatures[i] ^ query) <= maxBits;
    }
    return n;
}

// Eight candidates at a time, laid out word by word so that one vector holds the same 64 bits of
// four candidates. Distances fit a byte per byte until the final sum, and two blocks of four are
// interleaved into eight 32-bit lanes for the running best two.
__attribute__((target("avx2"))) void FindNearestTwoAvx2(const BinaryDescriptor* queries,
                                                        std::size_t queryCount,
                                                        const BinaryDescriptor* candidates,
                                                        std::size_t candidateCount, NearestTwo* out) {
    const std::size_t blocks = candidateCount / 8;
    // Without one full block there is nothing to vectorise, and the plain loop does it all.
    if (blocks == 0) return FindNearestTwoPlain(queries, queryCount, candidates, candidateCount, out);
    // One buffer per thread: it keeps its memory between calls, and concurrent searches do not
    // share it.
    thread_local std::vector<std::uint64_t> lanes;
    // Eight candidates of four words make 32 words a block. Old contents need no clearing, since
    // the loop below fills every slot.
    lanes.resize(blocks * 32);
    // Word 2 of candidate 11 goes to 1 * 32 + 2 * 8 + 3 = 51. Candidates after the last full block
    // are not copied; FinishPlain reads them from the original array.
    for (std::size_t c = 0; c < blocks * 8; ++c)
        for (std::size_t w = 0; w < 4; ++w)
            lanes[(c / 8) * 32 + w * 8 + c % 8] = candidates[c].bits[w];
    // One more than the 256 bits of a descriptor, so any real distance beats it.
    const __m256i none = _mm256_set1_epi32(257);
    const __m256i step = _mm256_set1_epi32(8);
    const __m256i zero = _mm256_setzero_si256();
    for (std::size_t qi = 0; qi < queryCount; ++qi) {
        const BinaryDescriptor& query = queries[qi];
        __m256i q[4];
        for (int w = 0; w < 4; ++w)
            q[w] = _mm256_set1_epi64x(static_cast<long long>(query.bits[w]));
        __m256i best = none, second = none, bestIndex = zero;
        // The candidate number in each 32-bit lane, in the order in which the distances are
        // interleaved below. Changing one order without the other would report wrong indexes.
        __m256i index = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
        for (std::size_t b = 0; b < blocks; ++b) {
            const auto* block = reinterpret_cast<const __m256i*>(lanes.data() + b * 32);
            __m256i low = zero, high = zero;
            for (int w = 0; w < 4; ++w) {
                // `low` gathers candidates 0 to 3 of the block and `high` 4 to 7. A byte gains at
                // most 8 per word, so after four words it holds at most 32 and cannot overflow.
                low = _mm256_add_epi8(
                    low, PopcountBytes(_mm256_xor_si256(_mm256_loadu_si256(block + 2 * w), q[w])));
                high = _mm256_add_epi8(
                    high, PopcountBytes(_mm256_xor_si256(_mm256_loadu_si256(block + 2 * w + 1), q[w])));
            }
            // Each sum is at most 256 and sits in the lower half of its 64-bit lane. Shifting the
            // high block up by 32 bits fills the empty halves, so the OR loses nothing and the
            // lanes read 0, 4, 1, 5, 2, 6, 3, 7.
            const __m256i d = _mm256_or_si256(_mm256_sad_epu8(low, zero),
                                              _mm256_slli_epi64(_mm256_sad_epu8(high, zero), 32));
            // Taken before `best` changes, and strict, so that within a lane an equal distance
            // keeps the earlier index.
            const __m256i better = _mm256_cmpgt_epi32(best, d);
            // The larger of the old best and d is the one that may become second, so this has to
            // come before `best` is updated. With best 20 and second 40, d = 30 gives 20 and 30,
            // while d = 10 gives 10 and 20.
            second = _mm256_min_epu32(second, _mm256_max_epu32(best, d));
            best = _mm256_min_epu32(best, d);
            bestIndex = _mm256_blendv_epi8(bestIndex, index, better);
            index = _mm256_add_epi32(index, step);
        }
        alignas(32) std::uint32_t bestLane[8], secondLane[8], indexLane[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(bestLane), best);
        _mm256_store_si256(reinterpret_cast<__m256i*>(secondLane), second);
        _mm256_store_si256(reinterpret_cast<__m256i*>(indexLane), bestIndex);
        NearestTwo result = MergeLanes(bestLane, secondLane, indexLane, 8);
        // The up to seven candidates after the last block, with their original indexes.
        FinishPlain(query, candidates, blocks * 8, candidateCount, result);
        out[qi] = result;
    }
}

// GCC 12's own min/max intrinsics pass an "undefined" vector that its flow analysis then reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

__attribute__((target("avx512f,avx512vl,avx512vpopcntdq"))) std::size_t
FindCloseAvx512(const std::uint64_t* signatures, std::size_t count, std::uint64_t query, int maxBits,
                std::uint32_t* hits) {
    const __m512i q = _mm512_set1_epi64(static_cast<long long>(query));
    const __m512i limit = _mm512_set1_epi64(maxBits);
    const __m256i step = _mm256_set1_epi32(8);
    __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    std::size_t n = 0, i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m512i x = _mm512_xor_si512(_mm512_loadu_si512(signatures + i), q);
        // An unsigned comparison: a negative limit would turn into a huge one and let everything
        // pass, which is why FindClose returns early for it.
        const __mmask8 close = _mm512_cmple_epu64_mask(_mm512_popcnt_epi64(x), limit);
        // Packs the passing indexes together and writes just those, so `hits` is not touched
        // beyond the matches.
        _mm256_mask_compressstoreu_epi32(hits + n, close, index);
        n += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(close)));
        index = _mm256_add_epi32(index, step);
    }
    if (i < count) {
        // One bit for each remaining entry: three left over give binary 111.
        const __mmask8 valid = static_cast<__mmask8>((1u << (count - i)) - 1);
        // The masked load does not access the lanes left out, so reading near the end of the array
        // cannot run past it.
        const __m512i x = _mm512_xor_si512(_mm512_maskz_loadu_epi64(valid, signatures + i), q);
        // The lanes left out were loaded as zero, and a query with few bits set would be close to
        // zero. Masking the comparison keeps them from counting as hits.
        const __mmask8 close = _mm512_mask_cmple_epu64_mask(valid, _mm512_popcnt_epi64(x), limit);
        _mm256_mask_compressstoreu_epi32(hits + n, close, index);
        n += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(close)));
    }
    return n;
}

// As the AVX2 form, eight candidates at a time, with a hardware popcount per 64-bit lane.
__attribute__((target("avx512f,avx512vl,avx512vpopcntdq"))) void
FindNearestTwoAvx512(const BinaryDescriptor* queries, std::size_t queryCount,
                     const BinaryDescriptor* candidates, std::size_t candidateCount, NearestTwo* out) {
    // Rounded up, so 11 candidates make two blocks and no plain loop is needed at the end.
    const std::size_t blocks = (candidateCount + 7) / 8;
    thread_local std::vector<std::uint64_t> lanes;
    // Zero-filled, because the loop below leaves gaps in the last block when the count is not a
    // multiple of eight.
    lanes.assign(blocks * 32, 0);
    for (std::size_t c = 0; c < candidateCount; ++c)
        for (std::size_t w = 0; w < 4; ++w)
            lanes[(c / 8) * 32 + w * 8 + c % 8] = candidates[c].bits[w];
    // Needs at least one candidate, as blocks - 1 would wrap around at zero; FindNearestTwo sends
    // empty lists elsewhere. For 11 candidates this is 3 and the mask binary 111, for 16 it is 8
    // and the mask is full.
    const std::size_t lastValid = candidateCount - (blocks - 1) * 8;
    const __mmask8 lastMask = static_cast<__mmask8>(lastValid >= 8 ? 0xff : (1u << lastValid) - 1);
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
            // The gaps get distance 257, which cannot be better than `best` nor lower `second`.
            // Left at zero words they would pass for real candidates.
            if (b + 1 == blocks) d = _mm512_mask_mov_epi64(none, lastMask, d);
            const __mmask8 better = _mm512_cmplt_epu64_mask(d, best);
            second = _mm512_min_epu64(second, _mm512_max_epu64(best, d));
            best = _mm512_min_epu64(best, d);
            bestIndex = _mm512_mask_mov_epi64(bestIndex, better, index);
            index = _mm512_add_epi64(index, step);
        }
        alignas(64) std::uint64_t bestLane[8], secondLane[8], indexLane[8];
        _mm512_store_si512(bestLane, best);
        _mm512_store_si512(secondLane, second);
        _mm512_store_si512(indexLane, bestIndex);
        out[qi] = MergeLanes(bestLane, secondLane, indexLane, 8);
    }
}

#pragma GCC diagnostic pop

#endif

#ifdef ZENTREL_HAMMING_NEON

// Takes four signatures a round in two vectors of two. `maxBits` must not be negative, since it is
// compared as unsigned.
std::size_t FindCloseNeon(const std::uint64_t* signatures, std::size_t count, std::uint64_t query,
                          int maxBits, std::uint32_t* hits) {
    const uint64x2_t q = vdupq_n_u64(query);
    const uint64x2_t limit = vdupq_n_u64(static_cast<std::uint64_t>(maxBits));
    std::size_t n = 0, i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint8x16_t a = vcntq_u8(vreinterpretq_u8_u64(veorq_u64(vld1q_u64(signatures + i), q)));
        const uint8x16_t b = vcntq_u8(vreinterpretq_u8_u64(veorq_u64(vld1q_u64(signatures + i + 2), q)));
        // Each pairwise add doubles the lane width, from bytes to 16, 32 and then 64 bits, ending
        // in one count per signature.
        const uint64x2_t da = vpaddlq_u32(vpaddlq_u16(vpaddlq_u8(a)));
        const uint64x2_t db = vpaddlq_u32(vpaddlq_u16(vpaddlq_u8(b)));
        // Each lane is all ones where the entry is close; narrowed to one 16-bit flag per entry.
        const uint32x4_t close =
            vcombine_u32(vmovn_u64(vcleq_u64(da, limit)), vmovn_u64(vcleq_u64(db, limit)));
        const std::uint64_t flags = vget_lane_u64(vreinterpret_u64_u16(vmovn_u32(close)), 0);
        // Most work ends here when none of the four is close.
        if (flags == 0) continue;
        // Stores first and advances after, as the plain loop does. Flags of 0x0000ffff0000ffff
        // mean that entries 0 and 2 pass, so n grows by two.
        for (std::size_t k = 0; k < 4; ++k) {
            hits[n] = static_cast<std::uint32_t>(i + k);
            n += (flags >> (16 * k)) & 1;
        }
    }
    for (; i < count; ++i) {
        hits[n] = static_cast<std::uint32_t>(i);
        n += std::popcount(signatures[i] ^ query) <= maxBits;
    }
    return n;
}

// Four candidates at a time, as they lie: each one's byte counts are folded by pairwise adds
// until four 32-bit lanes hold the four distances.
void FindNearestTwoNeon(const BinaryDescriptor* queries, std::size_t queryCount,
                        const BinaryDescriptor* candidates, std::size_t candidateCount, NearestTwo* out) {
    // With fewer than four candidates this is 0, the lanes stay at 257 and FinishPlain searches
    // from candidate 0.
    const std::size_t blocks = candidateCount / 4;
    const uint32x4_t none = vdupq_n_u32(257);
    const uint32x4_t step = vdupq_n_u32(4);
    const std::uint32_t firstIndex[4] = {0, 1, 2, 3};
    for (std::size_t qi = 0; qi < queryCount; ++qi) {
        // Loading the words as bytes is fine here: query and candidates are read alike, and a
        // count of differing bits does not depend on byte order.
        const auto* queryBytes = reinterpret_cast<const std::uint8_t*>(queries[qi].bits);
        const uint8x16_t qa = vld1q_u8(queryBytes), qb = vld1q_u8(queryBytes + 16);
        uint32x4_t best = none, second = none, bestIndex = vdupq_n_u32(0);
        uint32x4_t index = vld1q_u32(firstIndex);
        for (std::size_t b = 0; b < blocks; ++b) {
            uint8x16_t counts[4];
            for (std::size_t k = 0; k < 4; ++k) {
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(candidates[b * 4 + k].bits);
                // The two 16-byte halves of the descriptor are added up, which leaves at most 16
                // in a byte.
                counts[k] = vaddq_u8(vcntq_u8(veorq_u8(vld1q_u8(bytes), qa)),
                                     vcntq_u8(veorq_u8(vld1q_u8(bytes + 16), qb)));
            }
            // After two rounds of pairwise adds each candidate has four neighbouring bytes, in
            // candidate order, with at most 64 in each. That still fits a byte.
            const uint8x16_t folded =
                vpaddq_u8(vpaddq_u8(counts[0], counts[1]), vpaddq_u8(counts[2], counts[3]));
            // Widening adds join those four bytes into one 32-bit lane, where a distance of 256
            // fits.
            const uint32x4_t d = vpaddlq_u16(vpaddlq_u8(folded));
            // Compared with the old `best`, then `second`, then `best`: the later steps rely on
            // this order.
            const uint32x4_t better = vcltq_u32(d, best);
            second = vminq_u32(second, vmaxq_u32(best, d));
            best = vminq_u32(best, d);
            bestIndex = vbslq_u32(better, index, bestIndex);
            index = vaddq_u32(index, step);
        }
        std::uint32_t bestLane[4], secondLane[4], indexLane[4];
        vst1q_u32(bestLane, best);
        vst1q_u32(secondLane, second);
        vst1q_u32(indexLane, bestIndex);
        NearestTwo result = MergeLanes(bestLane, secondLane, indexLane, 4);
        FinishPlain(queries[qi], candidates, blocks * 4, candidateCount, result);
        out[qi] = result;
    }
}

#endif

// A form that is not compiled in has no case here and falls to the default, so it counts as
// unsupported even though its name is known.
bool Supported(HammingSearch::Form form) {
    switch (form) {
    case HammingSearch::Form::Plain:
        return true;
#ifdef ZENTREL_HAMMING_X86
    case HammingSearch::Form::Avx2:
        return __builtin_cpu_supports("avx2");
    case HammingSearch::Form::Avx512:
        // All three extensions named in the target attributes have to be present, since the
        // functions may use instructions from any of them.
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
               __builtin_cpu_supports("avx512vpopcntdq");
#endif
#ifdef ZENTREL_HAMMING_NEON
    case HammingSearch::Form::Neon:
        return true; // part of every 64-bit ARM processor
#endif
    default:
        return false;
    }
}

// The widest form this processor runs, unless the environment asks for another one it runs.
HammingSearch::Form StartingForm() {
    HammingSearch::Form form = HammingSearch::Form::Plain;
    // The last supported entry wins, so the order of kForms decides what counts as widest.
    for (const auto f : HammingSearch::kForms)
        if (Supported(f)) form = f;
    // A variable that is set but empty is treated as unset. A name that is unknown or cannot run
    // here leaves the choice above in place and prints a line to stderr.
    if (const char* asked = std::getenv("ZENTREL_HAMMING_FORM"); asked && *asked) {
        const auto named = HammingSearch::FromName(asked);
        if (named && Supported(*named))
            form = *named;
        else
            std::fprintf(stderr, "ZENTREL_HAMMING_FORM=%s: %s; using %s\n", asked,
                         named ? "this processor cannot run it" : "no such form (plain, avx2, avx512, neon)",
                         std::string(HammingSearch::Name(form)).c_str());
    }
    return form;
}

// A function-local static is initialised once, on first use, even when several threads arrive
// together. The environment is therefore read once, and later changes to it have no effect.
std::atomic<HammingSearch::Form>& CurrentFormFlag() {
    static std::atomic<HammingSearch::Form> form{StartingForm()};
    return form;
}

} // namespace

// `hits` must have room for `count` indexes, however few are expected to pass, because some forms
// write before they test.
std::size_t HammingSearch::FindClose(const std::uint64_t* signatures, std::size_t count, std::uint64_t query,
                                     int maxBits, std::uint32_t* hits) {
    // The vector forms compare unsigned counts; keep the limit where the answer is the same.
    if (maxBits < 0) return 0;
    maxBits = std::min(maxBits, 64);
    // Relaxed is enough: the value stands alone and no other data is published through it.
    switch (CurrentFormFlag().load(std::memory_order_relaxed)) {
#ifdef ZENTREL_HAMMING_X86
    case Form::Avx2:
        return FindCloseAvx2(signatures, count, query, maxBits, hits);
    case Form::Avx512:
        return FindCloseAvx512(signatures, count, query, maxBits, hits);
#endif
#ifdef ZENTREL_HAMMING_NEON
    case Form::Neon:
        return FindCloseNeon(signatures, count, query, maxBits, hits);
#endif
    default:
        return FindClosePlain(signatures, count, query, maxBits, hits);
    }
}

// Writes one result per query, so `out` needs room for `queryCount` entries.
void HammingSearch::FindNearestTwo(const BinaryDescriptor* queries, std::size_t queryCount,
                                   const BinaryDescriptor* candidates, std::size_t candidateCount,
                                   NearestTwo* out) {
    if (candidateCount == 0) return FindNearestTwoPlain(queries, queryCount, candidates, candidateCount, out);
    switch (CurrentFormFlag().load(std::memory_order_relaxed)) {
#ifdef ZENTREL_HAMMING_X86
    case Form::Avx2:
        return FindNearestTwoAvx2(queries, queryCount, candidates, candidateCount, out);
    case Form::Avx512:
        return FindNearestTwoAvx512(queries, queryCount, candidates, candidateCount, out);
#endif
#ifdef ZENTREL_HAMMING_NEON
    case Form::Neon:
        return FindNearestTwoNeon(queries, queryCount, candidates, candidateCount, out);
#endif
    default:
        return FindNearestTwoPlain(queries, queryCount, candidates, candidateCount, out);
    }
}

bool HammingSearch::IsAvailable(Form form) {
    return Supported(form);
}

// The first call also makes the starting choice if no search has run yet.
HammingSearch::Form HammingSearch::CurrentForm() {
    return CurrentFormFlag().load();
}

// Switches the whole process, not just the calling thread. A search that has already read the old
// form finishes with it.
bool HammingSearch::SetForm(Form form) {
    // Refusing here keeps the current form and keeps the dispatch from reaching instructions the
    // processor lacks.
    if (!Supported(form)) return false;
    CurrentFormFlag().store(form);
    return true;
}

// The views point at string literals and stay valid for the life of the program.
std::string_view HammingSearch::Name(Form form) {
    switch (form) {
    case Form::Avx2:
        return "avx2";
    case Form::Avx512:
        return "avx512";
    case Form::Neon:
        return "neon";
    default:
        return "plain";
    }
}

// Goes through Name, so both directions share one spelling. The match is exact: "avx2" is found,
// "AVX2" is not.
std::optional<HammingSearch::Form> HammingSearch::FromName(std::string_view name) {
    for (const auto form : kForms)
        if (Name(form) == name) return form;
    return std::nullopt;
}

} // namespace Engine
