/*
 * Follows failed REST calls from the server's reply to the error record the caller receives.
 * Answer scripts the loopback server, an operation is started on RestManager, and an Outcome
 * counts completions and errors. The tests tell apart operations that refresh the tokens and
 * repeat, those that refresh but only report, and those that report at once. Others cover error
 * bodies of many shapes, successful answers that can't be decoded, and connections that fail or
 * stall. Many tests drain before counting, so that a late extra request or callback would be
 * noticed.
 */
#include "RestFixture.h"

using namespace ZentrelTest;
using Vextan::Rest::RestManager;
namespace Data = Zentrel::Framework::Data;

namespace {

class ErrorPathsTest : public RestFixture {
protected:
    // Token endpoint answers `tokenReply`; every other path answers `apiReplies` in turn (the
    // last one repeats).
    void Answer(std::vector<Reply> apiReplies,
                Reply tokenReply = {200, R"({"access_token":"tok-2","refresh_token":"ref-2"})"}) {
        // Shared, because the responder may be copied and all copies must advance the same
        // counter. The lambda can change it although its own captures are const.
        auto calls = std::make_shared<std::size_t>(0);
        server.SetResponder([apiReplies, tokenReply, calls](const RecordedRequest& r) {
            if (r.path == "/oauth/v2/token") return tokenReply;
            // With two replies, calls 0, 1 and 2 get replies 0, 1 and 1. The list must not be
            // empty, since size() - 1 would then wrap around.
            return apiReplies[std::min((*calls)++, apiReplies.size() - 1)];
        });
    }
    void GetInfos(Outcome& o) {
        RestManager::GetProductInfos(o.Result<std::vector<Data::ProductInfo>>(), o.Failed());
    }
    std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        for (const auto& r : server.requests())
            paths.push_back(r.path);
        return paths;
    }
};

TEST_F(ErrorPathsTest, RetryKindRefreshesThenRepeatsWithTheNewToken) {
    rest->accessToken = "tok-1";
    rest->refreshToken = "ref-1";
    Answer({{401, R"({"Message":"expired"})"}, {200, "[]"}});
    Outcome o;
    GetInfos(o);
    ASSERT_TRUE(Settle(o));
    Drain();
    EXPECT_EQ(o.completions, 1);
    EXPECT_EQ(o.errors, 0);
    auto seen = server.requests();
    // The refused call, the refresh and the repeated call.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Header("authorization"), "Bearer tok-1");
    EXPECT_EQ(seen[1].FormFields(),
              (std::vector<std::pair<std::string, std::string>>{{"grant_type", "refresh_token"},
                                                                {"refresh_token", "ref-1"},
                                                                {"client_id", "zentrel-demo-app"},
                                                                {"client_secret", "zentrel-demo-secret"}}));
    // The refresh identifies itself through its form fields, so the expired token isn't sent
    // along.
    EXPECT_FALSE(seen[1].HasHeader("authorization"));
    EXPECT_EQ(seen[2].Header("authorization"), "Bearer tok-2");
    EXPECT_EQ(rest->refreshToken, "ref-2");
}

TEST_F(ErrorPathsTest, ARepeatThatMeets401AgainIsReportedAfterOneRepeat) {
    rest->refreshToken = "ref-1";
    // A single reply is given to each API call, so the repeat after the successful refresh is
    // refused as well.
    Answer({{401, R"({"Message":"still expired"})"}});
    Outcome o;
    GetInfos(o);
    ASSERT_TRUE(Settle(o));
    Drain();
    EXPECT_EQ(o.errors, 1);
    EXPECT_EQ(o.completions, 0);
    EXPECT_EQ(o.error.Code, 401);
    EXPECT_EQ(o.error.Response->Message, "still expired");
    // The second 401 starts no further refresh. Without that limit the call would go round for as
    // long as the server refuses it.
    EXPECT_EQ(Paths(),
              (std::vector<std::string>{"//api/v2/products/en", "/oauth/v2/token", "//api/v2/products/en"}));
}

