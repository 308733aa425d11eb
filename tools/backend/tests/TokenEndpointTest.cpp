/*
 * Exercises the OAuth token endpoint and the bearer check on the API paths over HTTP, with a
 * separate TestBackend built in each test. A test posts form fields to the token path, parses the
 * reply through Body, then presents the returned tokens to protected paths. Row counts and
 * searches in the backend's database show what a request stored or left alone. Token lifetimes are
 * crossed by calling Advance on the backend, so the order of sign-in, Advance and request decides
 * which token is still valid.
 */
#include "TestBackend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// A request that got no response becomes a null json instead of a dereference of an empty result.
// A reply that is not JSON makes parse throw, which gtest reports as a failure of the test.
json Body(const httplib::Result& res) {
    return res ? json::parse(res->body) : json();
}

} // namespace

TEST(TokenEndpoint, PasswordGrantAnswersEveryTokenField) {
    TestBackend backend;
    auto res = backend.PostForm("/oauth/v2/token", TestBackend::WithClient({{"grant_type", "password"},
                                                                            {"username", "demo"},
                                                                            {"password", "demo-pass-2026"}}));
    // Has to be an ASSERT: the lines below dereference res, which holds nothing when the request
    // itself failed.
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    // The reply carries live tokens, and no-store tells caches along the way not to keep it.
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");
    const json body = Body(res);
    // Only a lower bound on length is checked, so the token format may change as long as tokens do
    // not get shorter than 40 characters.
    EXPECT_GE(body.at("access_token").get<std::string>().size(), 40u);
    EXPECT_GE(body.at("refresh_token").get<std::string>().size(), 40u);
    EXPECT_NE(body.at("access_token"), body.at("refresh_token"));
    EXPECT_EQ(body.at("expires_in"), 3600);
    EXPECT_EQ(body.at("token_type"), "bearer");
    EXPECT_EQ(body.at("scope"), "api");

    // The token works, and only the hash of it is in the database.
    const std::string access = body.at("access_token");
    EXPECT_EQ(backend.Get("//api/v2/products/en-GB", access)->status, 200);
    EXPECT_FALSE(backend.DatabaseHolds(access));
    EXPECT_FALSE(backend.DatabaseHolds(body.at("refresh_token")));
    EXPECT_FALSE(backend.DatabaseHolds("demo-pass-2026"));
    // One sign-in leaves two rows of these kinds in total, so a duplicate insert would show here
    // as well as a missing one.
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM tokens WHERE kind IN ('access', 'refresh')"), 2);
}

