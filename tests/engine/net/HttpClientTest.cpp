/*
 * Sends real HTTP requests from the engine's client to a server on the loopback interface and
 * checks both ends: what the server recorded, and the status, body and error text the request
 * holds afterwards. The fixture's Run sends a request and pumps until it is done; tests about
 * stalls and aborts send and pump by themselves. A responder set on the server decides its reply.
 * Separate tests cover the client without its module and the URL encoding functions.
 */
#include "LoopbackServer.h"
#include "PumpUntil.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/ModuleHttpClient.h"
#include "engine/net/UrlEncoding.h"

#include <gtest/gtest.h>

using namespace ZentrelTest;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    // A request that never finishes is recorded as a failure but still returned, so the calling
    // test goes on with its own checks.
    Engine::HttpRequestPtr Run(Engine::HttpRequestPtr request) {
        request->Send();
        EXPECT_TRUE(PumpUntil([&] { return request->IsDone(); }));
        return request;
    }

    Engine::Engine engine;
    LoopbackServer server;
};

TEST_F(HttpClientTest, FormFieldsGoOutEncodedInInsertionOrder) {
    // "z" before "a" would reveal sorting, the values hold characters that mean something in a
    // form (&, =, + and space), and the last field checks that an empty value is not dropped.
    auto request = Run(Engine::HttpRequest::PostForm(
        server.host() + "/form", {{"z", "last & first"}, {"a", "x=1+2"}, {"name", "Ελένη"}, {"empty", ""}}));
    ASSERT_EQ(server.requestCount(), 1u);
    auto seen = server.requests()[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.Header("content-type"), "application/x-www-form-urlencoded");
    using Fields = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(seen.FormFields(),
              (Fields{{"z", "last & first"}, {"a", "x=1+2"}, {"name", "Ελένη"}, {"empty", ""}}));
    EXPECT_EQ(request->responseCode(), 200);
}

TEST_F(HttpClientTest, EmptyFormPostsAnEmptyBody) {
    auto request = Run(Engine::HttpRequest::PostForm(server.host() + "/empty", {}));
    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "");
    // An empty form still states its length, so the server knows that no body follows.
    EXPECT_EQ(seen.Header("content-length"), "0");
}

TEST_F(HttpClientTest, MultipartCarriesTheFilePart) {
    // The zero byte would cut the data short if it were handled as a C string, and 255 is not
    // valid UTF-8.
    std::vector<std::uint8_t> bytes{0, 1, 2, 255, 'x'};
    auto request = Run(Engine::HttpRequest::PostMultipart(
        server.host() + "/upload",
        {Engine::MultipartSection{"file", "photo.png", "application/octet-stream", bytes}}));
    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.Header("content-type").rfind("multipart/form-data; boundary=", 0), 0u);
    ASSERT_EQ(seen.parts.size(), 1u);
    EXPECT_EQ(seen.parts[0].name, "file");
    EXPECT_EQ(seen.parts[0].fileName, "photo.png");
    EXPECT_EQ(seen.parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(seen.parts[0].data, std::string(bytes.begin(), bytes.end()));
    // The count covers the whole multipart body with its boundaries and part headers, not just the
    // file's 5 bytes.
    EXPECT_EQ(request->uploadedBytes(), std::stoull(seen.Header("content-length")));
}

TEST_F(HttpClientTest, RawBodyHeadersAndExplicitContentTypeWin) {
    auto request = std::make_shared<Engine::HttpRequest>(server.host() + "/raw", "PUT");
    request->SetUploadBody({{'{', '}'}, "application/json"});
    request->SetRequestHeader("X-Trace", "one");
    // Header names differ only in case, so the second call replaces the first value instead of
    // sending the header twice.
    request->SetRequestHeader("x-trace", "two");
    Run(request);
    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.method, "PUT");
    EXPECT_EQ(seen.body, "{}");
    EXPECT_EQ(seen.Header("content-type"), "application/json");
    EXPECT_EQ(seen.headers.count("x-trace"), 1u);
    EXPECT_EQ(seen.Header("x-trace"), "two");

    auto typed = Engine::HttpRequest::PostForm(server.host() + "/typed", {{"a", "1"}});
    // PostForm brings its own content type, as the first test shows; one set by hand takes its
    // place.
    typed->SetRequestHeader("Content-Type", "text/plain");
    Run(typed);
    EXPECT_EQ(server.requests().at(1).Header("content-type"), "text/plain");
}

