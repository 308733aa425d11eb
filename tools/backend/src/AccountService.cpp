/*
 * Keeps user accounts in the database: registration and confirmation, sign-in with access and
 * refresh tokens, password change and reset, and removal of expired rows. Input is checked first,
 * passwords are hashed before a write begins, and the rows then change together in one m_Db.Write
 * callback. Tokens and mailed codes share the tokens table, told apart by their kind, and are
 * stored as hashes, so the clear text exists just in what is returned or sent. Accounts are found
 * through lower-cased keys next to the names as typed. Mail goes out after the write that it
 * reports on has returned.
 */
#include "AccountService.h"

#include "FormBody.h"
#include "TokenCodec.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace Zentrel::Backend {

namespace {

// Two days in seconds, 172800, for a code from the registration mail.
constexpr std::int64_t kConfirmLifetime = 2 * 24 * 3600;
// One hour in seconds. The text of the reset mail names this time, so the two have to change
// together.
constexpr std::int64_t kResetLifetime = 3600;

// Builds the lookup keys, so "Demo" and "demo" meet in the same row. Only A to Z change, whatever
// the locale, and the bytes of other UTF-8 characters pass through as they are. Stored keys and
// searches must both go through here, or existing rows are no longer found.
std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Returns the text of the first rule broken, or nothing if the name is acceptable. The length is
// counted in bytes, which equals characters for any name that passes, since the permitted set is
// plain ASCII.
std::optional<std::string> UsernameProblem(const std::string& username) {
    if (username.empty()) return "The user name is required.";
    if (username.size() > 32) return "The user name may be at most 32 characters long.";
    for (char c : username)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-'))
            return "The user name may hold only letters a-z, digits, '.', '_' and '-'.";
    return std::nullopt;
}

// The same shape the app checks while the user types: something@something.something
// with no spaces and one at sign.
bool LooksLikeEmail(const std::string& email) {
    if (email.empty() || email.size() > 254) return false;
    const auto at = email.find('@');
    // Turns away an address with no at sign, one with nothing before it, or one with a second.
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) return false;
    for (unsigned char c : email)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') return false;
    const std::string domain = email.substr(at + 1);
    const auto dot = domain.rfind('.');
    return dot != std::string::npos && dot > 0 && dot + 1 < domain.size();
}

std::optional<std::string> PasswordProblem(const std::string& password) {
    // Length is counted in code points, not bytes: six Greek letters take twelve bytes in UTF-8
    // but count as six.
    const std::size_t length = FormBody::CodePoints(password);
    if (length < 6) return "The password must be at least 6 characters long.";
    if (length > 128) return "The password may be at most 128 characters long.";
    if (std::none_of(password.begin(), password.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "The password must contain a digit.";
    return std::nullopt;
}

} // namespace

// Gathers several texts under one field. The list is searched from the front, so fields keep the
// order in which they were first added.
void AccountError::Add(const std::string& field, std::string text) {
    for (auto& [name, texts] : modelState)
        if (name == field) {
            texts.push_back(std::move(text));
            return;
        }
    modelState.push_back({field, {std::move(text)}});
}

nlohmann::ordered_json AccountError::ToJson() const {
    nlohmann::ordered_json body;
    body["message"] = message;
    // The object is created up front so that an error without field texts gives {} and not null.
    body["modelState"] = nlohmann::ordered_json::object();
    for (const auto& [field, texts] : modelState)
        body["modelState"][field] = texts;
    return body;
}

// The slots limit how many password hashes run at once, since each one takes the configured amount
// of memory. Half the hardware threads are used, within 2 to 64: 16 threads give 8 slots, and an
// unknown count, reported as 0, gives 2.
AccountService::AccountService(Database& db, DevOutbox& outbox, const BackendOptions& options)
    : m_Db(db), m_Outbox(outbox), m_Options(options),
      m_HashSlots(static_cast<std::ptrdiff_t>(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 64u))) {
    // This has to come before any other libsodium call. A positive result means it was already
    // initialised, so only a negative one is an error.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    switch (options.hashing) {
    case PasswordHashing::Interactive:
        m_OpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
        m_MemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
        break;
    case PasswordHashing::Moderate:
        m_OpsLimit = crypto_pwhash_OPSLIMIT_MODERATE;
        m_MemLimit = crypto_pwhash_MEMLIMIT_MODERATE;
        break;
    case PasswordHashing::Minimal:
        m_OpsLimit = crypto_pwhash_OPSLIMIT_MIN;
        m_MemLimit = crypto_pwhash_MEMLIMIT_MIN;
        break;
    }
    // Stands in for the stored hash when a user name is unknown, so that the check takes about as
    // long as for a real account. It must be made after the limits are set, because its cost comes
    // from them.
    m_DummyHash = HashPassword(TokenCodec::NewBearerToken());
}

