#pragma once

#include "engine/core/Engine.h"

#include <optional>
#include <string>

namespace Zentrel::Framework::Data {

// A small scan context of the running engine; all three are none until set, and go with the
// engine. Without a running engine they throw `std::logic_error`.
class ScannedData {
public:
    static std::optional<std::string>& ProductID() { return Current().productId; }
    static std::optional<std::string>& MarkerID() { return Current().markerId; }
    static std::optional<std::string>& FacebookID() { return Current().facebookId; }

private:
    struct Values {
        std::optional<std::string> productId;
        std::optional<std::string> markerId;
        std::optional<std::string> facebookId;
    };
    static Values& Current() { return Engine::Engine::RunningState<Values>("ScannedData"); }
};

} // namespace Zentrel::Framework::Data
