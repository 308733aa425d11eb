/*
 * Defines three asset kinds with fixed numbers, and the table of lower-case names by which the
 * JSON readers recognise them.
 */
#pragma once

#include "data/EnumNames.h"

#include <array>
#include <cstdint>
#include <utility>

namespace Zentrel::Framework::Data {

enum class AssetType : std::int32_t { image = 0, video = 1, model = 2 };

} // namespace Zentrel::Framework::Data

template <> struct Vextan::Utils::EnumNames<Zentrel::Framework::Data::AssetType> {
    using E = Zentrel::Framework::Data::AssetType;
    static constexpr std::array<std::pair<const char*, E>, 3> values{
        {{"image", E::image}, {"video", E::video}, {"model", E::model}}};
};
