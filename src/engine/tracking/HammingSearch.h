#pragma once

#include "engine/tracking/BinaryDescriptor.h"

#include <cstddef>
#include <cstdint>

namespace Engine {

// The two loops recognition spends its time in, written once plainly and once for the vector
// units when the processor has 64-bit vector popcounts (chosen when the program starts; both
// give the same answers).
class HammingSearch {
public:
    // Writes the indices i < count with popcount(signatures[i] ^ query) <= maxBits to `hits`
    // (room for `count`), in increasing order, and returns how many there are.
    static std::size_t FindClose(const std::uint64_t* signatures, std::size_t count, std::uint64_t query,
                                 int maxBits, std::uint32_t* hits);

    struct NearestTwo {
        int best = 257;   // distance to the nearest candidate (257 when there is none)
        int second = 257; // to the next nearest
        std::uint32_t index = 0;
    };
    // The nearest and next nearest of `candidates` to each query, by full 256-bit distance. Ties
    // keep the lower index.
    static void FindNearestTwo(const BinaryDescriptor* queries, std::size_t queryCount,
                               const BinaryDescriptor* candidates, std::size_t candidateCount,
                               NearestTwo* out);

    // Whether the vector forms are in use; tests switch them off to check the plain forms too.
    static bool IsVectorised();
    static void SetVectorised(bool on);
};

} // namespace Engine
