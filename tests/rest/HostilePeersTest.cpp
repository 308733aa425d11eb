// The app against a backend that misbehaves: one hostile loopback server, one mode per fault.
#include "HostileServer.h"
#include "RestFixture.h"

#include "engine/net/HttpSettings.h"

#include <chrono>
#include <fstream>
#include <string>

using namespace ZentrelTest;
using Vextan::Rest::RestManager;
namespace Data = Zentrel::Framework::Data;

namespace {

// The resident high-water mark of this case alone. The process's own peak (ru_maxrss) keeps
// whatever an earlier test in the same process reached, which would hide any growth here; Linux
// lets a process reset its mark (clear_refs "5") and reports it as VmHWM.
class PeakRssGrowth {
public:
    PeakRssGrowth() {
        std::ofstream("/proc/self/clear_refs") << "5";
        m_Start = Read("VmHWM:");
    }
    long mb() const { return (Read("VmHWM:") - m_Start) / 1024; }
    bool resetWorked() const { return m_Start >= 0 && m_Start <= Read("VmRSS:") + 1024; }

private:
    static long Read(const std::string& field) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
        return -1;
    }
    long m_Start = -1;
};

class HostilePeersTest : public RestFixture {
protected:
    // Points the app's calls at a hostile server in `mode`.
    HostileServer& Serve(HostileMode mode, std::string redirectTarget = {}) {
        Engine::HttpClient::Instance()
            .CloseIdleConnections(); // the old server's workers need not wait for them
        hostile = std::make_unique<HostileServer>(mode, std::move(redirectTarget));
        Vextan::Framework::AppEngine::Instance()->appSettings.RestHost = hostile->host();
        return *hostile;
    }
    void SignIn(Outcome& o) { RestManager::GetAccessToken("demo", "demo-pass-2026", o.Done(), o.Failed()); }
    void TearDown() override {
        RestFixture::TearDown();
        hostile.reset();
    }
    std::unique_ptr<HostileServer> hostile;
};

// A short deadline and rate window, so each case ends in a second or two of real time.
Engine::HttpSettings QuickLimits() {
    Engine::HttpSettings settings;
    settings.callDeadlineSeconds = 1.5;
    settings.mediaMinBytesPerSecond = 1024;
    settings.mediaRateWindowSeconds = 2;
    return settings;
}

} // namespace

TEST_F(HostilePeersTest, ABombPictureIsRefusedFromItsHeaderAndTheAssetStaysUnavailable) {
    ASSERT_LT(HostileServer::BombPng().size(), 200'000u);
    const PeakRssGrowth peak;
    ASSERT_TRUE(peak.resetWorked()) << "this kernel cannot reset the high-water mark";
    Serve(HostileMode::BombPicture);
    Outcome o;
    RestManager::GetImage(hostile->host() + "/bomb.png", o.Result<Engine::TexturePtr>(), o.Failed());
    ASSERT_TRUE(Settle(o));
    EXPECT_EQ(o.errors, 1);
    EXPECT_NE(o.error.Error.find("30000 x 30000"), std::string::npos) << o.error.Error;

    // A product's marker picture: refused on every attempt, then left out, and the app goes on.
    Zentrel::Framework::Data::SavedData::AddImage(7, hostile->host() + "/marker-7.png");
    bool populated = false;
    Zentrel::Framework::Data::SavedData::PopulateProductImages([&] { populated = true; });
    ASSERT_TRUE(PumpUntil([&] { return populated; }));
    auto* slot = Zentrel::Framework::Data::SavedData::ProductImages().find("7");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(hostile->requestCount(), 1 + Zentrel::Framework::Data::SavedData::MarkerPictureAttempts);

    // Decoded, the bomb takes 900 MB as grey and 3.6 GB as RGBA.
    const long grown = peak.mb();
    RecordProperty("bomb_peak_growth_mb", static_cast<int>(grown));
    EXPECT_LT(grown, 200);
}

TEST_F(HostilePeersTest, AnEndlessBodyIsCutAtTheCallsCap) {
    Serve(HostileMode::EndlessBody);
    Outcome o;
    SignIn(o);
    ASSERT_TRUE(Settle(o));
    EXPECT_EQ(o.completions, 0);
    EXPECT_EQ(o.errors, 1);
    EXPECT_NE(o.error.Error.find("larger than the 4194304 bytes allowed"), std::string::npos)
        << o.error.Error;
    EXPECT_TRUE(rest->accessToken.empty());
    // The server may have a few buffers in flight beyond the cap, not more.
    EXPECT_LT(hostile->bytesSent(), 16u << 20);
    RecordProperty("endless_body_sent_bytes", static_cast<int>(hostile->bytesSent()));
}

TEST_F(HostilePeersTest, ARedirectSendsNoCredentialsAnywhere) {
    // The fixture's own recording server is "another port"; the hostile one redirects to it.
    server.SetResponder([](const RecordedRequest&) {
        return Reply{200, R"({"access_token":"stolen","refresh_token":"stolen"})"};
    });
    Serve(HostileMode::Redirect, server.host() + "/oauth/v2/token");
    Outcome signIn;
    SignIn(signIn);
    ASSERT_TRUE(Settle(signIn));
    EXPECT_EQ(signIn.errors, 1);
    EXPECT_EQ(signIn.error.Code, 307);
    EXPECT_TRUE(rest->accessToken.empty());

    rest->accessToken = "bearer-1";
    Outcome shops;
    RestManager::GetShops(shops.Result<std::vector<Data::Shop>>(), shops.Failed());
    ASSERT_TRUE(Settle(shops));
    EXPECT_EQ(shops.errors, 1);
    Drain();
    EXPECT_EQ(hostile->requestCount(), 2);
    EXPECT_EQ(server.requestCount(), 0u) << "the second port received " << server.requests().front().body;
}

TEST_F(HostilePeersTest, ATokenAnswerWithoutAnAccessTokenIsAFailedSignIn) {
    Serve(HostileMode::EmptyToken);
    Outcome o;
    SignIn(o);
    ASSERT_TRUE(Settle(o));
    EXPECT_EQ(o.completions, 0);
    EXPECT_EQ(o.errors, 1);
    EXPECT_TRUE(rest->accessToken.empty());
}

TEST_F(HostilePeersTest, ADripIsEndedByTheDeadlineAndTheNextCallIsServed) {
    Engine::HttpClient::Configure(QuickLimits());
    Serve(HostileMode::Drip);
    server.SetResponder([](const RecordedRequest&) { return Reply{200, "[]"}; });
    Outcome signIn;
    SignIn(signIn);
    // Queued behind the drip, to a server that answers at once.
    Outcome infos;
    const std::string good = server.host();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { return rest->restUtil->currentCall.has_value(); }, 5));
    Vextan::Framework::AppEngine::Instance()->appSettings.RestHost = good;
    RestManager::GetProductInfos(infos.Result<std::vector<Data::ProductInfo>>(), infos.Failed());
    ASSERT_TRUE(PumpUntil([&] { return infos.total() > 0; }, 8));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("drip_ended_after_ms", static_cast<int>(seconds * 1000));
    EXPECT_EQ(signIn.errors, 1);
    EXPECT_NE(signIn.error.Error.find("deadline"), std::string::npos) << signIn.error.Error;
    EXPECT_EQ(infos.completions, 1);
    EXPECT_LT(seconds, 4 * kRealTimeGuardScale);
}

