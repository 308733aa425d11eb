#pragma once

#include "BackendOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
class Server;
}

namespace Zentrel::Backend {

class AccountService;
class AttemptThrottle;
class Database;

// The older web-service API, under /ws/{api key}/: a login with "user" or "user@organisation"
// and a password (in the query, as that API has it) that opens a session with a lifetime, and
// the session actions "whoami" (GET), "feedback" (POST, field "text") and "logout" (POST). A
// wrong key, like an unknown path, is answered 404. Every answer is {"Result", "Message", ...};
// session ids are kept only as hashes.
class LegacyService {
public:
    enum class Role : std::int32_t { Unknown = 0, Author = 1, Trainer = 2, Student = 3 };
    struct Session {
        std::int64_t accountId{0};
        std::string username;
        std::string organisation;
        Role role{Role::Unknown};
        std::int64_t expiresAt{0};
    };
    struct Opened {
        std::string sessionId;
        Role role{Role::Unknown};
    };

    LegacyService(Database& db, AccountService& accounts, AttemptThrottle& throttle,
                  const BackendOptions& options);

    // The demo account is an author of the organisation "zentrel".
    void EnsureDemoMembership();
    void AddRoutes(httplib::Server& http);

    // A bare user name signs in as a student; with an organisation, its membership decides.
    std::optional<Opened> Login(const std::string& login, const std::string& password);
    std::optional<Session> Find(const std::string& sessionId);
    bool End(const std::string& sessionId);
    void AddMember(const std::string& organisation, std::int64_t accountId, Role role);

    // What the request log may show of a path: never the key or a session id.
    static std::string LoggedPath(std::string_view path);

private:
    bool KeyMatches(const std::string& key) const;

    Database& m_Db;
    AccountService& m_Accounts;
    AttemptThrottle& m_Throttle;
    const BackendOptions& m_Options;
};

} // namespace Zentrel::Backend
