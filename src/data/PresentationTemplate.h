/*
 * Gives two presentation templates fixed numbers and lists their names for the JSON helpers.
 */
#pragma once

#include "data/EnumNames.h"

#include <array>
#include <cstdint>
#include <utility>

namespace Zentrel::Framework::Data {

enum class PresentationTemplate : std::int32_t { template0 = 0, template1 = 1 };

} // namespace Zentrel::Framework::Data

template <> struct Vextan::Utils::EnumNames<Zentrel::Framework::Data::PresentationTemplate> {
    using E = Zentrel::Framework::Data::PresentationTemplate;
    // `EnumByNumber` searches this list, so 1 gives `template1` and 2 gives none.
    static constexpr std::array<std::pair<const char*, E>, 2> values{
        {{"template0", E::template0}, {"template1", E::template1}}};
};
