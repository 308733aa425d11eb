/*
 * Drives the account endpoints over HTTP and checks status codes, JSON bodies, mails and database
 * rows. Each test builds a TestBackend of its own, so the counts of rows and mails start from a
 * known state. The confirm and reset flows read their code from the outbox, which links one
 * request to the next. ASSERT is used where later steps would make no sense after a failure, and
 * EXPECT where the test can go on.
 */
#include "TestBackend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// Ordered: the app shows model-state texts in the order of the body.
using json = nlohmann::ordered_json;

namespace {

json Body(const httplib::Result& res) {
    // A request that got no response gives a null value. A later at() on it throws and fails the
    // test, where dereferencing the empty result would be undefined.
    return res ? json::parse(res->body) : json();
}

// Sends the form with the client's id and secret and returns the answer unchecked, so that refused
// registrations can use it too.
httplib::Result Register(const TestBackend& backend, const std::string& username, const std::string& password,
                         const std::string& email, const std::string& name = "Alex") {
    return backend.PostForm(
        "/api/v2/account/register",
        TestBackend::WithClient(
            {{"username", username}, {"password", password}, {"email", email}, {"name", name}}));
}

// Gives the names in the order of the body, as json is the ordered kind here. Comparing with a
// vector therefore checks the order of the fields as well as the set. A body without modelState
// makes at() throw.
std::vector<std::string> FieldErrors(const json& body) {
    std::vector<std::string> fields;
    for (const auto& [field, texts] : body.at("modelState").items()) {
        EXPECT_FALSE(texts.empty());
        fields.push_back(field);
    }
    return fields;
}

} // namespace

TEST(AccountEndpoints, RegisterConfirmThenSignIn) {
    TestBackend backend;
    // The plus sign in the address is deliberate: in a form body a bare plus means a space, so the
    // address comes back intact from the outbox only if it was encoded and decoded properly.
    auto res = Register(backend, "maria", "Kalimera1", "maria+shop@example.test");
    ASSERT_EQ(res->status, 200) << res->body;

    // Not usable before it is confirmed.
    auto early = backend.PostForm("/oauth/v2/token", TestBackend::WithClient({{"grant_type", "password"},
                                                                              {"username", "maria"},
                                                                              {"password", "Kalimera1"}}));
    // The password is right, so it is the missing confirmation that is refused, with the OAuth2
    // error for bad credentials.
    EXPECT_EQ(early->status, 400);
    EXPECT_EQ(Body(early).at("error"), "invalid_grant");

    auto outbox = Body(backend.Outbox());
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].at("to"), "maria+shop@example.test");
    EXPECT_EQ(outbox[0].at("username"), "maria");
    EXPECT_EQ(outbox[0].at("kind"), "confirm");
    const std::string token = outbox[0].at("token");
    // The code must also stand in the text of the mail, since that is what the person reads.
    EXPECT_NE(outbox[0].at("text").get<std::string>().find(token), std::string::npos);

    // Neither a wrong code nor a wrong password may use up the real code: the same one has to work
    // in the confirm request below.
    auto wrongToken = backend.PostForm(
        "/api/v2/account/confirm",
        TestBackend::WithClient({{"username", "maria"}, {"password", "Kalimera1"}, {"token", "WRONG23456"}}));
    EXPECT_EQ(wrongToken->status, 400);
    EXPECT_EQ(FieldErrors(Body(wrongToken)), std::vector<std::string>{"token"});
    auto wrongPassword = backend.PostForm(
        "/api/v2/account/confirm",
        TestBackend::WithClient({{"username", "maria"}, {"password", "Kalimera2"}, {"token", token}}));
    EXPECT_EQ(wrongPassword->status, 400);

    auto confirm = backend.PostForm(
        "/api/v2/account/confirm",
        TestBackend::WithClient({{"username", "maria"}, {"password", "Kalimera1"}, {"token", token}}));
    ASSERT_EQ(confirm->status, 200) << confirm->body;
    const auto tokens = backend.SignIn("maria", "Kalimera1");
    // The path is sent with two leading slashes, so this also checks that the server routes such a
    // path.
    auto info = Body(backend.Get("//api/v2/account/info/en-GB", tokens.access));
    EXPECT_EQ(info.at("username"), "maria");
    EXPECT_EQ(info.at("achievementPoints"), 0);
    EXPECT_EQ(info.at("level"), "Newcomer");
    EXPECT_GT(info.at("id").get<int>(), 0);
}

