// The older web-service API under /ws/{key}/: login with user and organisation, sessions with a
// lifetime, the session actions, and a wrong key answered 404.
#include "LegacyService.h"
#include "TestBackend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// LoginPath uses this key unless told otherwise. It has to be the one the backend accepts with the
// options TestBackend sets, since the tests here configure no key themselves.
constexpr const char* kKey = "zentrel-legacy-demo";

// Without an answer this gives a null value, so a later `at` throws and fails the test instead of
// reading through an empty result. A body that is not JSON throws too.
json Body(const httplib::Result& res) {
    return res ? json::parse(res->body) : json();
}

// The login is encoded because it may hold '@', which becomes %40. An empty login still sends
// `username=`, so the parameter is present but blank.
std::string LoginPath(const std::string& login, const std::string& password, const std::string& key = kKey) {
    return "/ws/" + key + "/login?username=" + TestBackend::EncodeValue(login) +
           "&password=" + TestBackend::EncodeValue(password);
}

TEST(LegacyEndpoints, LoginWithUserAndOrganisationOpensASessionWithItsRole) {
    TestBackend backend;
    backend.NewAccount("eleni");
    // `role` is read only for the rows with status 200; the refused rows carry 0 as a filler.
    const struct {
        const char* login;
        const char* password;
        int status;
        int role;
    } cases[] = {
        {"demo@zentrel", "demo-pass-2026", 200, 1},  // an author of the organisation
        {"DEMO@Zentrel", "demo-pass-2026", 200, 1},  // names compare without case
        {"demo", "demo-pass-2026", 200, 3},          // no organisation: a student
        {"eleni", "Secret123", 200, 3},              // any confirmed account
        {"eleni@zentrel", "Secret123", 401, 0},      // not a member
        {"demo@zentrel", "wrong-pass-2026", 401, 0}, // wrong password
        {"nobody@zentrel", "demo-pass-2026", 401, 0},
        {"demo@", "demo-pass-2026", 401, 0},
        {"", "demo-pass-2026", 400, 0},
    };
    for (const auto& c : cases) {
        auto res = backend.Get(LoginPath(c.login, c.password));
        ASSERT_TRUE(res) << c.login;
        EXPECT_EQ(res->status, c.status) << c.login << " " << res->body;
        const json body = Body(res);
        EXPECT_TRUE(body.at("Message").is_string()) << c.login;
        // A refusal repeats its HTTP status in `Result`, while a success has 0 there and not 200.
        if (c.status != 200) {
            EXPECT_EQ(body.at("Result"), c.status) << c.login;
            continue;
        }
        EXPECT_EQ(body.at("Result"), 0);
        EXPECT_EQ(body.at("UserRole"), c.role) << c.login;
        const std::string session = body.at("SessionId");
        EXPECT_GE(session.size(), 40u);
        // The session id must not be found in the database files as it was handed out, so a copy
        // of the database does not give away open sessions.
        EXPECT_FALSE(backend.DatabaseHolds(session));
    }
    EXPECT_FALSE(backend.DatabaseHolds("demo-pass-2026"));
}

