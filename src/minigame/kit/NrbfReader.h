#pragma once

#include "minigame/kit/NrbfGraph.h"

#include <optional>
#include <string>
#include <string_view>

namespace TreskCasualGameKit {

// Reads an MS-NRBF stream into its objects without resolving any type: only the record kinds
// that a class of primitive and reference members needs are accepted, every length is bounded,
// and the stream must end with its MessageEnd record and nothing after it. Anything else is
// refused with a reason; nothing is thrown.
class NrbfReader {
public:
    static constexpr std::size_t MaxStreamBytes = 1 << 20;
    static constexpr std::size_t MaxStringBytes = 4096;
    static constexpr std::int32_t MaxMembers = 64;
    static constexpr std::int32_t MaxArrayLength = 1 << 16;
    static constexpr std::size_t MaxObjects = 256;
    static constexpr std::size_t MaxLibraries = 16;

    static std::optional<NrbfGraph> Read(std::string_view bytes, std::string* error = nullptr);
};

} // namespace TreskCasualGameKit
