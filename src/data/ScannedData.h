#pragma once

#include "engine/core/RunState.h"

#include <optional>
#include <string>

namespace Zentrel::Framework::Data {

// A small scan context; all three are none until set.
class ScannedData {
public:
    static inline std::optional<std::string> ProductID;
    static inline std::optional<std::string> MarkerID;
    static inline std::optional<std::string> FacebookID;

    static void Clear() {
        ProductID.reset();
        MarkerID.reset();
        FacebookID.reset();
    }
};

inline const bool kScannedDataEndsWithTheEngine = Engine::RunState::Register(&ScannedData::Clear);

} // namespace Zentrel::Framework::Data
