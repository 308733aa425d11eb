#pragma once

#include "data/JsonMember.h"

#include <cstdint>
#include <tuple>

namespace Zentrel::Framework::Data {

// What the backend takes as a story: the largest picture, in bytes.
struct StoryLimits {
    std::int64_t maxPictureBytes = 0;

    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        return std::tuple{Member("maxPictureBytes", &StoryLimits::maxPictureBytes)};
    }
};

} // namespace Zentrel::Framework::Data
