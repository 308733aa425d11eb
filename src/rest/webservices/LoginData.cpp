/*
 * Builds the sign-in name, adding the organisation when there is one: user "user1" of "acme" signs
 * in as "user1@acme".
 */
#include "rest/webservices/LoginData.h"

#include <fmt/format.h>

namespace Vextan::WebServices {

LoginData::LoginData(std::string organisation, std::string username, std::string password)
    : Organisation(std::move(organisation)), Password(std::move(password)), m_Username(std::move(username)) {}

std::string LoginData::Username() const {
    if (Organisation.empty()) return m_Username;
    return fmt::format("{0}@{1}", m_Username, Organisation);
}

} // namespace Vextan::WebServices
