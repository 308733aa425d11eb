#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace Engine {

// A 256-bit ORB descriptor as four machine words, so a Hamming distance is four popcounts
// (built with -mpopcnt, each is one instruction).
struct BinaryDescriptor {
    std::uint64_t bits[4] = {0, 0, 0, 0};

    static BinaryDescriptor FromBytes(const std::uint8_t* bytes) {
        BinaryDescriptor d;
        std::memcpy(d.bits, bytes, sizeof d.bits);
        return d;
    }
    bool operator==(const BinaryDescriptor&) const = default;
};

inline int HammingDistance(const BinaryDescriptor& a, const BinaryDescriptor& b) {
    return std::popcount(a.bits[0] ^ b.bits[0]) + std::popcount(a.bits[1] ^ b.bits[1]) +
           std::popcount(a.bits[2] ^ b.bits[2]) + std::popcount(a.bits[3] ^ b.bits[3]);
}

} // namespace Engine
