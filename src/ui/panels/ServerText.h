#pragma once

#include <string>

namespace Zentrel::Framework::UI {

// The backend answers in English. The messages and field errors it is known to send are shown
// in the user's language through the dictionary; any other text is shown as the backend wrote it.
class ServerText {
public:
    static std::string Localised(const std::string& serverText);
    // The dictionary key a known text maps to, or empty.
    static std::string KeyOf(const std::string& serverText);
};

} // namespace Zentrel::Framework::UI
