#pragma once

#include <string>

namespace Zentrel::Framework::UI {

// What the user is told about the catalogue's marker pictures while some are missing: how many
// products can be scanned so far, or how many cannot be (their pictures failed to arrive and
// are asked for again when the scanner opens). Empty once every product can be scanned.
class MarkerProgress {
public:
    // `brief` for the scan button, which has room for a few words only.
    static std::string Text(bool brief = false);
};

} // namespace Zentrel::Framework::UI