TEST(AccountEndpoints, RegistrationValidationNamesEachBadField) {
    TestBackend backend;
    backend.NewAccount("taken", "Secret123", "taken@example.test");
    struct Case {
        const char* what;
        std::string username, password, email;
        std::vector<std::string> fields;
    };
    // Apart from the first row, each breaks a single rule and keeps the other fields valid, so a
    // missing or an extra field name shows up. "Ab1" has letters and a digit and fails on length;
    // "Abcdefgh" is long enough and fails on the digit. The last two rows depend on the account
    // created above.
    const Case cases[] = {
        {"all empty", "", "", "", {"username", "password", "email"}},
        {"short password", "nikos", "Ab1", "n@example.test", {"password"}},
        {"password without digit", "nikos", "Abcdefgh", "n@example.test", {"password"}},
        {"user name with spaces", "ni kos", "Secret123", "n@example.test", {"username"}},
        {"overlong user name", std::string(33, 'a'), "Secret123", "n@example.test", {"username"}},
        {"two at signs", "nikos", "Secret123", "n@@example.test", {"email"}},
        {"no dot in domain", "nikos", "Secret123", "n@example", {"email"}},
        {"space in address", "nikos", "Secret123", "n @example.test", {"email"}},
        {"taken user name, other case", "TAKEN", "Secret123", "n@example.test", {"username"}},
        {"taken e-mail, other case", "nikos", "Secret123", "Taken@Example.test", {"email"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto res = Register(backend, c.username, c.password, c.email);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        const json body = Body(res);
        EXPECT_FALSE(body.at("message").get<std::string>().empty());
        EXPECT_EQ(FieldErrors(body), c.fields);
    }
    // Shows that none of the ten refused registrations left a row behind.
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM accounts"), 2); // demo and taken

    // The client fields are written out because WithClient would send the right secret. A wrong
    // client gives 401, not the 400 of a bad field, and again no account.
    auto badClient = backend.PostForm("/api/v2/account/register", {{"username", "nikos"},
                                                                   {"password", "Secret123"},
                                                                   {"email", "n@example.test"},
                                                                   {"name", ""},
                                                                   {"client_id", "zentrel-demo-app"},
                                                                   {"client_secret", "guess"}});
    EXPECT_EQ(badClient->status, 401);
    EXPECT_TRUE(Body(badClient).contains("message"));
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM accounts"), 2);
}

TEST(AccountEndpoints, LevelFollowsPointsAndCulture) {
    TestBackend backend;
    const auto tokens = backend.SignIn();
    // Posts an achievement whose points are added to what the account already has.
    auto post = [&](int points) {
        return backend.PostForm(
            "/api/v2/gamification/product/gameachievement/create",
            {{"ProductId", "1"}, {"PlayTime", "30"}, {"AchievementPoints", std::to_string(points)}},
            tokens.access);
    };
    struct Step {
        int add;
        int total;
        const char* en;
        const char* el;
    };
    // The rows build on each other, so their order matters: 0, then 0 + 99 = 99, 99 + 1 = 100, 100
    // + 400 = 500 and 500 + 4500 = 5000. The step from 99 to 100 fixes the exact point where
    // Newcomer becomes Explorer. The first row adds nothing and shows that the demo account starts
    // at 0.
    const Step steps[] = {{0, 0, "Newcomer", "Νεοφερμένος"},
                          {99, 99, "Newcomer", "Νεοφερμένος"},
                          {1, 100, "Explorer", "Εξερευνητής"},
                          {400, 500, "Collector", "Συλλέκτης"},
                          {4500, 5000, "Legend", "Θρύλος"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.total);
        ASSERT_EQ(post(s.add)->status, 200);
        auto en = Body(backend.Get("//api/v2/account/info/en-GB", tokens.access));
        // Same account and same points as the line above: the culture in the path alone decides
        // the language of the level.
        auto el = Body(backend.Get("//api/v2/account/info/el-GR", tokens.access));
        EXPECT_EQ(en.at("achievementPoints"), s.total);
        EXPECT_EQ(en.at("level"), s.en);
        EXPECT_EQ(el.at("level"), s.el);
    }
}

TEST(AccountEndpoints, ChangePasswordNeedsBearerAndCurrentPassword) {
    TestBackend backend;
    // Two sessions of one account: the change is made from the first, and the second shows what
    // happens to the others.
    const auto here = backend.NewAccount("eleni", "Secret123");
    const auto elsewhere = backend.SignIn("eleni", "Secret123");
    auto change = [&](const std::string& current, const std::string& next, const std::string& bearer) {
        return backend.PostForm("/api/v2/account/changepassword",
                                TestBackend::WithClient({{"password", current}, {"newpassword", next}}),
                                bearer);
    };

    EXPECT_EQ(change("Secret123", "Another456", "")->status, 401);
    auto wrong = change("Secret124", "Another456", here.access);
    EXPECT_EQ(wrong->status, 400);
    // The error names the form field at fault: "password" is the current one, "newpassword" the
    // one to be set.
    EXPECT_EQ(FieldErrors(Body(wrong)), std::vector<std::string>{"password"});
    auto weak = change("Secret123", "short", here.access);
    EXPECT_EQ(weak->status, 400);
    EXPECT_EQ(FieldErrors(Body(weak)), std::vector<std::string>{"newpassword"});

    // Secret123 is still accepted as the current password, so the refused attempts above changed
    // nothing.
    ASSERT_EQ(change("Secret123", "Another456", here.access)->status, 200);
    backend.SignIn("eleni", "Another456");
    EXPECT_EQ(backend
                  .PostForm("/oauth/v2/token", TestBackend::WithClient({{"grant_type", "password"},
                                                                        {"username", "eleni"},
                                                                        {"password", "Secret123"}}))
                  ->status,
              400);
    // This device stays signed in; the other one is signed out.
    EXPECT_EQ(backend.Get("//api/v2/account/info/en-GB", here.access)->status, 200);
    EXPECT_EQ(backend.Get("//api/v2/account/info/en-GB", elsewhere.access)->status, 401);
}

TEST(AccountEndpoints, RemindUsernameMailsOnlyRealAccounts) {
    TestBackend backend;
    backend.NewAccount("kostas", "Secret123", "kostas+news@example.test");
    // Counted first, so that the checks below see just what the reminder adds, whatever mails the
    // setup has caused.
    const std::size_t before = Body(backend.Outbox()).size();

    // The plus sign arrives as itself because the app percent-encodes it.
    auto res = backend.Get("/api/v2/account/remindusername?email=" +
                           TestBackend::EncodeValue("KOSTAS+news@example.test"));
    ASSERT_EQ(res->status, 200) << res->body;
    auto outbox = Body(backend.Outbox());
    ASSERT_EQ(outbox.size(), before + 1);
    EXPECT_EQ(outbox.back().at("kind"), "remind");
    // The request had KOSTAS in capitals. The lookup ignores case, and the mail goes to the
    // address as it was registered.
    EXPECT_EQ(outbox.back().at("to"), "kostas+news@example.test");
    EXPECT_EQ(outbox.back().at("username"), "kostas");
    // A reminder tells the user name and carries no code that could change the account.
    EXPECT_FALSE(outbox.back().contains("token"));
    EXPECT_NE(outbox.back().at("text").get<std::string>().find("kostas"), std::string::npos);

    // An unknown address gets the same answer and no mail.
    EXPECT_EQ(backend.Get("/api/v2/account/remindusername?email=nobody%40example.test")->status, 200);
    EXPECT_EQ(Body(backend.Outbox()).size(), before + 1);

    // An empty address is a fault of the input, so an error here tells nothing about which
    // accounts exist.
    auto invalid = backend.Get("/api/v2/account/remindusername?email=");
    EXPECT_EQ(invalid->status, 400);
    EXPECT_EQ(FieldErrors(Body(invalid)), std::vector<std::string>{"email"});
}

TEST(AccountEndpoints, PasswordResetByMailedToken) {
    TestBackend backend;
    const auto session = backend.NewAccount("sofia", "Secret123");
    ASSERT_EQ(backend.Get("//api/v2/account/resetpassword?username=sofia")->status, 200);
    const std::string token = backend.OutboxToken("sofia", "reset");
    ASSERT_FALSE(token.empty());

    auto post = [&](const std::string& user, const std::string& password, const std::string& code) {
        return backend.PostForm(
            "/api/v2/account/resetpassword",
            TestBackend::WithClient({{"username", user}, {"newpassword", password}, {"token", code}}));
    };
    // This code has the length and the alphabet of a real one, so it can be refused only for not
    // being the code that was mailed.
    EXPECT_EQ(FieldErrors(Body(post("sofia", "NewPass789", "ABCDEFGHJK"))),
              std::vector<std::string>{"token"});
    // Sofia's valid code is tried on another account: a code works just for the user it was made
    // for.
    EXPECT_EQ(FieldErrors(Body(post("demo", "NewPass789", token))), std::vector<std::string>{"token"});
    EXPECT_EQ(FieldErrors(Body(post("sofia", "x", token))), std::vector<std::string>{"newpassword"});

    // The same code still works after three refused attempts, the last of them with the right code
    // and a weak password. A code is spent by a successful reset, not by a failed one.
    ASSERT_EQ(post("sofia", "NewPass789", token)->status, 200);
    backend.SignIn("sofia", "NewPass789");
    // The code is spent, and sessions opened with the old password are closed.
    EXPECT_EQ(post("sofia", "Other789x", token)->status, 400);
    EXPECT_EQ(backend.Get("//api/v2/account/info/en-GB", session.access)->status, 401);

    // A second request voids the first code; an expired code is refused.
    ASSERT_EQ(backend.Get("//api/v2/account/resetpassword?username=sofia")->status, 200);
    const std::string first = backend.OutboxToken("sofia", "reset");
    ASSERT_EQ(backend.Get("//api/v2/account/resetpassword?username=sofia")->status, 200);
    const std::string second = backend.OutboxToken("sofia", "reset");
    // The clock has not moved yet, so the first code is refused because it was replaced and not
    // because of its age.
    EXPECT_EQ(post("sofia", "Third789x", first)->status, 400);
    // Moves the backend's clock by one hour and one second, after which the second code must have
    // expired.
    backend.Advance(3601);
    EXPECT_EQ(post("sofia", "Third789x", second)->status, 400);

    // Unknown user names are answered like known ones, without mail.
    const std::size_t mails = Body(backend.Outbox()).size();
    // The same status as for sofia, so the answer does not show whether the user exists. The mail
    // count, taken just before, must stay as it is.
    EXPECT_EQ(backend.Get("//api/v2/account/resetpassword?username=ghost")->status, 200);
    EXPECT_EQ(Body(backend.Outbox()).size(), mails);
    EXPECT_EQ(backend.Get("//api/v2/account/resetpassword?username=")->status, 400);
}

TEST(AccountEndpoints, DeleteRemovesTheAccountAndEverythingItOwns) {
    TestBackend backend;
    const auto tokens = backend.NewAccount("petros", "Secret123");
    // Gives the account a discount code and a log entry first; without them the zero counts at the
    // end would prove nothing.
    ASSERT_EQ(backend.PostForm("/api/v2/discount/create", {{"ProductId", "1"}}, tokens.access)->status, 200);
    ASSERT_EQ(backend
                  .PostForm("/api/v2/analytics/log/create", {{"ProductId", "1"}, {"Action", "View.Product"}},
                            tokens.access)
                  ->status,
              200);

    // The app posts with an empty body and no content type.
    httplib::Client client = backend.Client();
    // Sent through a plain client because PostForm builds a form body, which this request must not
    // have.
    auto res = client.Post("/api/v2/account/delete", {{"Authorization", "Bearer " + tokens.access}}, "", "");
    ASSERT_EQ(res->status, 200) << res->body;

    EXPECT_EQ(backend.Get("//api/v2/account/info/en-GB", tokens.access)->status, 401);
    // The refresh token has to go as well, or it could still be traded for a new access token.
    EXPECT_EQ(backend
                  .PostForm("/oauth/v2/token", TestBackend::WithClient({{"grant_type", "refresh_token"},
                                                                        {"refresh_token", tokens.refresh}}))
                  ->status,
              400);
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM accounts WHERE username = 'petros'"), 0);
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM discount_codes"), 0);
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM action_logs"), 0);
    // These counts cover whole tables, which works because petros alone has made rows in them. The
    // demo sign-in below adds a token, so it has to come after this line.
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM tokens"), 0);
    backend.SignIn(); // the demo account is untouched
}

TEST(AccountEndpoints, OutboxExistsOnlyInDevMode) {
    // The callback changes the options this backend is built with; here it turns dev mode off.
    TestBackend production([](auto& o) { o.dev = false; });
    EXPECT_EQ(production.Get("/dev/outbox")->status, 404);
    ASSERT_EQ(Register(production, "anna", "Secret123", "anna@example.test")->status, 200);
    // Reads the server object directly, as the route is not there. An empty list shows that the
    // mail is not kept at all, rather than kept and hidden.
    EXPECT_TRUE(production.Server().Outbox().empty());

    // The same registration in dev mode is the counterpart: it leaves one mail, so the empty
    // outbox above comes from the mode and not from registration sending nothing.
    TestBackend dev;
    ASSERT_EQ(Register(dev, "anna", "Secret123", "anna@example.test")->status, 200);
    ASSERT_EQ(dev.Server().Outbox().size(), 1u);
    EXPECT_EQ(dev.Server().Outbox()[0].kind, "confirm");
}
