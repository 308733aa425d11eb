/*
 * Serves the /ws/ endpoints, where the API key and the session id are parts of the path. Login
 * checks the credentials, looks up the role in the named organisation and stores a session row
 * under the hash of a new token. The later calls hash the id from their path to find that row, or
 * to delete it on logout. Organisation and role are copied into the session, so a changed
 * membership shows from the next login on. Organisation names are lower-cased before they are
 * stored or looked up.
 */
#include "LegacyService.h"

#include "AccountService.h"
#include "AttemptThrottle.h"
#include "Database.h"
#include "FormBody.h"
#include "TokenCodec.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace Zentrel::Backend {

namespace {

using nlohmann::ordered_json;

constexpr const char* kDemoOrganisation = "zentrel";
// Counted in code points, so 1000 four-byte characters pass although they take 4000 bytes.
constexpr std::size_t kLongestFeedback = 1000;

// Changes ASCII letters only; bytes of multi-byte UTF-8 characters stay as they are.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void Answer(httplib::Response& res, int status, const std::string& message, ordered_json more = {}) {
    // Success is Result 0 and a failure repeats its HTTP status. Fields from `more` follow, and
    // one named "Result" or "Message" would replace the value set here.
    ordered_json body{{"Result", status == 200 ? 0 : status}, {"Message", message}};
    for (auto& [key, value] : more.items())
        body[key] = value;
    res.status = status;
    // Answers can carry a session id, which must not stay in a cache.
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

// A wrong key and an unknown path get this same answer, so the reply does not tell whether a key
// was right.
void NotFound(httplib::Response& res) {
    Answer(res, 404, "Not found.");
}

// Reads the raw target instead of the parameters the library has parsed, so the strict rules of
// FormBody apply here too. Without a "?" the form is empty, not malformed.
std::optional<FormBody> Query(const httplib::Request& req) {
    const auto mark = req.target.find('?');
    return FormBody::Parse(mark == std::string::npos ? std::string_view()
                                                     : std::string_view(req.target).substr(mark + 1));
}

} // namespace

LegacyService::LegacyService(Database& db, AccountService& accounts, AttemptThrottle& throttle,
                             const BackendOptions& options)
    : m_Db(db), m_Accounts(accounts), m_Throttle(throttle), m_Options(options) {}

// Does nothing while the demo account is absent. It can be repeated, since AddMember replaces an
// existing row.
void LegacyService::EnsureDemoMembership() {
    const auto id = m_Db.Read([](Database::Connection& c) -> std::optional<std::int64_t> {
        auto st = c.Prepare("SELECT id FROM accounts WHERE username_key = ?");
        st.Bind(1, Lower(BackendOptions::kDemoUsername));
        if (!st.Step()) return std::nullopt;
        return st.Int(0);
    });
    if (id) AddMember(kDemoOrganisation, *id, Role::Author);
}

void LegacyService::AddMember(const std::string& organisation, std::int64_t accountId, Role role) {
    m_Db.Write([&](Database::Connection& c) {
        // One row per organisation and account: adding a member again just overwrites the role.
        // The key is lower-cased because Login searches for it in that form.
        c.Prepare("INSERT INTO legacy_members (organisation_key, account_id, role) VALUES (?, ?, ?) "
                  "ON CONFLICT (organisation_key, account_id) DO UPDATE SET role = excluded.role")
            .Bind(1, Lower(organisation))
            .Bind(2, accountId)
            .Bind(3, static_cast<std::int64_t>(role))
            .Run();
    });
}