// Status 401 goes with invalid_client; the other refusals answer 400. An unknown user and a wrong
// password expect the same status and error code, so these two do not tell a caller which user
// names exist.
TEST(TokenEndpoint, RefusesWithOAuthErrors) {
    TestBackend backend;
    // One row of the table: the label for failure messages, the complete form to post, and the
    // expected status and error code.
    struct Case {
        const char* what;
        TestBackend::Fields fields;
        int status;
        const char* error;
    };
    // Rows about the client spell out its fields by hand, the others get valid ones from
    // WithClient. The wrong secret differs only in the case of its last letter, so a comparison
    // that ignores case would fail. The refresh row sends a useless token and no client secret,
    // yet expects invalid_client: the client is judged before the token.
    const Case cases[] = {
        {"wrong secret",
         {{"grant_type", "password"},
          {"username", "demo"},
          {"password", "demo-pass-2026"},
          {"client_id", "zentrel-demo-app"},
          {"client_secret", "zentrel-demo-secreT"}},
         401,
         "invalid_client"},
        {"wrong client id",
         {{"grant_type", "password"},
          {"username", "demo"},
          {"password", "demo-pass-2026"},
          {"client_id", "other-app"},
          {"client_secret", "zentrel-demo-secret"}},
         401,
         "invalid_client"},
        {"no client fields",
         {{"grant_type", "password"}, {"username", "demo"}, {"password", "demo-pass-2026"}},
         401,
         "invalid_client"},
        {"wrong client on refresh",
         {{"grant_type", "refresh_token"}, {"refresh_token", "x"}, {"client_id", "zentrel-demo-app"}},
         401,
         "invalid_client"},
        {"wrong password",
         TestBackend::WithClient(
             {{"grant_type", "password"}, {"username", "demo"}, {"password", "demo-pass-2025"}}),
         400, "invalid_grant"},
        {"unknown user",
         TestBackend::WithClient(
             {{"grant_type", "password"}, {"username", "nobody"}, {"password", "demo-pass-2026"}}),
         400, "invalid_grant"},
        {"missing password", TestBackend::WithClient({{"grant_type", "password"}, {"username", "demo"}}), 400,
         "invalid_request"},
        {"unknown refresh token",
         TestBackend::WithClient({{"grant_type", "refresh_token"}, {"refresh_token", "not-a-token"}}), 400,
         "invalid_grant"},
        {"no grant type", TestBackend::WithClient({{"username", "demo"}, {"password", "demo-pass-2026"}}),
         400, "invalid_request"},
        {"client credentials grant", TestBackend::WithClient({{"grant_type", "client_credentials"}}), 400,
         "unsupported_grant_type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto res = backend.PostForm("/oauth/v2/token", c.fields);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        const json body = Body(res);
        // The default turns a missing key into a readable mismatch, where at() would throw and end
        // the test before the remaining rows ran.
        EXPECT_EQ(body.value("error", ""), c.error);
        EXPECT_FALSE(body.value("error_description", "").empty());
        EXPECT_FALSE(body.contains("access_token"));
    }
    // Nothing in this test signs in successfully, so zero rows means that none of the ten refusals
    // stored a token.
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM tokens"), 0);
}

// Follows a chain of refreshes: the first token buys the second, is then refused, and the second
// still buys a third.
TEST(TokenEndpoint, RefreshRotatesAndSpendsTheOldRefreshToken) {
    TestBackend backend;
    const auto first = backend.SignIn();
    auto refresh = [&](const std::string& token) {
        return backend.PostForm("/oauth/v2/token", TestBackend::WithClient({{"grant_type", "refresh_token"},
                                                                            {"refresh_token", token}}));
    };
    auto res = refresh(first.refresh);
    ASSERT_EQ(res->status, 200) << res->body;
    const json second = Body(res);
    EXPECT_NE(second.at("refresh_token"), first.refresh);
    EXPECT_NE(second.at("access_token"), first.access);
    EXPECT_EQ(backend.Get("//api/v2/shops/en-GB", second.at("access_token"))->status, 200);

    // The rotated token is spent; a second use is refused and changes nothing.
    auto again = refresh(first.refresh);
    EXPECT_EQ(again->status, 400);
    EXPECT_EQ(Body(again).at("error"), "invalid_grant");
    // Presenting the spent token again must not revoke its successor, so this refresh has to
    // succeed after the refusal above.
    EXPECT_EQ(refresh(second.at("refresh_token"))->status, 200);

    // Calls queued before the refresh still carry the first access token.
    EXPECT_EQ(backend.Get("//api/v2/shops/en-GB", first.access)->status, 200);
}

// Counting from sign-in at 0 s: the access token works at 59 and is refused at 60, the refresh at
// 60 succeeds, and the refresh token issued then is refused at 660, when it is exactly 600 s old.
TEST(TokenEndpoint, ExpiryIsEnforcedForAccessAndRefreshTokens) {
    TestBackend backend([](auto& o) {
        o.tokenTtlSeconds = 60;
        o.refreshTtlSeconds = 600;
    });
    const auto tokens = backend.SignIn();
    backend.Advance(59);
    EXPECT_EQ(backend.Get("//api/v2/products/en-GB", tokens.access)->status, 200);
    // Pins the boundary: a token whose age equals its lifetime is already expired, so it is valid
    // only while its age is below 60.
    backend.Advance(1);
    auto expired = backend.Get("//api/v2/products/en-GB", tokens.access);
    EXPECT_EQ(expired->status, 401);
    // Protected paths report errors under "Code" and "Tag", unlike the token endpoint with its
    // "error" field.
    EXPECT_EQ(Body(expired).at("Code"), 401);

    // Still inside the refresh token's life: a new pair is handed out.
    auto res = backend.PostForm(
        "/oauth/v2/token",
        TestBackend::WithClient({{"grant_type", "refresh_token"}, {"refresh_token", tokens.refresh}}));
    ASSERT_EQ(res->status, 200);
    // The reported lifetime follows the configured 60 s, not the 3600 s seen with the default
    // options.
    EXPECT_EQ(Body(res).at("expires_in"), 60);
    const std::string refreshed = Body(res).at("refresh_token");

    backend.Advance(600);
    auto late = backend.PostForm("/oauth/v2/token", TestBackend::WithClient({{"grant_type", "refresh_token"},
                                                                             {"refresh_token", refreshed}}));
    EXPECT_EQ(late->status, 400);
    EXPECT_EQ(Body(late).at("error"), "invalid_grant");
}

// Sends 27 requests, nine endpoints with three bearers each, then checks that the refused writes
// left no trace in the database.
TEST(TokenEndpoint, ProtectedEndpointsRefuseMissingUnknownAndExpiredBearers) {
    TestBackend backend([](auto& o) { o.tokenTtlSeconds = 10; });
    // Signing in must come before Advance: the 10 s that follow use up the whole configured
    // lifetime of this token.
    const std::string expired = backend.SignIn().access;
    backend.Advance(10);
    const std::string forged = "mlcwYm8M5PTP3LXjT0Gf4uFLPKv46clEazwzfmJGxbQ";

    struct Endpoint {
        const char* method;
        const char* path;
    };
    const Endpoint endpoints[] = {
        {"GET", "//api/v2/products/en-GB"},
        {"GET", "//api/v2/shops/en-GB"},
        {"GET", "//api/v2/product/1/en-GB"},
        {"GET", "//api/v2/account/info/en-GB"},
        {"POST", "/api/v2/account/delete"},
        {"POST", "/api/v2/gamification/product/gameachievement/create"},
        {"POST", "/api/v2/analytics/log/create"},
        {"POST", "/api/v2/discount/create"},
        {"POST", "/api/v2/gamification/product/story/create?productId=1&caption=x"},
    };
    for (const auto& e : endpoints) {
        for (const std::string& bearer : {std::string(), forged, expired}) {
            // Six characters of the bearer are enough to tell the failing combination apart in the
            // output.
            SCOPED_TRACE(std::string(e.method) + " " + e.path +
                         " bearer=" + (bearer.empty() ? "none" : bearer.substr(0, 6)));
            // All POST paths get the same form, since the 401 is expected whatever fields an
            // endpoint reads.
            auto res = std::string(e.method) == "GET" ? backend.Get(e.path, bearer)
                                                      : backend.PostForm(e.path,
                                                                         {{"ProductId", "1"},
                                                                          {"PlayTime", "1"},
                                                                          {"AchievementPoints", "5"},
                                                                          {"Action", "View.Product"}},
                                                                         bearer);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 401);
            EXPECT_EQ(Body(res).value("Tag", ""), "invalid_token");
            EXPECT_NE(res->get_header_value("WWW-Authenticate").find("Bearer"), std::string::npos);
        }
    }
    // "Bearer " with nothing after it is what the app sends before signing in.
    httplib::Client client = backend.Client();
    // Uses the raw client so that the Authorization header is sent exactly as written here.
    auto empty = client.Get("//api/v2/products/en-GB", {{"Authorization", "Bearer "}});
    EXPECT_EQ(empty->status, 401);
    // Counts cannot be negative, so a sum of zero proves that each of the three tables is empty.
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM achievements") +
                  backend.Scalar("SELECT COUNT(*) FROM action_logs") +
                  backend.Scalar("SELECT COUNT(*) FROM discount_codes"),
              0);
    // The account used to sign in is still there although account/delete was posted to three
    // times.
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM accounts"), 1);
}
