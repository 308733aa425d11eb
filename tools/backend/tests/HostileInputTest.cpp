/*
 * Sends the backend input it must refuse, such as SQL in form fields, bodies over the limit,
 * broken forms and unknown routes, and checks both the answer and what was stored. After the
 * refusals the tests count rows with Scalar, since a correct status alone would not show that
 * nothing was written. Those counts start from the one demo account and include what SignIn adds,
 * so a test that signs in expects its own token. Where a limit or a form is the subject, an
 * accepted request shows that the refusal had the intended cause.
 */
#include "TestBackend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Gives null when no response came, so the at() calls on it throw and fail the test.
json Body(const httplib::Result& res) {
    return res ? json::parse(res->body) : json();
}

// Starts with an ampersand because it is appended to a form that already has fields.
std::string ClientSuffix() {
    return "&client_id=zentrel-demo-app&client_secret=zentrel-demo-secret";
}

} // namespace

TEST(HostileInput, QuotesInUserNamesNeitherRegisterNorSignIn) {
    TestBackend backend;
    const std::string hostile = "x' OR '1'='1";
    auto reg = backend.PostForm("/api/v2/account/register",
                                TestBackend::WithClient({{"username", hostile},
                                                         {"password", "Secret123"},
                                                         {"email", "x@example.test"},
                                                         {"name", "'); DROP TABLE accounts;--"}}));
    EXPECT_EQ(reg->status, 400);
    EXPECT_TRUE(Body(reg).at("modelState").contains("username"));

    struct Login {
        std::string username, password;
    };
    // The rows try a quote that closes the text, a comment marker that would cut off the password
    // check, a condition that is always true and double quotes. "%" comes with the demo account's
    // real password, so it would sign in if names were matched with LIKE.
    const Login logins[] = {{hostile, hostile},
                            {"demo'--", "x"},
                            {"demo", "' OR '1'='1"},
                            {"%", "demo-pass-2026"},
                            {"DEMO\" OR \"\"=\"", "demo-pass-2026"}};
    for (const auto& login : logins) {
        SCOPED_TRACE(login.username);
        auto res =
            backend.PostForm("/oauth/v2/token", TestBackend::WithClient({{"grant_type", "password"},
                                                                         {"username", login.username},
                                                                         {"password", login.password}}));
        EXPECT_EQ(res->status, 400);
        // An unknown name and a wrong password get the same error, so the answer does not tell
        // which of the two was at fault.
        EXPECT_EQ(Body(res).at("error"), "invalid_grant");
    }
    // A quoted address is a legal e-mail shape; it matches nobody and mails nobody.
    EXPECT_EQ(
        backend
            .Get("/api/v2/account/remindusername?email=" + TestBackend::EncodeValue("'OR'1'='1'--@x.test"))
            ->status,
        200);
    // A name that matches no account is still answered with 200, so the status does not reveal
    // which accounts exist.
    EXPECT_EQ(backend.Get("//api/v2/account/resetpassword?username=" + TestBackend::EncodeValue("' OR ''='"))
                  ->status,
              200);

    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM accounts"), 1);
    // This test never signs in successfully, so even one token would have come from the logins
    // above.
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM tokens"), 0);
    EXPECT_TRUE(backend.Server().Outbox().empty());
}

TEST(HostileInput, OversizeBodiesAreRefusedWith413) {
    // The limit is 65536 bytes and the filler below is 102400, so each body that carries it is
    // over whatever the other fields add.
    TestBackend backend([](auto& o) { o.maxBodyBytes = 64 * 1024; });
    const std::string token = backend.SignIn().access;
    const std::string big(100 * 1024, 'a');

    auto reg =
        backend.PostRaw("/api/v2/account/register",
                        "username=big&password=Secret123&email=b%40example.test&name=" + big + ClientSuffix(),
                        "application/x-www-form-urlencoded");
    EXPECT_EQ(reg->status, 413);
    // The client fields are left out, yet the expected answer is 413: the size decides before the
    // content of the form does.
    auto token413 = backend.PostRaw("/oauth/v2/token", "grant_type=password&username=" + big,
                                    "application/x-www-form-urlencoded");
    EXPECT_EQ(token413->status, 413);
    // The part has a file name but no field name, the shape the app's upload uses. The filler is
    // joined as a separate string because 'a' is a hex digit and would be read as part of the
    // escape if it followed directly in the literal.
    const std::string story =
        "--B\r\nContent-Disposition: form-data; filename=\"a.jpg\"\r\n\r\n\xFF\xD8\xFF" + big +
        "\r\n--B--\r\n";
    auto upload = backend.PostRaw("//api/v2/gamification/product/story/create?productId=1&caption=big", story,
                                  "multipart/form-data; boundary=B", token);
    EXPECT_EQ(upload->status, 413);

    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM accounts"), 1);
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM stories"), 0);
    // Just under the limit still works.
    const std::string fits = "--B\r\nContent-Disposition: form-data; filename=\"a.jpg\"\r\n\r\n\xFF\xD8\xFF" +
                             std::string(60 * 1024, 'a') + "\r\n--B--\r\n";
    // 61440 bytes of filler, 3 of JPEG start and the short form around them stay below 65536.
    EXPECT_EQ(backend
                  .PostRaw("//api/v2/gamification/product/story/create?productId=1&caption=ok", fits,
                           "multipart/form-data; boundary=B", token)
                  ->status,
              200);

    // The story limit stated to the app is what holds: a picture over it is refused though the
    // body would fit, and nothing is stored.
    TestBackend small([](auto& o) { o.maxStoryPictureBytes = 10 * 1024; });
    // A token belongs to the backend that issued it, so the second one needs a sign-in of its own.
    const std::string smallToken = small.SignIn().access;
    auto limits = small.Get("/api/v2/gamification/product/story/limits", smallToken);
    ASSERT_TRUE(limits);
    EXPECT_EQ(limits->status, 200);
    EXPECT_EQ(nlohmann::json::parse(limits->body)["maxPictureBytes"], 10 * 1024);
    EXPECT_EQ(small.Get("/api/v2/gamification/product/story/limits")->status, 401);
    // The picture is 10240 bytes of filler plus 3, just 3 over the stated limit, while the body
    // limit here is the default one.
    const std::string over = "--B\r\nContent-Disposition: form-data; filename=\"a.jpg\"\r\n\r\n\xFF\xD8\xFF" +
                             std::string(10 * 1024, 'a') + "\r\n--B--\r\n";
    EXPECT_EQ(small
                  .PostRaw("//api/v2/gamification/product/story/create?productId=1&caption=ok", over,
                           "multipart/form-data; boundary=B", smallToken)
                  ->status,
              413);
    EXPECT_EQ(small.Scalar("SELECT COUNT(*) FROM stories"), 0);
}