std::optional<LegacyService::Opened> LegacyService::Login(const std::string& login,
                                                          const std::string& password) {
    // The last "@" splits, so "ann@x@school" is the user "ann@x" in "school".
    const auto at = login.rfind('@');
    const std::string username = at == std::string::npos ? login : login.substr(0, at);
    const std::string organisation = at == std::string::npos ? std::string() : login.substr(at + 1);
    // "@school" and "ann@" are refused, while a plain "ann" signs in without an organisation.
    if (username.empty() || (at != std::string::npos && organisation.empty())) return std::nullopt;
    // Done before the write below, so a wrong password never opens a transaction there.
    const auto accountId = m_Accounts.VerifyCredentials(username, password);
    if (!accountId) return std::nullopt;

    return m_Db.Write([&](Database::Connection& c) -> std::optional<Opened> {
        // The role for a login without an organisation; a named one replaces it with the stored
        // role.
        Role role = Role::Student;
        if (!organisation.empty()) {
            auto st =
                c.Prepare("SELECT role FROM legacy_members WHERE organisation_key = ? AND account_id = ?");
            st.Bind(1, Lower(organisation)).Bind(2, *accountId);
            // Not being a member gives the same empty result as a wrong password, so the caller
            // cannot tell them apart.
            if (!st.Step()) return std::nullopt;
            role = static_cast<Role>(st.Int(0));
        }
        const std::int64_t now = m_Accounts.Now();
        // Clears this account's expired rows at each login. The "<=" is the exact opposite of the
        // ">" in Find, so no row that Find still accepts is removed.
        c.Prepare("DELETE FROM legacy_sessions WHERE account_id = ? AND expires_at <= ?")
            .Bind(1, *accountId)
            .Bind(2, now)
            .Run();
        Opened opened{TokenCodec::NewBearerToken(), role};
        // Only the hash is stored. The token itself leaves through the return value and cannot be
        // read back from the table.
        const auto hash = TokenCodec::Hash(opened.sessionId);
        c.Prepare("INSERT INTO legacy_sessions (hash, account_id, organisation, role, expires_at) "
                  "VALUES (?, ?, ?, ?, ?)")
            .BindBlob(1, hash.data(), hash.size())
            .Bind(2, *accountId)
            .Bind(3, Lower(organisation))
            .Bind(4, static_cast<std::int64_t>(role))
            .Bind(5, now + m_Options.legacySessionTtlSeconds)
            .Run();
        return opened;
    });
}

std::optional<LegacyService::Session> LegacyService::Find(const std::string& sessionId) {
    const auto hash = TokenCodec::Hash(sessionId);
    return m_Db.Read([&](Database::Connection& c) -> std::optional<Session> {
        // An expired session looks the same as an unknown one: a row with expires_at 100 is no
        // longer found when the time is 100. The user name comes from the accounts table, so it is
        // the current one.
        auto st = c.Prepare("SELECT s.account_id, a.username, s.organisation, s.role, s.expires_at "
                            "FROM legacy_sessions s JOIN accounts a ON a.id = s.account_id "
                            "WHERE s.hash = ? AND s.expires_at > ?");
        st.BindBlob(1, hash.data(), hash.size()).Bind(2, m_Accounts.Now());
        if (!st.Step()) return std::nullopt;
        return Session{st.Int(0), st.Text(1), st.Text(2), static_cast<Role>(st.Int(3)), st.Int(4)};
    });
}

bool LegacyService::End(const std::string& sessionId) {
    const auto hash = TokenCodec::Hash(sessionId);
    return m_Db.Write([&](Database::Connection& c) {
        c.Prepare("DELETE FROM legacy_sessions WHERE hash = ?").BindBlob(1, hash.data(), hash.size()).Run();
        // False when no row had this hash, as on a second logout with the same id.
        return c.Changes() > 0;
    });
}

bool LegacyService::KeyMatches(const std::string& key) const {
    // An empty configured key matches nothing, not even an empty one, which turns the keyed routes
    // off. The constant-time comparison keeps the response time from showing how much of a key was
    // right.
    return !m_Options.legacyApiKey.empty() && TokenCodec::ConstantTimeEquals(key, m_Options.legacyApiKey);
}

// Gives the form of a path that may be logged, without the key and the session id in it.
// "/ws/k/whoami/s" becomes "/ws/…/whoami/…", "/ws/k/login" becomes "/ws/…/login", and a path
// outside /ws/ is returned unchanged.
std::string LegacyService::LoggedPath(std::string_view path) {
    std::size_t start = 0;
    // The routes accept several leading slashes, so "//ws/k/login" has to be recognised here as
    // well.
    while (start < path.size() && path[start] == '/')
        ++start;
    if (path.substr(start, 3) != "ws/") return std::string(path);
    // "/ws/{key}/{action}/{session}": only the action says anything harmless.
    const auto keyEnd = path.find('/', start + 3);
    // With no slash after it, the rest may be the key itself and is left out.
    if (keyEnd == std::string_view::npos) return "/ws/…";
    const auto actionEnd = path.find('/', keyEnd + 1);
    const auto action = path.substr(keyEnd + 1, actionEnd == std::string_view::npos ? std::string_view::npos
                                                                                    : actionEnd - keyEnd - 1);
    return "/ws/…/" + std::string(action) + (actionEnd == std::string_view::npos ? "" : "/…");
}