TEST_F(ErrorPathsTest, WithoutARefreshTokenOnlyTheDescriptionReachesTheCaller) {
    Answer({{401, R"({"Error":"expired_token","Description":"Sign in again"})"}});
    Outcome o;
    GetInfos(o);
    ASSERT_TRUE(Settle(o));
    Drain();
    EXPECT_EQ(o.errors, 1);
    // The status isn't passed on in this case: the caller sees code 0, and the description arrives
    // as the message of Response.
    EXPECT_EQ(o.error.Code, 0);
    EXPECT_TRUE(o.error.Raw.empty() && o.error.Error.empty() && o.error.Description.empty() &&
                o.error.Headers.empty());
    EXPECT_EQ(o.error.Response->Message, "Sign in again");
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(ErrorPathsTest, InvalidGrantTriggersARefreshOnlyInExactCase) {
    rest->refreshToken = "ref-1";
    Answer({{400, R"({"Error":"invalid_grant","Description":"d"})"}, {200, "[]"}});
    Outcome exact;
    GetInfos(exact);
    ASSERT_TRUE(Settle(exact));
    EXPECT_EQ(exact.completions, 1);
    // The products call, the refresh and the repeated products call.
    EXPECT_EQ(server.requestCount(), 3u);

    server.Clear();
    // The refresh above left a new refresh token in place, so only the spelling of the error keeps
    // this case from refreshing.
    Answer({{400, R"({"Error":"Invalid_Grant","Description":"d"})"}});
    Outcome other;
    GetInfos(other);
    ASSERT_TRUE(Settle(other));
    Drain();
    EXPECT_EQ(other.errors, 1);
    EXPECT_EQ(other.error.Error, "Invalid_Grant");
    // Clear emptied the record of requests, so this counts the second case alone.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(ErrorPathsTest, AFailedRefreshReportsItsOwnErrorAndKeepsTheTokens) {
    rest->accessToken = "tok-1";
    rest->refreshToken = "ref-1";
    // The second argument makes the token endpoint itself fail, so the refresh started by the 401
    // is refused.
    Answer({{401, "{}"}}, {400, R"({"Error":"invalid_grant","Description":"refresh revoked"})"});
    Outcome o;
    GetInfos(o);
    ASSERT_TRUE(Settle(o));
    Drain();
    EXPECT_EQ(o.errors, 1);
    // The caller is told why the refresh failed, not that the first call met a 401. The call isn't
    // repeated, hence two requests.
    EXPECT_EQ(o.error.Error, "invalid_grant");
    EXPECT_EQ(o.error.Description, "refresh revoked");
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(rest->accessToken, "tok-1");
    EXPECT_EQ(rest->refreshToken, "ref-1");
}

TEST_F(ErrorPathsTest, RefreshThenReportRenewsTokensButDoesNotRepeat) {
    rest->refreshToken = "ref-1";
    Answer({{401, R"({"message":"who are you"})"}});
    Outcome o;
    RestManager::RegisterAccount("a", "b", "c", "d", o.Done(), o.Failed());
    ASSERT_TRUE(Settle(o));
    Drain();
    EXPECT_EQ(o.errors, 1);
    // The original 401 and its body are reported even though the refresh succeeded. The new tokens
    // serve later calls.
    EXPECT_EQ(o.error.Code, 401);
    EXPECT_EQ(o.error.Raw, R"({"message":"who are you"})");
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/api/v2/account/register", "/oauth/v2/token"}));
    EXPECT_EQ(rest->refreshToken, "ref-2");
}

TEST_F(ErrorPathsTest, DirectAndRawKindsNeverRefresh) {
    // A refresh would be possible, so its absence below comes from the status 403 in one case and
    // from the kind of operation in the other.
    rest->refreshToken = "ref-1";
    Answer({{403, R"({"Message":"forbidden"})"}});
    Outcome forbidden;
    GetInfos(forbidden);
    ASSERT_TRUE(Settle(forbidden));
    // Replaces the replies only after the first call has settled, so each call meets the status
    // meant for it.
    Answer({{401, "{}"}});
    Outcome game;
    RestManager::DeleteAccount(game.Done(), game.Failed());
    ASSERT_TRUE(PumpUntil([&] { return game.total(); }));
    Drain();
    EXPECT_EQ(forbidden.error.Code, 403);
    EXPECT_EQ(game.error.Code, 401);
    // The server wasn't cleared in between, so this covers the requests of both calls.
    for (const auto& path : Paths())
        EXPECT_NE(path, "/oauth/v2/token");
}

TEST_F(ErrorPathsTest, SignInStoresBothTokensAndAnAnswerWithoutRefreshTokenClearsIt) {
    rest->refreshToken = "old";
    server.SetResponder([](const RecordedRequest&) {
        // The key is in capitals, the lifetime is text and scope is an extra field, yet the
        // sign-in must succeed.
        return Reply{200, R"({"ACCESS_TOKEN":"a-1","Expires_In":"3600","scope":"x"})"};
    });
    Outcome o;
    RestManager::GetAccessToken("ann", "pw", o.Done(), o.Failed());
    ASSERT_TRUE(Settle(o));
    EXPECT_EQ(o.completions, 1);
    EXPECT_EQ(rest->accessToken, "a-1");
    // The old refresh token belongs to the previous sign-in and must not outlive it.
    EXPECT_EQ(rest->refreshToken, "");
    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.target, "/oauth/v2/token");
    EXPECT_EQ(seen.FormFields(),
              (std::vector<std::pair<std::string, std::string>>{{"grant_type", "password"},
                                                                {"username", "ann"},
                                                                {"password", "pw"},
                                                                {"client_id", "zentrel-demo-app"},
                                                                {"client_secret", "zentrel-demo-secret"}}));
    EXPECT_FALSE(seen.HasHeader("authorization"));

    // Wrong credentials: no refresh token now, so only the description comes back.
    server.SetResponder([](const RecordedRequest&) {
        return Reply{
            400,
            R"({"error":"invalid_grant","error_description":"Invalid username and password combination"})"};
    });
    Outcome wrong;
    RestManager::GetAccessToken("ann", "bad", wrong.Done(), wrong.Failed());
    ASSERT_TRUE(Settle(wrong));
    EXPECT_EQ(wrong.errors, 1);
    // The status and the raw body reach the caller here, unlike GetProductInfos without a refresh
    // token, which reports code 0.
    EXPECT_EQ(wrong.error.Code, 400);
    EXPECT_NE(wrong.error.Raw.find("Invalid username"), std::string::npos);
}

