/*
 * Defines the kinds of data with fixed numbers, and the names by which the JSON readers know them.
 */
#pragma once

#include "data/EnumNames.h"

#include <array>
#include <cstdint>
#include <utility>

namespace Zentrel::Framework::Data {

// The numbers are written out because they are not consecutive: None is -1 and 2 is not used.
enum class DataType : std::int32_t { None = -1, Image = 0, Video = 1, Text = 3, Audio = 4 };

} // namespace Zentrel::Framework::Data

template <> struct Vextan::Utils::EnumNames<Zentrel::Framework::Data::DataType> {
    using E = Zentrel::Framework::Data::DataType;
    // A new enumerator needs a row here, and a larger array size, to be readable by name.
    static constexpr std::array<std::pair<const char*, E>, 5> values{{{"None", E::None},
                                                                      {"Image", E::Image},
                                                                      {"Video", E::Video},
                                                                      {"Text", E::Text},
                                                                      {"Audio", E::Audio}}};
};
