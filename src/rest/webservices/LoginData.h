#pragma once

#include <string>

namespace Vextan::WebServices {

// Who signs in to the web services: a user, optionally of an organisation.
class LoginData {
public:
    LoginData() = default;
    LoginData(std::string organisation, std::string username, std::string password);

    std::string Organisation;
    std::string Password;

    // "user@organisation", or the bare user name without an organisation.
    std::string Username() const;
    const std::string& BareUsername() const { return m_Username; }
    bool empty() const { return m_Username.empty() && Organisation.empty() && Password.empty(); }

private:
    std::string m_Username;
};

} // namespace Vextan::WebServices