TEST_F(HttpClientTest, ResponseStatusHeadersBodyAndByteCounts) {
    const std::string big(100000, 'q');
    // The responder refers to the body by reference, so the string has to live until Run returns.
    server.SetResponder([&](const RecordedRequest&) {
        return Reply{201, big, "text/plain", {{"X-Answer", "42"}}};
    });
    auto request = Run(Engine::HttpRequest::Get(server.host() + "/big"));
    EXPECT_EQ(request->responseCode(), 201);
    EXPECT_EQ(request->responseHeaders().at("X-Answer"), "42");
    EXPECT_EQ(request->responseHandler()->text(), big);
    EXPECT_EQ(request->downloadedBytes(), big.size());
    EXPECT_FLOAT_EQ(request->downloadProgress(), 1.0f);
    EXPECT_TRUE(request->error().empty());
    EXPECT_FALSE(request->IsNetworkError());
}

TEST_F(HttpClientTest, ErrorStatusGivesTheStatusLineAsErrorText) {
    server.SetResponder([](const RecordedRequest&) { return Reply{404, "missing", "text/plain"}; });
    auto request = Run(Engine::HttpRequest::Get(server.host() + "/nothing"));
    EXPECT_EQ(request->responseCode(), 404);
    EXPECT_EQ(request->error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(request->responseHandler()->text(), "missing");
    // A 404 is an answer from the server: the error text is filled and the body stays readable,
    // but it is no network error.
    EXPECT_FALSE(request->IsNetworkError());
}

TEST_F(HttpClientTest, SequentialRequestsReuseOneConnection) {
    for (int i = 0; i < 3; ++i)
        Run(Engine::HttpRequest::Get(server.host() + "/again"));
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    // A new connection would normally come from another client port, so equal ports mean that the
    // first connection was kept open and used again.
    EXPECT_EQ(seen[0].remotePort, seen[1].remotePort);
    EXPECT_EQ(seen[1].remotePort, seen[2].remotePort);
}

TEST_F(HttpClientTest, RefusedConnectionIsANetworkErrorWithoutStatus) {
    auto request = Run(
        Engine::HttpRequest::Get("http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/"));
    EXPECT_TRUE(request->IsNetworkError());
    // No answer ever came, so the status stays 0, which tells this failure from an HTTP error.
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_FALSE(request->error().empty());
}

TEST_F(HttpClientTest, StalledServerHitsTheStallLimit) {
    Engine::HttpSettings stallQuickly;
    // The limit of 1 lies well below the pump's 6, and that below the server's 8, so finishing in
    // time can only be the work of the stall limit and not of a late reply.
    stallQuickly.stallSeconds = 1;
    Engine::HttpClient::Configure(stallQuickly);
    server.SetResponder([](const RecordedRequest&) {
        Reply reply;
        reply.stallSeconds = 8;
        return reply;
    });
    auto request = Engine::HttpRequest::Get(server.host() + "/slow");
    request->Send();
    ASSERT_TRUE(PumpUntil([&] { return request->IsDone(); }, 6));
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_NE(request->error().find("too slow"), std::string::npos) << request->error();
}

TEST_F(HttpClientTest, AbortEndsTheTransferAndSchemesOtherThanHttpAreRefused) {
    server.SetResponder([](const RecordedRequest&) {
        Reply reply;
        reply.stallSeconds = 8;
        return reply;
    });
    auto request = Engine::HttpRequest::Get(server.host() + "/slow");
    request->Send();
    // Waits until the server has seen the request, so that Abort meets a transfer under way and
    // not one still to be sent.
    PumpUntil([&] { return server.requestCount() == 1; }, 3);
    request->Abort();
    // The request is done as soon as Abort returns, without another pump, and the client no longer
    // counts it as active.
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->error(), "Request aborted");
    EXPECT_EQ(Engine::HttpClient::Instance().activeCount(), 0u);

    auto file = Run(Engine::HttpRequest::Get("file:///etc/passwd"));
    EXPECT_TRUE(file->IsNetworkError());
    // Besides the error, no byte of the local file may reach the response.
    EXPECT_TRUE(file->responseHandler()->data().empty());
}

