/*
 * Exercises the request builder on its own, then the call queue end to end against a local
 * recording server. Sending only enqueues a call; the engine frames pumped by a test make the
 * calls one after another and run their callbacks. Outcomes are therefore gathered in locals
 * captured by reference and checked after pumping. The later tests cover what must still hold when
 * callbacks throw, the manager's object is destroyed during a call, a second manager appears or a
 * token is refreshed.
 */
#include "RestFixture.h"

#include "engine/core/Time.h"
#include "engine/net/UrlEncoding.h"
#include "rest/ContentTypes.h"
#include "rest/WebRequestBuilder.h"

using namespace ZentrelTest;
using Vextan::Rest::RestManager;
using Vextan::Rest::RestUtil;
using Vextan::Rest::Verbs;
using Vextan::Rest::WebRequestBuilder;

namespace {

TEST(WebRequestBuilderTest, FormKeepsFirstPositionsAndOnlyPostSendsIt) {
    WebRequestBuilder post;
    // Setting "a" again replaces its value but not its place: a=1, b=2, a=3 is sent as a=3&b=2.
    post.Url("http://h/x").Verb(Verbs::POST).FormData("a", "1").FormData("b", "2").FormData("a", "3");
    auto request = post.Build();
    ASSERT_TRUE(request->uploadBody());
    EXPECT_EQ(std::string(request->uploadBody()->data.begin(), request->uploadBody()->data.end()), "a=3&b=2");
    EXPECT_EQ(request->method(), "POST");

    // No verb is set here, so this also pins GET as the default. The form field is accepted but
    // produces no body.
    WebRequestBuilder get;
    get.Url("http://h/x").FormData("a", "1");
    EXPECT_EQ(get.verb, "GET");
    EXPECT_FALSE(get.Build()->uploadBody());

    WebRequestBuilder del;
    del.Url("http://h/x").Verb(Verbs::DELETE).FormData("a", "1");
    EXPECT_EQ(del.Build()->method(), "DELETE");
    EXPECT_FALSE(del.webRequest->uploadBody());
}

TEST(WebRequestBuilderTest, DataKeepsAnExistingBodyAndExplicitHeadersWin) {
    WebRequestBuilder builder;
    builder.Url("http://h/x").Verb(Verbs::POST).Data(std::vector<std::uint8_t>{1, 2});
    EXPECT_EQ(builder.uploadHandler->contentType, "application/octet-stream");
    // A second Data call changes only the content type: the bytes stay {1, 2} while the type
    // becomes image/png.
    builder.Data(std::vector<std::uint8_t>{9, 9, 9}, Vextan::Rest::ContentTypes::PNG);
    EXPECT_EQ(builder.uploadHandler->data, (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(builder.uploadHandler->contentType, "image/png");
    // Both calls set the same header; the one given through Header must win in the built request.
    // It is read back in lower case below, so the lookup must ignore case.
    builder.ContentType(Vextan::Rest::ContentTypes::JSON)
        .Header("Content-Type", Vextan::Rest::ContentTypes::TEXT);
    auto request = builder.Build();
    EXPECT_EQ(request->uploadBody()->data, (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(request->GetRequestHeader("content-type"), "text/plain");

    WebRequestBuilder text;
    text.Data(std::string("héllo"));
    EXPECT_EQ(text.uploadHandler->contentType, "text/plain");
    // Six bytes for five letters, since é takes two in UTF-8.
    EXPECT_EQ(text.uploadHandler->data.size(), 6u);
}

class CallQueueTest : public RestFixture {
protected:
    WebRequestBuilder Get(const std::string& path) {
        WebRequestBuilder b;
        b.Url(server.host() + path);
        return b;
    }
};

TEST_F(CallQueueTest, CallsStartOnSuccessiveFramesInSendingOrder) {
    std::vector<std::pair<std::string, std::uint64_t>> lines;
    // Pairs each start and completion line with the frame it was logged in, which lets the order
    // and the spacing of calls be checked afterwards. The vector is declared before the listener,
    // so it outlives it.
    auto listener = Engine::Log::Listen([&](Engine::LogLevel, const std::string& text) {
        if (text.rfind("Making call to: ", 0) == 0 || text.rfind("Call completed with status ", 0) == 0)
            lines.emplace_back(text, Engine::Time::frameCount());
    });
    auto& queue = *rest->restUtil;
    int done = 0;
    std::vector<std::int32_t> numbers;
    for (const char* path : {"/one", "/two", "/three"})
        numbers.push_back(queue.Send(Get(path), [&](const Engine::ResponseHandlerPtr&) { ++done; }, {}));
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(server.requestCount(), 0u); // nothing runs inside Send
    ASSERT_TRUE(PumpUntil([&] { return done == 3; }));
    listener.Reset();

    ASSERT_EQ(lines.size(), 6u);
    const char* order[] = {"/one", "/two", "/three"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[2 * i].first, "Making call to: " + server.host() + order[i]);
        EXPECT_EQ(lines[2 * i + 1].first, "Call completed with status 200");
        if (i > 0) {
            EXPECT_GT(lines[2 * i].second, lines[2 * i - 2].second); // a later frame
            EXPECT_GE(lines[2 * i].second, lines[2 * i - 1].second); // after the last one finished
        }
    }
    auto seen = server.requests();
    EXPECT_EQ(seen[0].path, "/one");
    EXPECT_EQ(seen[2].path, "/three");
}

TEST_F(CallQueueTest, ProgressIsVisibleWhileACallIsInFlight) {
    const std::string big(200000, 'b');
    server.SetResponder([&](const RecordedRequest&) { return Reply{200, big, "text/plain"}; });
    const auto* source = Zentrel::Framework::CallProgressSource::Get();
    ASSERT_EQ(source, rest->restUtil.get());
    EXPECT_FALSE(source->CurrentCall());
    bool done = false;
    std::optional<Zentrel::Framework::CallProgress> seenInCallback;
    rest->restUtil->Send(Get("/big"),
                         [&](const Engine::ResponseHandlerPtr&) {
                             // Taken inside the callback, because the finished call is still the
                             // current one there, with its final byte count and progress. One more
                             // frame clears it, as the end of the test checks.
                             seenInCallback = source->CurrentCall();
                             done = true;
                         },
                         {});
    bool sawInFlight = false;
    ASSERT_TRUE(PumpUntil([&] {
        // Once seen it stays true, since the call may already be gone when the predicate runs
        // again.
        if (auto p = source->CurrentCall()) sawInFlight = sawInFlight || p->url == server.host() + "/big";
        return done;
    }));
    EXPECT_TRUE(sawInFlight);
    ASSERT_TRUE(seenInCallback);
    EXPECT_EQ(seenInCallback->bytesReceived, big.size());
    EXPECT_FLOAT_EQ(seenInCallback->downloadProgress, 1.0f);
    EXPECT_FALSE(rest->restUtil->uploading());
    engine->Step();
    EXPECT_FALSE(source->CurrentCall());
}

TEST_F(CallQueueTest, ThrowingCallbacksNeverStopLaterCallsOrAddASecondOutcome) {
    // Only /fail gets a 500, so each of the first two calls has exactly one proper outcome. A
    // throw from the completion callback must not be turned into an error as well, hence one
    // completion and one error at the end. One callback throws a standard exception and the other
    // an int, so catching std::exception alone would not be enough.
    server.SetResponder([](const RecordedRequest& r) { return Reply{r.path == "/fail" ? 500 : 200, "{}"}; });
    int completions = 0, errors = 0;
    auto& queue = *rest->restUtil;
    queue.Send(
        Get("/ok"),
        [&](const Engine::ResponseHandlerPtr&) {
            ++completions;
            throw std::runtime_error("boom");
        },
        [&](const RestUtil::RestCallError&) { ++errors; });
    queue.Send(
        Get("/fail"), [&](const Engine::ResponseHandlerPtr&) { ++completions; },
        [&](const RestUtil::RestCallError&) {
            ++errors;
            throw 42;
        });
    bool last = false;
    queue.Send(Get("/last"),
               [&](const Engine::ResponseHandlerPtr&) {
                   last = true;
                   // A call sent from a callback runs after everything already waiting.
                   rest->restUtil->Send(Get("/from-callback"), {}, {});
               },
               {});
    queue.Send(Get("/after-last"), {}, {});
    // Five requests: the four sent here and the one sent from the callback of /last. As
    // /after-last was already waiting at that point, it is fourth and /from-callback fifth.
    ASSERT_TRUE(PumpUntil([&] { return server.requestCount() == 5; }));
    Drain();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(last);
    auto seen = server.requests();
    EXPECT_EQ(seen[3].path, "/after-last");
    EXPECT_EQ(seen[4].path, "/from-callback");
}

TEST_F(CallQueueTest, DestroyingTheHostEndsTheQueueWithoutReports) {
    server.SetResponder([](const RecordedRequest&) {
        Reply r;
        // Keeps the first call in flight, and the second waiting behind it, while the host is
        // destroyed.
        r.stallSeconds = 3;
        return r;
    });
    int outcomes = 0;
    rest->restUtil->Send(
        Get("/slow"), [&](auto&) { ++outcomes; }, [&](auto&) { ++outcomes; });
    rest->restUtil->Send(
        Get("/never"), [&](auto&) { ++outcomes; }, [&](auto&) { ++outcomes; });
    // Waiting for the server to see the request makes sure that destruction meets a running call
    // and not two queued ones.
    ASSERT_TRUE(PumpUntil([&] { return server.requestCount() == 1; }));
    Engine::Destroy(&rest->gameObject());
    for (int i = 0; i < 10; ++i)
        engine->Step();
    EXPECT_EQ(RestManager::Instance(), nullptr);
    EXPECT_EQ(Engine::HttpClient::Instance().activeCount(), 0u);
    EXPECT_EQ(outcomes, 0);

    // Without the client an operation still answers its caller, at once.
    Outcome o;
    RestManager::GetShops(o.Result<std::vector<Zentrel::Framework::Data::Shop>>(), o.Failed());
    EXPECT_EQ(o.errors, 1);
    EXPECT_EQ(o.error.Error, "RestManager instance is missing.");
}

TEST_F(CallQueueTest, ASecondRestManagerRemovesItself) {
    auto* second = RestManager::Create();
    // Taken before the step, because the raw pointer must not be used once the object is gone; the
    // reference then tests false.
    Engine::Ref<Engine::GameObject> object = &second->gameObject();
    engine->Step();
    EXPECT_EQ(RestManager::Instance(), rest);
    EXPECT_FALSE(object); // gone at the end of the frame it was made in
}

TEST_F(CallQueueTest, NoPasswordTokenOrSecretReachesTheLog) {
    Engine::Log::SetLevel(Engine::LogLevel::Info);
    std::string log;
    auto listener =
        Engine::Log::Listen([&](Engine::LogLevel, const std::string& text) { log += text + "\n"; });
    // The space, & and = make the escaped form differ from the plain one, so the final loop has to
    // look for both.
    const std::string password = "Pa55 w&rd=secret!";
    server.SetResponder([&](const RecordedRequest& r) {
        if (r.path == "/oauth/v2/token") {
            // Tells a refresh from a sign-in by the value of the first form field, so it relies on
            // the order in which the client sends the fields.
            bool refresh = !r.FormFields().empty() && r.FormFields()[0].second == "refresh_token";
            return Reply{200, refresh
                                  ? R"({"access_token":"AT-second-9876","refresh_token":"RT-second-5432"})"
                                  : R"({"access_token":"AT-first-1234","refresh_token":"RT-first-5678"})"};
        }
        if (r.path == "/api/v2/account/register") // a careless backend that echoes what it got
            return Reply{200, "{\"password\":\"" + password + "\",\"echo\":\"" + r.body + "\"}"};
        // Refusing the first token forces a refresh in the middle of the test. The repeated call
        // carries another token and falls through to the empty list, which is why the product call
        // still completes once.
        if (r.path == "//api/v2/products/en" && r.Header("authorization") == "Bearer AT-first-1234")
            return Reply{401, R"({"Message":"expired AT-first-1234"})"};
        if (r.path == "/api/v2/account/changepassword")
            return Reply{201, R"({"access_token":"AT-first-1234"})"};
        return Reply{200, "[]"};
    });
    Outcome signIn, infos, registered, changed;
    RestManager::GetAccessToken("ann", password, signIn.Done(), signIn.Failed());
    ASSERT_TRUE(Settle(signIn));
    RestManager::GetProductInfos(infos.Result<std::vector<Zentrel::Framework::Data::ProductInfo>>(),
                                 infos.Failed());
    RestManager::RegisterAccount("ann", password, "a@x", "Ann", registered.Done(), registered.Failed());
    RestManager::ChangePassword(password, "N3w-" + password, changed.Done(), changed.Failed());
    ASSERT_TRUE(PumpUntil([&] { return infos.total() && registered.total() && changed.total(); }));
    listener.Reset();

    EXPECT_EQ(infos.completions, 1);
    // These two checks show that calls and the refresh really were logged; with an empty log the
    // search for secrets would pass without proving anything.
    EXPECT_NE(log.find("Making call to: "), std::string::npos);
    EXPECT_NE(log.find("Refresh access"), std::string::npos);
    for (const std::string& secret :
         {password, Engine::UrlEncoding::Escape(password), std::string("AT-first-1234"),
          std::string("RT-first-5678"), std::string("AT-second-9876"), std::string("RT-second-5432"),
          std::string("zentrel-demo-secret")}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in:\n" << log;
    }
}

} // namespace
