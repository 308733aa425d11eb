#pragma once

#include "engine/tracking/BinaryDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Engine {

// The two loops recognition spends its time in, written once plainly and once for each kind of
// vector unit: AVX2 and AVX-512 on x86-64, NEON on ARM. The best form this processor runs is
// chosen when the program starts, unless ZENTREL_HAMMING_FORM names another (plain, avx2,
// avx512, neon); every form gives the same answers.
class HammingSearch {
public:
    enum class Form { Plain, Avx2, Avx512, Neon };
    static constexpr Form kForms[] = {Form::Plain, Form::Avx2, Form::Avx512, Form::Neon};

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

    // Whether this build and processor can run `form` (the plain form always can).
    static bool IsAvailable(Form form);
    static Form CurrentForm();
    // Switches to `form` for every thread; false, and nothing changes, when it is not available.
    static bool SetForm(Form form);
    static std::string_view Name(Form form);
    static std::optional<Form> FromName(std::string_view name);
};

} // namespace Engine