// Media URLs come as a person wrote them; what is already encoded must not be encoded again.
TEST_F(HttpClientTest, UrlsWithUnsafeCharactersAreEncodedOnceAndReachTheServer) {
    // Each pair is the URL as written and the target the server must see. An existing %20 or %41
    // stays as it is, while the lone % in "100% " becomes %25. The fragment #top is not sent,
    // Greek letters go out as their UTF-8 bytes, and the last case lists characters that must stay
    // unescaped.
    const std::pair<const char*, const char*> cases[] = {
        {"/covers/summer box.jpg", "/covers/summer%20box.jpg"},
        {"/covers/summer%20box.jpg", "/covers/summer%20box.jpg"},
        {"/media/\xCE\xA6\xCF\x89\xCF\x84\xCF\x8C 1.png", "/media/%CE%A6%CF%89%CF%84%CF%8C%201.png"},
        {"/a/100% \"real\"<b>{x}|y^`z.png?q=a b&r=%41#top",
         "/a/100%25%20%22real%22%3Cb%3E%7Bx%7D%7Cy%5E%60z.png?q=a%20b&r=%41"},
        {"/keep/-._~:@!$&'()*+,;=.png?a=1", "/keep/-._~:@!$&'()*+,;=.png?a=1"},
    };
    for (const auto& [written, sent] : cases) {
        // Forgets the previous round, so the count of 1 and the first record belong to this URL.
        server.Clear();
        auto request = Run(Engine::HttpRequest::Get(server.host() + written));
        EXPECT_EQ(request->responseCode(), 200) << written << ": " << request->error();
        ASSERT_EQ(server.requestCount(), 1u) << written;
        EXPECT_EQ(server.requests()[0].target, sent);
        EXPECT_EQ(Engine::UrlEncoding::EncodeUrl(request->url()),
                  request->url()); // encoding twice changes nothing
    }
}

// Without the curl module the app still starts; each request ends at once as a network error
// that says why, and the log says it once.
TEST(ModuleHttpClientTest, WithoutItsModuleRequestsFailWithTheReason) {
    std::vector<std::string> errors;
    auto listener = Engine::Log::Listen([&](Engine::LogLevel level, const std::string& line) {
        if (level == Engine::LogLevel::Error) errors.push_back(line);
    });
    Engine::Engine engine;
    // Set returns the client now in place, through which the settings and the active count are
    // checked.
    auto& client = engine.services().Set<Engine::HttpClient>(
        std::make_unique<Engine::ModuleHttpClient>(engine, "no-such-http"));
    Engine::HttpSettings settings;
    settings.callDeadlineSeconds = 3;
    client.SetSettings(settings);
    // Settings are kept and can be read back even though no module is there to use them.
    EXPECT_EQ(client.settings().callDeadlineSeconds, 3);
    for (int i = 0; i < 2; ++i) {
        auto request = Engine::HttpRequest::Get("http://127.0.0.1:9/");
        request->Send();
        // Checked straight after Send, with no pump between: the failure does not wait for an
        // engine step.
        EXPECT_TRUE(request->IsDone());
        EXPECT_TRUE(request->IsNetworkError());
        EXPECT_EQ(request->responseCode(), 0);
        EXPECT_EQ(request->error().rfind("The network is not available: no-such-http.so is in none of ", 0),
                  0u)
            << request->error();
    }
    EXPECT_EQ(client.activeCount(), 0u);
    // The listener is still attached during this step, so a repeated message logged here would be
    // counted too.
    engine.Step(0.016f);
    listener.Reset();
    ASSERT_EQ(errors.size(), 1u);
}

TEST(UrlEncodingTest, EscapesEverythingButUnreservedCharacters) {
    // The accented letter is two bytes in UTF-8 and so becomes two escapes, %C3%A9; the trailing
    // ~_.- pass unchanged.
    EXPECT_EQ(Engine::UrlEncoding::Escape("a b&c=d+e/é~_.-"), "a%20b%26c%3Dd%2Be%2F%C3%A9~_.-");
    // A plus stays a plus here instead of turning into a space as in form data, and %zz, which is
    // no hex pair, is left as written.
    EXPECT_EQ(Engine::UrlEncoding::Unescape("a%20b+c%2B%C3%A9%zz"), "a b c+é%zz");
}

} // namespace
