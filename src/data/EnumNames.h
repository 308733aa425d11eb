#pragma once

#include <type_traits>

namespace Vextan::Utils {

// Specialised next to each enumeration the readers accept: `static constexpr std::array
// values` of {name, value} pairs.
template <typename E> struct EnumNames;

template <typename E>
concept JsonEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::values;
};

} // namespace Vextan::Utils
