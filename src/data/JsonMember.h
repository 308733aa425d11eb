#pragma once

#include <tuple>

namespace Vextan::Utils {

// One entry of a record's member list: the JSON name and the field it fills. A record lists
// its members once, in `static constexpr auto JsonMembers()`, and every reader and the writer
// work from that list.
template <typename Owner, typename T> struct JsonMember {
    const char* name;
    T Owner::*field;
};

template <typename Owner, typename T>
constexpr JsonMember<Owner, T> Member(const char* name, T Owner::*field) {
    return {name, field};
}

template <typename T>
concept JsonRecord = requires {
    T::JsonMembers();
};

} // namespace Vextan::Utils