// One reply and the error record expected from it. The message is compared only where response is
// true.
struct BodyCase {
    const char* name;
    int status;
    const char* body;
    const char* error; // expected Error
    const char* description;
    bool response;
    const char* message;
};

TEST_F(ErrorPathsTest, ErrorBodiesOfEveryShapeBecomeOneErrorRecord) {
    // A body with Error and Description fills those fields and leaves Response unset. Otherwise
    // Response is set and, for the 4xx and 5xx replies, Error holds the status line. In "other
    // shape" the Code is text, which makes the whole body unreadable, so its Message is lost too.
    // For this operation 201 and 204 count as errors, even with a valid body.
    const BodyCase cases[] = {
        {"oauth error", 400, R"({"Error":"x","Description":"y"})", "x", "y", false, ""},
        {"api error", 400, R"({"Message":"m","Code":7,"Tag":"t"})", "HTTP/1.1 400 Bad Request", "", true,
         "m"},
        {"empty body", 500, "", "HTTP/1.1 500 Internal Server Error", "", true, ""},
        {"not json", 502, "<html>bad gateway</html>", "HTTP/1.1 502 Bad Gateway", "", true, ""},
        {"json array", 400, "[1,2]", "HTTP/1.1 400 Bad Request", "", true, ""},
        {"other shape", 400, R"({"Code":"not a number","Message":"m"})", "HTTP/1.1 400 Bad Request", "", true,
         ""},
        {"201 with a valid body", 201, R"({"couponCode":"C"})", "", "", true, ""},
        {"204", 204, "", "", "", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetResponder([&](const RecordedRequest&) { return Reply{c.status, c.body}; });
        Outcome o;
        RestManager::DiscountCode(1, "", o.Result<Data::ProductDiscount>(), o.Failed());
        ASSERT_TRUE(Settle(o));
        EXPECT_EQ(o.completions, 0);
        EXPECT_EQ(o.errors, 1);
        EXPECT_EQ(o.error.Code, c.status);
        EXPECT_EQ(o.error.Raw, c.body);
        EXPECT_EQ(o.error.Error, c.error);
        EXPECT_EQ(o.error.Description, c.description);
        // Must stop the test on a mismatch, since the lines below read the optional.
        ASSERT_EQ(o.error.Response.has_value(), c.response);
        if (c.response) {
            EXPECT_EQ(o.error.Response->Message, c.message);
        }
    }
}

TEST_F(ErrorPathsTest, UndecodableSuccessReachesTheErrorCallbackAndTheQueueGoesOn) {
    server.SetResponder([](const RecordedRequest& r) {
        if (r.path == "//api/v2/products/en") return Reply{200, "not json"};
        if (r.path == "/picture.png") return Reply{200, "<html>", "text/html"};
        return Reply{200, R"({"couponCode":"after"})"};
    });
    Outcome list, picture, after;
    GetInfos(list);
    RestManager::GetImage(server.host() + "/picture.png", picture.Result<Engine::TexturePtr>(),
                          picture.Failed());
    RestManager::DiscountCode(1, "",
                              after.Result<Data::ProductDiscount>([](const auto& d) { return d.couponCode; }),
                              after.Failed());
    // A picture is decoded on the job pool: its answer may come after a later call's.
    ASSERT_TRUE(PumpUntil([&] { return after.total() > 0 && picture.total() > 0; }));
    EXPECT_EQ(list.errors, 1);
    // The HTTP call itself succeeded, so the code stays 200 and only the error text tells that
    // decoding failed.
    EXPECT_EQ(list.error.Code, 200);
    EXPECT_NE(list.error.Error.find("could not be read"), std::string::npos);
    EXPECT_EQ(picture.errors, 1);
    EXPECT_NE(picture.error.Error.find("could not be read"), std::string::npos);
    EXPECT_EQ(after.result, "after");
}

TEST_F(ErrorPathsTest, RefusedConnectionAndStalledServerGiveStatusZero) {
    Outcome refused;
    // Nothing listens on this port, so the connection is refused before there is any HTTP status.
    RestManager::GetImage("http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/x.png",
                          refused.Result<Engine::TexturePtr>(), refused.Failed());
    ASSERT_TRUE(Settle(refused));
    EXPECT_EQ(refused.error.Code, 0);
    EXPECT_TRUE(refused.error.Raw.empty());
    EXPECT_FALSE(refused.error.Error.empty());

    Engine::HttpSettings stallQuickly;
    // The client gives up after 1 second, well before the server's stall of 8 ends and within the
    // 6 seconds that Settle is given below.
    stallQuickly.stallSeconds = 1;
    Engine::HttpClient::Configure(stallQuickly);
    server.SetResponder([](const RecordedRequest&) {
        Reply r;
        r.stallSeconds = 8;
        return r;
    });
    Outcome stalled;
    GetInfos(stalled);
    ASSERT_TRUE(Settle(stalled, 6));
    EXPECT_EQ(stalled.errors, 1);
    EXPECT_EQ(stalled.error.Code, 0);
    EXPECT_NE(stalled.error.Error.find("too slow"), std::string::npos);
}

} // namespace
