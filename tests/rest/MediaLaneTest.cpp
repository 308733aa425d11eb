// The marker pictures' lane over real loopback HTTP: retries spaced so that one outage does not
// take every try, refusals not retried, conditional answers passed on, a few transfers at once.
#include "RestFixture.h"

#include "engine/core/Time.h"
#include "rest/MediaLane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

namespace {

using Vextan::Rest::MediaLane;
using ZentrelTest::LoopbackServer;
using ZentrelTest::PumpUntil;
using ZentrelTest::RecordedRequest;
using ZentrelTest::Reply;

class MediaLaneTest : public ZentrelTest::RestFixture {
protected:
    struct Result {
        std::optional<MediaLane::Answer> answer;
        std::optional<std::string> failure;
        double at = -1; // engine time of the outcome
        int outcomes = 0;
    };
    void Get(const std::string& url, Result& result, Engine::HttpRequest::Fields headers = {}) {
        rest->mediaLane->Get(
            url, std::move(headers),
            [&result](MediaLane::Answer a) {
                result.answer = std::move(a);
                result.at = Engine::Time::unscaledTime();
                ++result.outcomes;
            },
            [&result](const std::string& why) {
                result.failure = why;
                result.at = Engine::Time::unscaledTime();
                ++result.outcomes;
            });
    }
    // Engine seconds, in frames, while the loopback threads get their turn.
    void RunEngineFor(double seconds) {
        const double until = Engine::Time::unscaledTime() + seconds;
        ASSERT_TRUE(PumpUntil([&] { return Engine::Time::unscaledTime() >= until; }, 30));
    }
};

TEST_F(MediaLaneTest, AnOutageShorterThanTheRetriesIsRiddenOutWithGrowingDelays) {
    // The backend of a port that was just in use goes away...
    auto backend = std::make_unique<LoopbackServer>();
    const int port = backend->port();
    backend.reset();
    Result result;
    const double start = Engine::Time::unscaledTime();
    Get("http://127.0.0.1:" + std::to_string(port) + "/media/marker-1.jpg", result);
    // ... and comes back on it 2.5 s later: tries at once, 1 s later, then 2 s after that.
    RunEngineFor(2.5);
    EXPECT_EQ(result.outcomes, 0) << "gave up within the outage";
    backend = std::make_unique<LoopbackServer>(port);
    backend->SetResponder([](const RecordedRequest&) { return Reply(200, "picture bytes", "image/jpeg"); });
    ASSERT_TRUE(PumpUntil([&] { return result.outcomes > 0; }, 30));
    ASSERT_TRUE(result.answer);
    EXPECT_EQ(result.answer->status, 200);
    EXPECT_EQ(std::string(result.answer->body.begin(), result.answer->body.end()), "picture bytes");
    EXPECT_EQ(backend->requestCount(), 1u);
    // The third try, 1 + 2 s after the first: not before the delays, not long after.
    EXPECT_GE(result.at - start, 3.0);
    EXPECT_LT(result.at - start, 3.5);
}

TEST_F(MediaLaneTest, AnOutageLongerThanEveryTryFailsOnceAfterTheLastDelay) {
    Result result;
    const double start = Engine::Time::unscaledTime();
    Get("http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/media/marker-1.jpg", result);
    ASSERT_TRUE(PumpUntil([&] { return result.outcomes > 0; }, 30));
    RunEngineFor(2);
    EXPECT_EQ(result.outcomes, 1);
    ASSERT_TRUE(result.failure);
    EXPECT_FALSE(result.failure->empty());
    // Tries at 0, 1, 3 and 7 s.
    double delays = 0;
    for (int attempt = 1; attempt < MediaLane::Attempts; ++attempt)
        delays += MediaLane::FirstRetryDelay * (1 << (attempt - 1));
    EXPECT_GE(result.at - start, delays);
    EXPECT_LT(result.at - start, delays + 0.5);
}

TEST_F(MediaLaneTest, OnlyAServerInTroubleIsAskedAgain) {
    struct Case {
        int status;
        bool retried;
    };
    for (const Case c : {Case{404, false}, Case{403, false}, Case{503, true}, Case{500, true}}) {
        SCOPED_TRACE(c.status);
        server.Clear();
        std::atomic<int> seen = 0;
        server.SetResponder([&seen, c](const RecordedRequest&) {
            // The second try finds the server well again.
            return ++seen == 1 ? Reply(c.status, "no") : Reply(200, "picture", "image/jpeg");
        });
        Result result;
        Get(server.host() + "/media/marker-2.jpg", result);
        ASSERT_TRUE(PumpUntil([&] { return result.outcomes > 0; }, 30));
        EXPECT_EQ(result.answer.has_value(), c.retried);
        EXPECT_EQ(server.requestCount(), c.retried ? 2u : 1u);
        if (!c.retried) {
            EXPECT_NE(result.failure->find(std::to_string(c.status)), std::string::npos) << *result.failure;
        }
    }
}

TEST_F(MediaLaneTest, AConditionalRequestGetsNotModifiedWithTheValidators) {
    server.SetResponder([](const RecordedRequest& r) {
        if (r.Header("if-none-match") == "\"v1\"") return Reply(304, "", "image/jpeg", {{"ETag", "\"v1\""}});
        return Reply(200, "picture", "image/jpeg", {{"ETag", "\"v1\""}});
    });
    Result result;
    Get(server.host() + "/media/marker-3.jpg", result, {{"If-None-Match", "\"v1\""}});
    ASSERT_TRUE(PumpUntil([&] { return result.outcomes > 0; }, 30));
    ASSERT_TRUE(result.answer);
    EXPECT_EQ(result.answer->status, 304);
    EXPECT_TRUE(result.answer->body.empty());
    bool tagged = false;
    for (const auto& [name, value] : result.answer->headers)
        tagged |= (name == "ETag" || name == "etag") && value == "\"v1\"";
    EXPECT_TRUE(tagged);
}

TEST_F(MediaLaneTest, AFewTransfersRunAtOnceAndNoMore) {
    std::atomic<int> now = 0, most = 0;
    server.SetResponder([&](const RecordedRequest&) {
        const int running = ++now;
        int seen = most.load();
        while (running > seen && !most.compare_exchange_weak(seen, running)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        --now;
        return Reply(200, "picture", "image/jpeg");
    });
    std::vector<Result> results(3 * MediaLane::Transfers);
    for (std::size_t i = 0; i < results.size(); ++i)
        Get(server.host() + "/media/marker-" + std::to_string(i) + ".jpg", results[i]);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return std::all_of(results.begin(), results.end(),
                               [](const Result& r) { return r.outcomes > 0; });
        },
        30));
    // Never more than the lane's transfers; more than one at a time, as a busy machine may
    // still start them a frame apart.
    EXPECT_LE(most.load(), MediaLane::Transfers);
    EXPECT_GT(most.load(), MediaLane::Transfers / 2);
    for (const auto& r : results)
        EXPECT_TRUE(r.answer);
}

} // namespace
