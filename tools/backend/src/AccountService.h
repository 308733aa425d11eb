#pragma once

#include "BackendOptions.h"
#include "Database.h"
#include "DevOutbox.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <semaphore>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Zentrel::Backend {

// Why an account request was refused, in the shape the app's panels show:
// a message, then each field's texts in order.
struct AccountError {
    std::string message;
    std::vector<std::pair<std::string, std::vector<std::string>>> modelState;

    void Add(const std::string& field, std::string text);
    nlohmann::ordered_json ToJson() const;
};

// Accounts, passwords and tokens. Passwords are kept as libsodium
// crypto_pwhash strings, tokens as hashes; the clear values exist only in the
// answers (and, with --dev, in the outbox).
class AccountService {
public:
    struct Tokens {
        std::string accessToken;
        std::string refreshToken;
        std::int64_t expiresIn{0};
    };
    // Who is calling, from a valid bearer token.
    struct Caller {
        std::int64_t accountId{0};
        std::int64_t sessionId{0};
    };
    // A refused grant: the OAuth2 "error_description".
    struct GrantRefused {
        std::string description;
        // The user name or password was wrong, as opposed to a valid account not yet confirmed.
        bool wrongCredentials{true};
    };

    AccountService(Database& db, DevOutbox& outbox, const BackendOptions& options);

    // The demo account exists and is confirmed with its known password.
    void EnsureDemoAccount();
    // Drops tokens that can no longer be used.
    void PurgeExpired();

    std::variant<Tokens, GrantRefused> PasswordGrant(const std::string& username,
                                                     const std::string& password);
    // Rotates: the refresh token given is spent whatever happens next.
    std::variant<Tokens, GrantRefused> RefreshGrant(const std::string& refreshToken);
    std::optional<Caller> Authenticate(const std::string& accessToken);
    // The id of the confirmed account with this user name and password. A wrong user name costs
    // as long as a wrong password.
    std::optional<std::int64_t> VerifyCredentials(const std::string& username, const std::string& password);

    std::optional<AccountError> Register(const std::string& username, const std::string& password,
                                         const std::string& email, const std::string& name);
    std::optional<AccountError> Confirm(const std::string& username, const std::string& password,
                                        const std::string& token);
    std::optional<nlohmann::ordered_json> Info(std::int64_t accountId, const std::string& culture);
    void Delete(std::int64_t accountId);
    std::optional<AccountError> ChangePassword(const Caller& caller, const std::string& password,
                                               const std::string& newPassword);
    std::optional<AccountError> RemindUsername(const std::string& email);
    std::optional<AccountError> RequestPasswordReset(const std::string& username);
    std::optional<AccountError> NewPassword(const std::string& username, const std::string& newPassword,
                                            const std::string& token);

    static std::string LevelName(std::int64_t points, const std::string& culture);
    std::int64_t Now() const;

private:
    struct StoredAccount {
        std::int64_t id{0};
        std::string username;
        std::string email;
        std::string passwordHash;
        bool confirmed{false};
    };

    std::optional<StoredAccount> FindByUsername(const std::string& username);
    std::string HashPassword(const std::string& password);
    bool VerifyPassword(const std::string& hash, const std::string& password);
    Tokens IssueTokens(Database::Connection& c, std::int64_t accountId, std::int64_t sessionId);
    std::string IssueUserCode(Database::Connection& c, const char* kind, std::int64_t accountId,
                              std::int64_t lifetime);

    Database& m_Db;
    DevOutbox& m_Outbox;
    const BackendOptions& m_Options;
    unsigned long long m_OpsLimit{0};
    std::size_t m_MemLimit{0};
    // Each interactive hash takes 64 MiB; a burst of sign-ins must not take
    // the machine's memory with it.
    std::counting_semaphore<64> m_HashSlots;
    // Verified against when the user name is unknown, so a wrong name costs
    // as long as a wrong password and does not reveal which accounts exist.
    std::string m_DummyHash;
};

} // namespace Zentrel::Backend