// Unix time in seconds. A clock given in the options takes precedence, which lets expiry be driven
// without waiting.
std::int64_t AccountService::Now() const {
    if (m_Options.clock) return m_Options.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The result is a text that holds the salt and the cost limits along with the hash, so no separate
// columns are needed. The call blocks while all slots are taken.
std::string AccountService::HashPassword(const std::string& password) {
    char out[crypto_pwhash_STRBYTES];
    m_HashSlots.acquire();
    const int rc = crypto_pwhash_str(out, password.data(), password.size(), m_OpsLimit, m_MemLimit);
    // The slot is given back before the result is looked at, so that the exception below cannot
    // leave it occupied.
    m_HashSlots.release();
    if (rc != 0) throw std::runtime_error("password hashing ran out of memory");
    return out;
}

// The cost limits are read from the hash itself, not from the current options, so hashes made
// under an earlier setting still verify.
bool AccountService::VerifyPassword(const std::string& hash, const std::string& password) {
    m_HashSlots.acquire();
    const bool ok = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
    m_HashSlots.release();
    return ok;
}

// Can run at each start: if the demo account is there, confirmed and has the expected password,
// nothing is written.
void AccountService::EnsureDemoAccount() {
    auto existing = FindByUsername(BackendOptions::kDemoUsername);
    if (existing && existing->confirmed &&
        VerifyPassword(existing->passwordHash, BackendOptions::kDemoPassword))
        return;
    const std::string hash = HashPassword(BackendOptions::kDemoPassword);
    m_Db.Write([&](Database::Connection& c) {
        // An existing row is repaired in place, which keeps its id and whatever refers to it.
        if (existing) {
            c.Prepare("UPDATE accounts SET password_hash = ?, confirmed = 1 WHERE id = ?")
                .Bind(1, hash)
                .Bind(2, existing->id)
                .Run();
            return;
        }
        c.Prepare("INSERT INTO accounts (username, username_key, email, email_key, name, password_hash, "
                  "confirmed, "
                  "created_at) VALUES (?, ?, ?, ?, ?, ?, 1, ?)")
            .Bind(1, BackendOptions::kDemoUsername)
            .Bind(2, AsciiLower(BackendOptions::kDemoUsername))
            .Bind(3, BackendOptions::kDemoEmail)
            .Bind(4, AsciiLower(BackendOptions::kDemoEmail))
            .Bind(5, "Demo User")
            .Bind(6, hash)
            .Bind(7, Now())
            .Run();
    });
}

// A token counts as expired from the very second in expires_at, which matches the "expires_at >
// now" used when tokens are checked.
void AccountService::PurgeExpired() {
    m_Db.Write([&](Database::Connection& c) {
        c.Prepare("DELETE FROM tokens WHERE expires_at <= ?").Bind(1, Now()).Run();
        // Tokens have to go first: a session is dropped once no token refers to it, so in the
        // other order it would survive until the next purge. Mailed codes have no session and keep
        // none alive.
        c.Prepare("DELETE FROM sessions WHERE NOT EXISTS (SELECT 1 FROM tokens WHERE tokens.session_id = "
                  "sessions.id)")
            .Run();
    });
}

// The search ignores ASCII case, but the name returned is the one stored at registration. Bind
// counts parameters from 1, while the columns are read from 0.
std::optional<AccountService::StoredAccount> AccountService::FindByUsername(const std::string& username) {
    return m_Db.Read([&](Database::Connection& c) -> std::optional<StoredAccount> {
        auto st = c.Prepare(
            "SELECT id, username, email, password_hash, confirmed FROM accounts WHERE username_key = ?");
        st.Bind(1, AsciiLower(username));
        if (!st.Step()) return std::nullopt;
        return StoredAccount{st.Int(0), st.Text(1), st.Text(2), st.Text(3), st.Int(4) != 0};
    });
}

// Works on the caller's connection, so the token rows belong to the same write as the session they
// refer to. The lifetime returned is that of the access token, not of the refresh token.
AccountService::Tokens AccountService::IssueTokens(Database::Connection& c, std::int64_t accountId,
                                                   std::int64_t sessionId) {
    Tokens tokens{TokenCodec::NewBearerToken(), TokenCodec::NewBearerToken(), m_Options.tokenTtlSeconds};
    const std::int64_t now = Now();
    auto insert = [&](const std::string& token, const char* kind, std::int64_t lifetime) {
        // The table receives the hash alone. A presented token is found by hashing it again, so
        // the clear text cannot be read back later.
        const auto hash = TokenCodec::Hash(token);
        c.Prepare(
             "INSERT INTO tokens (hash, kind, account_id, session_id, expires_at) VALUES (?, ?, ?, ?, ?)")
            .BindBlob(1, hash.data(), hash.size())
            .Bind(2, kind)
            .Bind(3, accountId)
            .Bind(4, sessionId)
            .Bind(5, now + lifetime)
            .Run();
    };
    insert(tokens.accessToken, "access", m_Options.tokenTtlSeconds);
    insert(tokens.refreshToken, "refresh", m_Options.refreshTtlSeconds);
    return tokens;
}

// Takes the caller's connection so that removing the old code and storing the new one happen in
// one write. The session is NULL because a code is used before anyone has signed in.
std::string AccountService::IssueUserCode(Database::Connection& c, const char* kind, std::int64_t accountId,
                                          std::int64_t lifetime) {
    // One live code of a kind per account: a new request voids the old mail.
    c.Prepare("DELETE FROM tokens WHERE account_id = ? AND kind = ?").Bind(1, accountId).Bind(2, kind).Run();
    const std::string code = TokenCodec::NewUserCode();
    const auto hash = TokenCodec::Hash(code);
    c.Prepare("INSERT INTO tokens (hash, kind, account_id, session_id, expires_at) VALUES (?, ?, ?, NULL, ?)")
        .BindBlob(1, hash.data(), hash.size())
        .Bind(2, kind)
        .Bind(3, accountId)
        .Bind(4, Now() + lifetime)
        .Run();
    return code;
}

// Signs in with name and password and opens a new session, leaving sessions on other devices
// alone.
std::variant<AccountService::Tokens, AccountService::GrantRefused>
AccountService::PasswordGrant(const std::string& username, const std::string& password) {
    const auto account = FindByUsername(username);
    // The verification runs for an unknown name too, against the dummy hash. Returning early would
    // let the response time show which names exist.
    const bool passwordOk = VerifyPassword(account ? account->passwordHash : m_DummyHash, password);
    if (!account || !passwordOk) return GrantRefused{"The user name or password is incorrect."};
    // This is told only after the password has matched, so a stranger cannot learn the state of an
    // account. The extra false sets this refusal apart from a wrong password.
    if (!account->confirmed) return GrantRefused{"The account has not been confirmed yet.", false};

    // If the configured cost has changed since the hash was made, it is renewed now, because the
    // clear password is needed for that and is at hand here. The hashing stays outside the write,
    // which would otherwise wait for it.
    const bool rehash =
        crypto_pwhash_str_needs_rehash(account->passwordHash.c_str(), m_OpsLimit, m_MemLimit) != 0;
    const std::string newHash = rehash ? HashPassword(password) : std::string();
    return m_Db.Write([&](Database::Connection& c) {
        if (rehash)
            c.Prepare("UPDATE accounts SET password_hash = ? WHERE id = ?")
                .Bind(1, newHash)
                .Bind(2, account->id)
                .Run();
        // Uses the occasion to clear this account's expired tokens, so they do not have to wait
        // for a purge.
        c.Prepare("DELETE FROM tokens WHERE account_id = ? AND expires_at <= ?")
            .Bind(1, account->id)
            .Bind(2, Now())
            .Run();
        c.Prepare("INSERT INTO sessions (account_id, created_at) VALUES (?, ?)")
            .Bind(1, account->id)
            .Bind(2, Now())
            .Run();
        // The last inserted id is the new session's, and it is read before IssueTokens adds rows
        // of its own. Another insert placed in between would change it.
        return std::variant<Tokens, GrantRefused>(IssueTokens(c, account->id, c.LastInsertId()));
    });
}

// The same check as a sign-in, but without opening a session or issuing tokens. Unknown name,
// wrong password and unconfirmed account all give the same empty result.
std::optional<std::int64_t> AccountService::VerifyCredentials(const std::string& username,
                                                              const std::string& password) {
    const auto account = FindByUsername(username);
    const bool passwordOk = VerifyPassword(account ? account->passwordHash : m_DummyHash, password);
    if (!account || !passwordOk || !account->confirmed) return std::nullopt;
    return account->id;
}

// Exchanges a refresh token for a new pair within the same session. Looking up, deleting and
// issuing share one write.
std::variant<AccountService::Tokens, AccountService::GrantRefused>
AccountService::RefreshGrant(const std::string& refreshToken) {
    const auto hash = TokenCodec::Hash(refreshToken);
    return m_Db.Write([&](Database::Connection& c) -> std::variant<Tokens, GrantRefused> {
        // The kind is part of the condition, so an access token cannot be used to obtain new ones.
        auto st = c.Prepare(
            "SELECT account_id, session_id, expires_at FROM tokens WHERE hash = ? AND kind = 'refresh'");
        st.BindBlob(1, hash.data(), hash.size());
        if (!st.Step()) return GrantRefused{"The refresh token is not valid."};
        const std::int64_t accountId = st.Int(0);
        const std::int64_t sessionId = st.Int(1);
        const bool expired = st.Int(2) <= Now();
        // A refresh token works once: it is deleted even if it has expired, and a second attempt
        // finds no row. The columns were copied out beforehand.
        c.Prepare("DELETE FROM tokens WHERE hash = ?").BindBlob(1, hash.data(), hash.size()).Run();
        if (expired) return GrantRefused{"The refresh token has expired."};
        // Access tokens handed out earlier stay valid until they expire: calls
        // the app queued before the refresh still carry them.
        return IssueTokens(c, accountId, sessionId);
    });
}

// Resolves an access token to its account and session. The expiry is part of the query, so an
// expired row that has not been purged yet is not accepted.
std::optional<AccountService::Caller> AccountService::Authenticate(const std::string& accessToken) {
    if (accessToken.empty()) return std::nullopt;
    const auto hash = TokenCodec::Hash(accessToken);
    return m_Db.Read([&](Database::Connection& c) -> std::optional<Caller> {
        auto st = c.Prepare("SELECT account_id, session_id FROM tokens WHERE hash = ? AND kind = 'access' "
                            "AND expires_at > ?");
        st.BindBlob(1, hash.data(), hash.size()).Bind(2, Now());
        if (!st.Step()) return std::nullopt;
        return Caller{st.Int(0), st.Int(1)};
    });
}

// Returns nothing on success. Format problems are collected across all fields, so the user sees
// them together instead of one at a time.
std::optional<AccountError> AccountService::Register(const std::string& username, const std::string& password,
                                                     const std::string& email, const std::string& name) {
    AccountError error{"The registration could not be completed.", {}};
    if (auto problem = UsernameProblem(username)) error.Add("username", *problem);
    if (auto problem = PasswordProblem(password)) error.Add("password", *problem);
    if (!LooksLikeEmail(email)) error.Add("email", "The e-mail address is not valid.");
    if (FormBody::CodePoints(name) > 100) error.Add("name", "The name may be at most 100 characters long.");
    if (!error.modelState.empty()) return error;

    // Hashing is slow on purpose, so it waits until the input is known to be well formed and is
    // finished before the write starts.
    const std::string hash = HashPassword(password);
    std::string code;
    auto outcome = m_Db.Write([&](Database::Connection& c) -> std::optional<AccountError> {
        // Both keys are tested in the same write as the insert, so the answer still holds when the
        // row is added. Both results are reported if name and address are taken.
        auto taken = c.Prepare("SELECT EXISTS (SELECT 1 FROM accounts WHERE username_key = ?), "
                               "EXISTS (SELECT 1 FROM accounts WHERE email_key = ?)");
        taken.Bind(1, AsciiLower(username)).Bind(2, AsciiLower(email));
        taken.Step();
        if (taken.Int(0)) error.Add("username", "The user name is already taken.");
        if (taken.Int(1)) error.Add("email", "An account with this e-mail address already exists.");
        if (!error.modelState.empty()) return error;
        c.Prepare("INSERT INTO accounts (username, username_key, email, email_key, name, password_hash, "
                  "confirmed, "
                  "created_at) VALUES (?, ?, ?, ?, ?, ?, 0, ?)")
            .Bind(1, username)
            .Bind(2, AsciiLower(username))
            .Bind(3, email)
            .Bind(4, AsciiLower(email))
            .Bind(5, name)
            .Bind(6, hash)
            .Bind(7, Now())
            .Run();
        // The last inserted id is the new account's here. It is evaluated before IssueUserCode
        // runs its own statements.
        code = IssueUserCode(c, "confirm", c.LastInsertId(), kConfirmLifetime);
        return std::nullopt;
    });
    // An empty outcome means success. The mail is sent after the write has returned, so nobody
    // receives a code for an account that was not stored.
    if (!outcome)
        m_Outbox.Send({email, username, "confirm", code,
                       "Welcome to Zentrel, " + username + ". Your confirmation code is " + code + "."});
    return outcome;
}

std::optional<AccountError> AccountService::Confirm(const std::string& username, const std::string& password,
                                                    const std::string& token) {
    AccountError error{"The account could not be confirmed.", {}};
    const auto account = FindByUsername(username);
    // VerifyPassword stands first on purpose: with the account test in front, an unknown name
    // would skip the hashing and answer faster.
    if (!VerifyPassword(account ? account->passwordHash : m_DummyHash, password) || !account) {
        error.Add("password", "The user name or password is incorrect.");
        return error;
    }
    // Confirming again counts as success, whatever code is given, so a repeated request does no
    // harm.
    if (account->confirmed) return std::nullopt;
    const auto hash = TokenCodec::Hash(token);
    return m_Db.Write([&](Database::Connection& c) -> std::optional<AccountError> {
        // The account id is part of the condition, so a code mailed to one user cannot confirm
        // another.
        auto st = c.Prepare("SELECT 1 FROM tokens WHERE hash = ? AND kind = 'confirm' AND account_id = ? "
                            "AND expires_at > ?");
        st.BindBlob(1, hash.data(), hash.size()).Bind(2, account->id).Bind(3, Now());
        if (!st.Step()) {
            error.Add("token", "The confirmation code is not valid or has expired.");
            return error;
        }
        c.Prepare("UPDATE accounts SET confirmed = 1 WHERE id = ?").Bind(1, account->id).Run();
        c.Prepare("DELETE FROM tokens WHERE account_id = ? AND kind = 'confirm'").Bind(1, account->id).Run();
        return std::nullopt;
    });
}

// The rows run from the highest threshold down and the first one reached wins: 1500 points give
// "Connoisseur", 1499 give "Collector". A new level has to be inserted at its place in this order.
std::string AccountService::LevelName(std::int64_t points, const std::string& culture) {
    struct Level {
        std::int64_t from;
        const char* en;
        const char* el;
    };
    static constexpr Level kLevels[] = {
        {5000, "Legend", "Θρύλος"},       {1500, "Connoisseur", "Γνώστης"}, {500, "Collector", "Συλλέκτης"},
        {100, "Explorer", "Εξερευνητής"}, {0, "Newcomer", "Νεοφερμένος"},
    };
    for (const auto& level : kLevels)
        if (points >= level.from) return culture == "el-GR" ? level.el : level.en;
    // Reached only with negative points, which fall below the last threshold of 0 and get the
    // lowest level.
    return culture == "el-GR" ? kLevels[4].el : kLevels[4].en;
}

// Returns nothing if the account no longer exists. The level is worked out from the points at each
// call and is not read from the database.
std::optional<nlohmann::ordered_json> AccountService::Info(std::int64_t accountId,
                                                           const std::string& culture) {
    return m_Db.Read([&](Database::Connection& c) -> std::optional<nlohmann::ordered_json> {
        auto st = c.Prepare("SELECT id, username, achievement_points FROM accounts WHERE id = ?");
        st.Bind(1, accountId);
        if (!st.Step()) return std::nullopt;
        nlohmann::ordered_json info;
        info["id"] = st.Int(0);
        info["username"] = st.Text(1);
        info["achievementPoints"] = st.Int(2);
        info["level"] = LevelName(st.Int(2), culture);
        return info;
    });
}

// An id without a row deletes nothing and is not reported.
void AccountService::Delete(std::int64_t accountId) {
    // Sessions, tokens, stories, results, logs and codes go with it.
    m_Db.Write([&](Database::Connection& c) {
        c.Prepare("DELETE FROM accounts WHERE id = ?").Bind(1, accountId).Run();
    });
}

// Needs the current password even though the caller is already signed in, and keeps the caller's
// own session.
std::optional<AccountError> AccountService::ChangePassword(const Caller& caller, const std::string& password,
                                                           const std::string& newPassword) {
    AccountError error{"The password could not be changed.", {}};
    // The cheap check on the new password comes first, so a password that would be refused anyway
    // costs no hashing.
    if (auto problem = PasswordProblem(newPassword)) {
        error.Add("newpassword", *problem);
        return error;
    }
    const auto currentHash = m_Db.Read([&](Database::Connection& c) -> std::optional<std::string> {
        auto st = c.Prepare("SELECT password_hash FROM accounts WHERE id = ?");
        st.Bind(1, caller.accountId);
        return st.Step() ? std::optional<std::string>(st.Text(0)) : std::nullopt;
    });
    // A missing account gets the same answer as a wrong password.
    if (!currentHash || !VerifyPassword(*currentHash, password)) {
        error.Add("password", "The current password is not correct.");
        return error;
    }
    const std::string hash = HashPassword(newPassword);
    m_Db.Write([&](Database::Connection& c) {
        c.Prepare("UPDATE accounts SET password_hash = ? WHERE id = ?")
            .Bind(1, hash)
            .Bind(2, caller.accountId)
            .Run();
        // Other devices signed in with the old password are signed out; this one keeps going.
        c.Prepare("DELETE FROM sessions WHERE account_id = ? AND id <> ?")
            .Bind(1, caller.accountId)
            .Bind(2, caller.sessionId)
            .Run();
        // A reset code requested earlier would otherwise still be able to replace the password
        // that was just chosen.
        c.Prepare("DELETE FROM tokens WHERE account_id = ? AND kind = 'reset'")
            .Bind(1, caller.accountId)
            .Run();
    });
    return std::nullopt;
}

std::optional<AccountError> AccountService::RemindUsername(const std::string& email) {
    if (!LooksLikeEmail(email)) {
        AccountError error{"The reminder could not be sent.", {}};
        error.Add("email", "The e-mail address is not valid.");
        return error;
    }
    // The answer is the same whether or not an account has this address, so
    // the endpoint cannot be used to find out who is registered.
    auto account =
        m_Db.Read([&](Database::Connection& c) -> std::optional<std::pair<std::string, std::string>> {
            // The stored address is fetched along with the name, so the mail goes to the address
            // as registered and not as typed in the request.
            auto st = c.Prepare("SELECT username, email FROM accounts WHERE email_key = ?");
            st.Bind(1, AsciiLower(email));
            if (!st.Step()) return std::nullopt;
            return std::make_pair(st.Text(0), st.Text(1));
        });
    if (account)
        m_Outbox.Send({account->second, account->first, "remind", "",
                       "Your Zentrel user name is " + account->first + "."});
    return std::nullopt;
}

// An unconfirmed account can ask for a code too, since redeeming it also confirms the account.
std::optional<AccountError> AccountService::RequestPasswordReset(const std::string& username) {
    if (username.empty()) {
        AccountError error{"The password could not be reset.", {}};
        error.Add("username", "The user name is required.");
        return error;
    }
    const auto account = FindByUsername(username);
    if (!account) return std::nullopt; // same answer as for a real account, see RemindUsername
    // IssueUserCode voids an earlier reset code, so of several mails just the latest works.
    const std::string code = m_Db.Write(
        [&](Database::Connection& c) { return IssueUserCode(c, "reset", account->id, kResetLifetime); });
    m_Outbox.Send({account->email, account->username, "reset", code,
                   "Your Zentrel password reset code is " + code + ". It is valid for one hour."});
    return std::nullopt;
}

// Sets a new password with a mailed code. The code is looked at twice: a read turns away bad ones
// before the costly hash, and the write then consumes it.
std::optional<AccountError> AccountService::NewPassword(const std::string& username,
                                                        const std::string& newPassword,
                                                        const std::string& token) {
    AccountError error{"The password could not be reset.", {}};
    if (auto problem = PasswordProblem(newPassword)) {
        error.Add("newpassword", *problem);
        return error;
    }
    const auto account = FindByUsername(username);
    const auto tokenHash = TokenCodec::Hash(token);
    // The account is tested first, so its id is not touched when the name is unknown. Both cases
    // end in the same error text.
    const bool valid = account && m_Db.Read([&](Database::Connection& c) {
        auto st = c.Prepare(
            "SELECT 1 FROM tokens WHERE hash = ? AND kind = 'reset' AND account_id = ? AND expires_at > ?");
        st.BindBlob(1, tokenHash.data(), tokenHash.size()).Bind(2, account->id).Bind(3, Now());
        return st.Step();
    });
    if (!valid) {
        error.Add("token", "The reset code is not valid or has expired.");
        return error;
    }
    const std::string hash = HashPassword(newPassword);
    return m_Db.Write([&](Database::Connection& c) -> std::optional<AccountError> {
        // Spend the code inside the transaction, so two requests racing with
        // the same code cannot both succeed.
        c.Prepare("DELETE FROM tokens WHERE hash = ? AND kind = 'reset'")
            .BindBlob(1, tokenHash.data(), tokenHash.size())
            .Run();
        // No deleted row means that the code was used between the read above and this write, so
        // the password stays as it was.
        if (c.Changes() == 0) {
            error.Add("token", "The reset code is not valid or has expired.");
            return error;
        }
        // The code came by e-mail, which is what confirming would have proved.
        c.Prepare("UPDATE accounts SET password_hash = ?, confirmed = 1 WHERE id = ?")
            .Bind(1, hash)
            .Bind(2, account->id)
            .Run();
        // All sessions end here, unlike in ChangePassword, because the request comes from outside
        // any session and there is none to keep.
        c.Prepare("DELETE FROM sessions WHERE account_id = ?").Bind(1, account->id).Run();
        return std::nullopt;
    });
}

} // namespace Zentrel::Backend