TEST_F(HostilePeersTest, AMediaDownloadMayBeSlowWhileItMovesButNotWhenItDrips) {
    Engine::HttpClient::Configure(QuickLimits());
    struct Case {
        HostileMode mode;
        bool completes;
    };
    for (const Case c : {Case{HostileMode::SlowMedia, true}, Case{HostileMode::Drip, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Serve(c.mode);
        Outcome o;
        RestManager::GetVideoRaw(hostile->host() + "/video.mp4", o.Result<Engine::ResponseHandlerPtr>(),
                                 o.Failed());
        ASSERT_TRUE(Settle(o, 8));
        // The slow one takes two seconds, longer than a call's deadline here.
        EXPECT_EQ(o.completions, c.completes ? 1 : 0) << o.error.Error;
        if (!c.completes) {
            EXPECT_NE(o.error.Error.find("too slow"), std::string::npos) << o.error.Error;
        }
        Drain();
    }
}

TEST_F(HostilePeersTest, VideosStreamToDiskAndAFailedOneLeavesTheStoredFile) {
    Engine::HttpClient::Configure(QuickLimits());
    Serve(HostileMode::BigVideo);
    const PeakRssGrowth peak;
    ASSERT_TRUE(peak.resetWorked()) << "this kernel cannot reset the high-water mark";
    Outcome big;
    RestManager::GetVideo(5, hostile->host() + "/big.mp4",
                          big.Result<std::string>([](const std::string& p) { return p; }), big.Failed());
    ASSERT_TRUE(Settle(big));
    ASSERT_EQ(big.completions, 1) << big.error.Error;
    EXPECT_EQ(std::filesystem::file_size(big.result), HostileServer::BigVideoBytes);
    const long grown = peak.mb();
    RecordProperty("video_64mb_peak_growth_mb", static_cast<int>(grown));
    EXPECT_LT(grown, 32);

    // A download that stops moving ends; the stored video stays as it was, and no part is left.
    Serve(HostileMode::Drip);
    Outcome dripped;
    RestManager::GetVideo(5, hostile->host() + "/big.mp4", dripped.Result<std::string>(), dripped.Failed());
    ASSERT_TRUE(Settle(dripped, 8));
    EXPECT_EQ(dripped.errors, 1);
    Drain();
    EXPECT_EQ(std::filesystem::file_size(big.result), HostileServer::BigVideoBytes);
    EXPECT_FALSE(std::filesystem::exists(big.result + ".part"));
}

TEST_F(HostilePeersTest, ErrorBodiesAreLoggedAsStatusAndAShortExcerpt) {
    std::vector<std::string> lines;
    auto listener =
        Engine::Log::Listen([&](Engine::LogLevel, const std::string& line) { lines.push_back(line); });
    for (const HostileMode mode : {HostileMode::HugeErrorBody, HostileMode::PlainError}) {
        SCOPED_TRACE(static_cast<int>(mode));
        lines.clear();
        Serve(mode);
        Outcome o;
        rest->accessToken = "bearer-1";
        RestManager::GetShops(o.Result<std::vector<Data::Shop>>(), o.Failed());
        ASSERT_TRUE(Settle(o));
        Drain();
        std::size_t longest = 0;
        bool statusShown = false;
        for (const auto& line : lines) {
            longest = std::max(longest, line.size());
            statusShown = statusShown || line.find("status 500") != std::string::npos;
        }
        EXPECT_LT(longest, 1000u);
        EXPECT_TRUE(statusShown);
        // What a warning about the failure shows: never empty, even for a body that is not JSON.
        EXPECT_FALSE(o.error.Summary().empty());
        EXPECT_NE(o.error.Summary().find("500"), std::string::npos) << o.error.Summary();
    }
    listener.Reset();
}