TEST(LegacyEndpoints, SessionActionsLastForTheSessionLifetimeAndEndWithLogout) {
    // A lifetime of 600 s gives the steps below round numbers to stand on.
    TestBackend backend([](Zentrel::Backend::BackendOptions& o) { o.legacySessionTtlSeconds = 600; });
    const std::string session =
        Body(backend.Get(LoginPath("demo@zentrel", "demo-pass-2026"))).at("SessionId");
    const std::string base = "/ws/" + std::string(kKey);

    auto who = backend.Get(base + "/whoami/" + session);
    ASSERT_EQ(who->status, 200) << who->body;
    EXPECT_EQ(Body(who).at("Username"), "demo");
    EXPECT_EQ(Body(who).at("Organisation"), "zentrel");
    // The test clock has not moved since the login, so the full lifetime is left and the
    // comparison can be exact.
    EXPECT_EQ(Body(who).at("ExpiresIn"), 600);

    // Greek letters and '&' have to survive the form encoding; an unescaped '&' would cut the text
    // short and begin a new field. The count below matches only the exact text.
    auto sent = backend.PostForm(base + "/feedback/" + session, {{"text", "Καλό μάθημα & more"}});
    ASSERT_EQ(sent->status, 200) << sent->body;
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM legacy_feedback WHERE text = 'Καλό μάθημα & more'"), 1);
    EXPECT_EQ(backend.PostForm(base + "/feedback/" + session, {{"text", ""}})->status, 400);

    // At 599 s the session still answers, and at 600 s it is over, so the end itself is already
    // outside. The request at 599 s also shows that using a session does not extend it.
    backend.Advance(599);
    EXPECT_EQ(backend.Get(base + "/whoami/" + session)->status, 200);
    backend.Advance(1);
    auto expired = backend.Get(base + "/whoami/" + session);
    EXPECT_EQ(expired->status, 401);
    EXPECT_EQ(Body(expired).at("Result"), 401);

    // A fresh session is needed, as the first has expired. After its logout both a lookup and a
    // second logout get 401, the same as an id that never existed.
    const std::string second = Body(backend.Get(LoginPath("demo", "demo-pass-2026"))).at("SessionId");
    EXPECT_EQ(backend.PostForm(base + "/logout/" + second, {})->status, 200);
    EXPECT_EQ(backend.Get(base + "/whoami/" + second)->status, 401);
    EXPECT_EQ(backend.PostForm(base + "/logout/" + second, {})->status, 401);
    EXPECT_EQ(backend.Get(base + "/whoami/not-a-session")->status, 401);
}

TEST(LegacyEndpoints, AWrongKeyOrAnUnknownPathIsNotFound) {
    TestBackend backend;
    const std::string session = Body(backend.Get(LoginPath("demo", "demo-pass-2026"))).at("SessionId");
    // The session in these paths is valid, so a 404 under the wrong key shows that the key is
    // checked before the session counts for anything.
    for (const std::string& path :
         {LoginPath("demo", "demo-pass-2026", "wrong-key"), "/ws/wrong-key/whoami/" + session,
          "/ws/" + std::string(kKey) + "/nothing/" + session, "/ws/" + std::string(kKey),
          std::string("/ws")}) {
        auto res = backend.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
        // Paths that lead nowhere under /ws still get the JSON form of this API, with the status
        // repeated in `Result`.
        EXPECT_EQ(Body(res).at("Result"), 404) << path;
    }
    EXPECT_EQ(backend.PostForm("/ws/wrong-key/logout/" + session, {})->status, 404);
    EXPECT_EQ(backend.Get("/ws/" + std::string(kKey) + "/whoami/" + session)->status, 200); // not ended by it
}

TEST(LegacyEndpoints, WrongPasswordsAreThrottledAndTheLogShowsNoKeyOrSession) {
    TestBackend backend;
    // Counts the refusals among eight wrong guesses without fixing where the lock begins; the
    // check after it shows that the right password is then refused too.
    int locked = 0;
    for (int i = 0; i < 8; ++i)
        locked += backend.Get(LoginPath("demo@zentrel", "guess-" + std::to_string(i)))->status == 429;
    EXPECT_GT(locked, 0);
    EXPECT_EQ(backend.Get(LoginPath("demo@zentrel", "demo-pass-2026"))->status, 429);

    using Zentrel::Backend::LegacyService;
    // The key and whatever follows the action are replaced, while the action name stays readable.
    // A doubled leading slash must not get round this, and paths outside /ws are left as they are.
    EXPECT_EQ(LegacyService::LoggedPath("/ws/secret-key/whoami/SESSION"), "/ws/…/whoami/…");
    EXPECT_EQ(LegacyService::LoggedPath("//ws/secret-key/login"), "/ws/…/login");
    EXPECT_EQ(LegacyService::LoggedPath("/ws/secret-key"), "/ws/…");
    EXPECT_EQ(LegacyService::LoggedPath("/api/v2/products/en-GB"), "/api/v2/products/en-GB");
}

} // namespace