void LegacyService::AddRoutes(httplib::Server& http) {
    http.Get(R"(/+ws/([^/]+)/login)", [this](const httplib::Request& req, httplib::Response& res) {
        if (!KeyMatches(req.matches[1])) return NotFound(res);
        auto query = Query(req);
        if (!query) return Answer(res, 400, "The request is not well-formed.");
        const std::string login = query->Get("username"), password = query->Get("password");
        if (login.empty() || password.empty())
            return Answer(res, 400, "The user name and password are required.");
        const auto at = login.rfind('@');
        // Attempts are counted under the bare lower-case name, so "Ann@school" and "ann" share one
        // count and a change of organisation or case does not start a new one.
        const std::string account = Lower(at == std::string::npos ? login : login.substr(0, at));
        const auto now = m_Accounts.Now();
        // Asked before Login, so a blocked attempt is answered without checking the password. Zero
        // means no wait.
        if (const auto wait = m_Throttle.RetryAfter(account, req.remote_addr, now))
            return Answer(res, 429,
                          "Too many failed attempts. Try again in " + std::to_string(wait) + " seconds.");
        const auto opened = Login(login, password);
        if (!opened) {
            // Reached for a wrong password, an unknown membership and a badly formed name alike,
            // so each of them counts as a failed attempt.
            m_Throttle.Failed(account, req.remote_addr, now);
            return Answer(res, 401, "The user name or password is incorrect.");
        }
        m_Throttle.Succeeded(account);
        Answer(res, 200, "Signed in.",
               ordered_json{{"SessionId", opened->sessionId}, {"UserRole", static_cast<int>(opened->role)}});
    });

    // A session action: the key, then the session, then the action's own work.
    auto session = [this](auto action) {
        // `action` is captured by copy because the returned handler outlives this call. It runs
        // only with a right key and a live session, and the key is tested first so that a wrong
        // one never reaches the database.
        return [this, action](const httplib::Request& req, httplib::Response& res) {
            if (!KeyMatches(req.matches[1])) return NotFound(res);
            auto found = Find(req.matches[2]);
            if (!found) return Answer(res, 401, "The session is not valid or has expired.");
            action(req, res, *found);
        };
    };
    http.Get(R"(/+ws/([^/]+)/whoami/([^/]+))",
             session([this](const httplib::Request&, httplib::Response& res, const Session& s) {
                 // ExpiresIn is the number of seconds left: a session ending at 1000 reports 600
                 // when the time is 400.
                 Answer(res, 200, "ok",
                        ordered_json{{"Username", s.username},
                                     {"Organisation", s.organisation},
                                     {"UserRole", static_cast<int>(s.role)},
                                     {"ExpiresIn", s.expiresAt - m_Accounts.Now()}});
             }));
    http.Post(R"(/+ws/([^/]+)/feedback/([^/]+))",
              session([this](const httplib::Request& req, httplib::Response& res, const Session& s) {
                  auto form = FormBody::Parse(req.body);
                  if (!form) return Answer(res, 400, "The request is not well-formed.");
                  const std::string text = form->Get("text");
                  if (text.empty() || FormBody::CodePoints(text) > kLongestFeedback)
                      return Answer(res, 400, "The feedback must have 1 to 1000 characters.");
                  m_Db.Write([&](Database::Connection& c) {
                      c.Prepare("INSERT INTO legacy_feedback (account_id, organisation, text, created_at) "
                                "VALUES (?, ?, ?, ?)")
                          .Bind(1, s.accountId)
                          .Bind(2, s.organisation)
                          .Bind(3, text)
                          .Bind(4, m_Accounts.Now())
                          .Run();
                  });
                  Answer(res, 200, "Thank you.");
              }));
    // Not wrapped in `session`, since End reports by itself whether the row existed, and a lookup
    // beforehand would be a second query.
    http.Post(R"(/+ws/([^/]+)/logout/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        if (!KeyMatches(req.matches[1])) return NotFound(res);
        if (!End(req.matches[2])) return Answer(res, 401, "The session is not valid or has expired.");
        Answer(res, 200, "Signed out.");
    });
    // Anything else under /ws/, with a right key or not.
    auto notFound = [](const httplib::Request&, httplib::Response& res) { NotFound(res); };
    // Must be registered after the routes above: the library takes the first pattern that matches,
    // and this one matches their paths too.
    http.Get(R"(/+ws(/.*)?)", notFound);
    http.Post(R"(/+ws(/.*)?)", notFound);
}

} // namespace Zentrel::Backend
