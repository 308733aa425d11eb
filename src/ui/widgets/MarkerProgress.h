#pragma once

#include <string>

namespace Zentrel::Framework::UI {

// What the user is told about the catalogue's marker pictures while some are missing: how many
// products can be scanned so far, or how many cannot be (their pictures failed to arrive and
// are asked for again when the scanner opens). Empty once every product can be scanned.
class MarkerProgress {
public:
    static std::string Text();
};

} // namespace Zentrel::Framework::UI
