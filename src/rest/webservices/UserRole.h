#pragma once

#include "data/EnumNames.h"

#include <array>
#include <cstdint>
#include <utility>

namespace Vextan::WebServices {

enum class UserRole : std::int32_t { Unknown = 0, Author = 1, Trainer = 2, Student = 3 };

} // namespace Vextan::WebServices

// A login answer may give the role by number (as our backend does) or by name.
template <> struct Vextan::Utils::EnumNames<Vextan::WebServices::UserRole> {
    using E = Vextan::WebServices::UserRole;
    static constexpr std::array<std::pair<const char*, E>, 4> values{
        {{"Unknown", E::Unknown}, {"Author", E::Author}, {"Trainer", E::Trainer}, {"Student", E::Student}}};
};
