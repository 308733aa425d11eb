#pragma once

#include "rest/RestUtil.h"

#include <string>

namespace Zentrel::Framework::UI {

// What the account forms tell the user about a refused or failed request: the backend's
// "message", then each "modelState" text on its own line. A body that is no account error (no
// body, a proxy's page, a bare 401) still gives readable words: the call's own message when it
// has one, else the dictionary's.
class AccountErrorText {
public:
    static std::string From(const Vextan::Rest::RestUtil::RestCallError& error);
};

} // namespace Zentrel::Framework::UI