TEST(HostileInput, MalformedFormsAreRefusedWith400) {
    TestBackend backend;
    const std::string token = backend.SignIn().access;
    // A complete registration that several cases spoil by adding to it. The end of the test sends
    // it unchanged, so it must stay valid by itself.
    const std::string registration =
        "username=eve&password=Secret123&email=eve%40example.test&name=Eve" + ClientSuffix();
    struct Case {
        const char* what;
        std::string body;
        std::string type;
    };
    // Each row breaks one rule for the registration form. %C3%28 decodes to a byte that announces
    // a continuation byte and one that is not, so it is no valid UTF-8. The last row is a correct
    // form under the wrong content type.
    const Case cases[] = {
        {"bad escape", "username=e%zzve&password=Secret123&email=eve%40example.test" + ClientSuffix(),
         "application/x-www-form-urlencoded"},
        {"cut escape", registration + "&name=x%4", "application/x-www-form-urlencoded"},
        {"not UTF-8", "username=eve&password=Secret123&email=eve%40example.test&name=%C3%28" + ClientSuffix(),
         "application/x-www-form-urlencoded"},
        {"NUL byte", "username=eve%00admin&password=Secret123&email=eve%40example.test" + ClientSuffix(),
         "application/x-www-form-urlencoded"},
        {"repeated field", registration + "&username=mallory", "application/x-www-form-urlencoded"},
        {"field without a name", registration + "&=x", "application/x-www-form-urlencoded"},
        {"JSON instead of a form", R"({"username":"eve","password":"Secret123"})", "application/json"},
        {"form sent as plain text", registration, "text/plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto reg = backend.PostRaw("/api/v2/account/register", c.body, c.type);
        ASSERT_TRUE(reg);
        EXPECT_EQ(reg->status, 400);
        EXPECT_TRUE(Body(reg).contains("message")) << reg->body;

        // The broken text follows fields that would sign the demo account in, so a 400 shows that
        // the form is refused whole and its good part is not used.
        auto grant = backend.PostRaw(
            "/oauth/v2/token",
            "grant_type=password&username=demo&password=demo-pass-2026&" + c.body + ClientSuffix(), c.type);
        EXPECT_EQ(grant->status, 400);

        // Sent with a valid token, so the refusal is about the form and not about the sign-in.
        auto game = backend.PostRaw("/api/v2/gamification/product/gameachievement/create",
                                    "ProductId=1&PlayTime=1&AchievementPoints=10&" + c.body, c.type, token);
        EXPECT_EQ(game->status, 400);
        EXPECT_EQ(Body(game).at("Code"), 400);
    }
    // Counted before the good registration below, which adds a second account. The single access
    // token is the one from SignIn at the top.
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM accounts"), 1);
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM achievements"), 0);
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM tokens WHERE kind = 'access'"), 1);

    // The same registration, well formed, goes through: the refusals above were about the form.
    EXPECT_EQ(backend.PostRaw("/api/v2/account/register", registration, "application/x-www-form-urlencoded")
                  ->status,
              200);
}

TEST(HostileInput, UnknownRoutesAndMethodsAnswerJson404) {
    TestBackend backend;
    // The token route answers POST, and a GET on it gets the same 404 as a path that does not
    // exist. No token is sent, so unknown paths answer 404 and not 401.
    for (const char* path : {"/", "/api/v2/nothing", "/oauth/v2/token", "/dev/outbox/../../etc/passwd"}) {
        SCOPED_TRACE(path);
        auto res = backend.Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
        EXPECT_EQ(Body(res).at("Code"), 404);
    }
}
