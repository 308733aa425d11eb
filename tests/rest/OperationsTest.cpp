#include "RestFixture.h"
#include "TestPictures.h"

#include <fstream>
#include <iterator>

using namespace ZentrelTest;
using Vextan::Rest::RestManager;
using Fields = std::vector<std::pair<std::string, std::string>>;
namespace Data = Zentrel::Framework::Data;

namespace {

std::string Png(int w, int h) {
    TestPictures::Bytes rgba;
    for (int i = 0; i < w * h; ++i)
        rgba.insert(rgba.end(), {30, 20, 10, 255});
    const auto bytes = TestPictures::Png(w, h, rgba);
    return std::string(bytes.begin(), bytes.end());
}

struct OperationCase {
    const char* name;
    std::function<void(Outcome&)> run;
    const char* method;
    std::string target; // after the host, exactly as sent
    Fields fields;      // body fields in order
    bool bearer;
    std::string reply;
    std::string expectedResult;
};

const Fields kClient{{"client_id", "zentrel-demo-app"}, {"client_secret", "zentrel-demo-secret"}};
Fields WithClient(Fields f) {
    f.insert(f.end(), kClient.begin(), kClient.end());
    return f;
}

class OperationsTest : public RestFixture {};

struct Panel : Engine::Component {};

TEST_F(OperationsTest, EveryQueuedOperationSendsWhatTheBackendExpects) {
    const OperationCase cases[] = {
        {"RegisterAccount",
         [](Outcome& o) {
             RestManager::RegisterAccount("ann", "pw1", "a@x.gr", "Ann", o.Done(), o.Failed());
         },
         "POST", "/api/v2/account/register",
         WithClient({{"username", "ann"}, {"password", "pw1"}, {"email", "a@x.gr"}, {"name", "Ann"}}), false,
         "{}", ""},
        {"ConfirmAccount",
         [](Outcome& o) { RestManager::ConfirmAccount("ann", "pw1", "T0K", o.Done(), o.Failed()); }, "POST",
         "/api/v2/account/confirm", WithClient({{"username", "ann"}, {"password", "pw1"}, {"token", "T0K"}}),
         false, "{}", ""},
        {"GetAccount",
         [](Outcome& o) {
             RestManager::GetAccount(o.Result<Data::Account>([](const Data::Account& a) {
                 return a.username + ":" + std::to_string(a.achievementPoints) + ":" + a.level;
             }),
                                     o.Failed());
         },
         "GET",
         "//api/v2/account/info/en",
         {},
         true,
         R"({"Username":"ann","achievementpoints":"40","level":"Gold"})",
         "ann:40:Gold"},
        {"DeleteAccount",
         [](Outcome& o) { RestManager::DeleteAccount(o.Done(), o.Failed()); },
         "POST",
         "/api/v2/account/delete",
         {},
         true,
         "",
         ""},
        {"ChangePassword",
         [](Outcome& o) { RestManager::ChangePassword("old", "new", o.Done(), o.Failed()); }, "POST",
         "/api/v2/account/changepassword", WithClient({{"password", "old"}, {"newpassword", "new"}}), true,
         "{}", ""},
        {"RemindUsername",
         [](Outcome& o) { RestManager::RemindUsername("ann+shop@x.gr", o.Done(), o.Failed()); },
         "GET",
         "/api/v2/account/remindusername?email=ann%2Bshop%40x.gr",
         {},
         true,
         "{}",
         ""},
        {"ResetPassword",
         [](Outcome& o) { RestManager::ResetPassword("Ελένη k", o.Done(), o.Failed()); },
         "GET",
         "//api/v2/account/resetpassword?username=%CE%95%CE%BB%CE%AD%CE%BD%CE%B7%20k",
         {},
         true,
         "{}",
         ""},
        {"NewPassword",
         [](Outcome& o) { RestManager::NewPassword("ann", "fresh", "R3S", o.Done(), o.Failed()); }, "POST",
         "/api/v2/account/resetpassword",
         WithClient({{"username", "ann"}, {"newpassword", "fresh"}, {"token", "R3S"}}), false, "{}", ""},
        {"GetProductInfos",
         [](Outcome& o) {
             RestManager::GetProductInfos(o.Result<std::vector<Data::ProductInfo>>([](const auto& l) {
                 return std::to_string(l.size()) + ":" + std::to_string(l[0].MarkerWidth);
             }),
                                          o.Failed());
         },
         "GET",
         "//api/v2/products/en",
         {},
         true,
         R"([{"productId":1,"markerWidth":15},{"productId":2}])",
         "2:15"},
        {"GetShops",
         [](Outcome& o) {
             RestManager::GetShops(
                 o.Result<std::vector<Data::Shop>>([](const auto& l) { return l[0].beaconId; }), o.Failed());
         },
         "GET",
         "//api/v2/shops/en",
         {},
         true,
         R"([{"shopId":4,"BeaconId":"b-4"}])",
         "b-4"},
        {"GetProduct",
         [](Outcome& o) {
             RestManager::GetProduct(12, o.Result<Data::Product>([](const Data::Product& p) {
                 return p.title + ":" + std::to_string(p.productAssets->size());
             }),
                                     o.Failed());
         },
         "GET",
         "//api/v2/product/12/en",
         {},
         true,
         R"({"id":12,"title":"Jug","productAssets":[{"id":1,"type":"image"}]})",
         "Jug:1"},
        {"PostGame",
         [](Outcome& o) { RestManager::PostGame(7, 120, 45, o.Done(), o.Failed()); },
         "POST",
         "/api/v2/gamification/product/gameachievement/create",
         {{"ProductId", "7"}, {"PlayTime", "45"}, {"AchievementPoints", "120"}},
         true,
         "",
         ""},
        {"LogAction",
         [](Outcome& o) { RestManager::LogAction(3, "View.Product", o.Done(), o.Failed()); },
         "POST",
         "/api/v2/analytics/log/create",
         {{"ProductId", "3"}, {"Action", "View.Product"}},
         true,
         "",
         ""},
        {"DiscountCode without beacon",
         [](Outcome& o) {
             RestManager::DiscountCode(
                 5, "", o.Result<Data::ProductDiscount>([](const auto& d) { return d.couponCode; }),
                 o.Failed());
         },
         "POST",
         "/api/v2/discount/create",
         {{"ProductId", "5"}},
         true,
         R"({"productId":5,"couponCode":"ZX-5"})",
         "ZX-5"},
        {"DiscountCode with beacon",
         [](Outcome& o) {
             RestManager::DiscountCode(
                 5, "b-9", o.Result<Data::ProductDiscount>([](const auto& d) { return d.couponCode; }),
                 o.Failed());
         },
         "POST",
         "/api/v2/discount/create",
         {{"ProductId", "5"}, {"BeaconId", "b-9"}},
         true,
         R"({"couponCode":"ZX-6"})",
         "ZX-6"},
    };
    rest->accessToken = "tok-1";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Clear();
        server.SetResponder([&](const RecordedRequest&) { return Reply{200, c.reply}; });
        Outcome outcome;
        c.run(outcome);
        ASSERT_TRUE(Settle(outcome));
        Drain();
        EXPECT_EQ(outcome.completions, 1) << outcome.error.Error;
        EXPECT_EQ(outcome.errors, 0);
        EXPECT_EQ(outcome.result, c.expectedResult);
        auto seen = server.requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, c.method);
        EXPECT_EQ(seen[0].target, c.target);
        EXPECT_EQ(seen[0].FormFields(), c.fields);
        if (c.bearer) {
            EXPECT_EQ(seen[0].Header("authorization"), "Bearer tok-1");
        } else {
            EXPECT_FALSE(seen[0].HasHeader("authorization"));
        }
        if (std::string(c.method) == "POST" && !c.fields.empty()) {
            EXPECT_EQ(seen[0].Header("content-type"), "application/x-www-form-urlencoded");
        }
    }
}

TEST_F(OperationsTest, QueryValuesArriveAsOneValueAndAnEmptyLocaleLeavesAnEmptySegment) {
    rest->accessToken = "tok-1";
    Outcome remind;
    RestManager::RemindUsername("a+b&c=d e@x.gr", remind.Done(), remind.Failed());
    ASSERT_TRUE(Settle(remind));
    EXPECT_EQ(server.requests().at(0).QueryFields(), (Fields{{"email", "a+b&c=d e@x.gr"}}));

    Engine::PreferenceStore::DeleteAll();
    server.SetResponder([](const RecordedRequest&) { return Reply{200, "[]"}; });
    Outcome list, product;
    RestManager::GetProductInfos(list.Result<std::vector<Data::ProductInfo>>(), list.Failed());
    RestManager::GetProduct(9, product.Result<Data::Product>(), product.Failed());
    ASSERT_TRUE(PumpUntil([&] { return list.total() && product.total(); }));
    auto seen = server.requests();
    EXPECT_EQ(seen.at(1).target, "//api/v2/products/");
    EXPECT_EQ(seen.at(2).target, "//api/v2/product/9/");
}

TEST_F(OperationsTest, GetImageGivesAnRgbaCopyWithAFullMipChainWithoutAuthentication) {
    const std::string png = Png(300, 200);
    server.SetResponder([&](const RecordedRequest&) { return Reply{200, png, "image/png"}; });
    rest->accessToken = "tok-1";
    Outcome outcome;
    Engine::TexturePtr picture;
    RestManager::GetImage(
        server.host() + "/media/cup.png?v=1",
        [&](const Engine::TexturePtr& t) {
            picture = t;
            ++outcome.completions;
        },
        outcome.Failed());
    ASSERT_TRUE(Settle(outcome));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 300);
    EXPECT_EQ(picture->height(), 200);
    EXPECT_EQ(picture->mipCount(), 9);   // 300x200 down to 1x1
    EXPECT_EQ(picture->pixels()[0], 30); // red of BGR (10, 20, 30)
    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.target, "/media/cup.png?v=1");
    EXPECT_FALSE(seen.HasHeader("authorization"));
}

TEST_F(OperationsTest, GetAudioDecodesMpegAudio) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::ifstream in(std::string(ZENTREL_SOURCE_DIR) + "/tests/engine/media/data/tone.mp3", std::ios::binary);
    std::string mp3{std::istreambuf_iterator<char>(in), {}};
    server.SetResponder([&](const RecordedRequest&) { return Reply{200, mp3, "audio/mpeg"}; });
    Outcome outcome;
    Engine::AudioClipPtr clip;
    RestManager::GetAudio(
        server.host() + "/sound.mp3",
        [&](const Engine::AudioClipPtr& c) {
            clip = c;
            ++outcome.completions;
        },
        outcome.Failed());
    ASSERT_TRUE(Settle(outcome));
    ASSERT_TRUE(clip) << outcome.error.Error;
    EXPECT_GT(clip->length(), 0.3f);
    EXPECT_FALSE(server.requests().at(0).HasHeader("authorization"));
}

TEST_F(OperationsTest, GetVideoStoresTheFileAndNeverReplacesItWithNothing) {
    std::string body = "video-bytes-1";
    server.SetResponder([&](const RecordedRequest&) { return Reply{200, body, "video/mp4"}; });
    std::vector<std::string> paths;
    Outcome first;
    auto keep = [&](Outcome& o) {
        return [&](const std::string& p) {
            paths.push_back(p);
            ++o.completions;
        };
    };
    RestManager::GetVideo(31, server.host() + "/v.mp4", keep(first), first.Failed());
    ASSERT_TRUE(Settle(first));
    body = "video-bytes-2";
    Outcome second;
    RestManager::GetVideo(31, server.host() + "/v.mp4", keep(second), second.Failed());
    ASSERT_TRUE(Settle(second));
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], paths[1]);
    EXPECT_EQ(paths[0], (folder / "data" / "Video31.mp4").string());
    std::ifstream in(paths[0]);
    EXPECT_EQ((std::string{std::istreambuf_iterator<char>(in), {}}), "video-bytes-2");

    body.clear();
    Outcome empty;
    RestManager::GetVideo(31, server.host() + "/v.mp4", keep(empty), empty.Failed());
    ASSERT_TRUE(Settle(empty));
    EXPECT_EQ(empty.errors, 1);
    EXPECT_EQ(empty.error.Response->Message, "error_unsupported_video_type");
    std::ifstream still(paths[0]);
    EXPECT_EQ((std::string{std::istreambuf_iterator<char>(still), {}}), "video-bytes-2");

    body = "x";
    Engine::Paths::SetPersistentDataPath("/proc/zentrel-cannot-write-here");
    Outcome unwritable;
    RestManager::GetVideo(32, server.host() + "/w.mp4", keep(unwritable), unwritable.Failed());
    ASSERT_TRUE(Settle(unwritable));
    EXPECT_EQ(unwritable.errors, 1);
    EXPECT_EQ(unwritable.error.Response->Message, "error fetching video " + server.host() + "/w.mp4");
}

TEST_F(OperationsTest, StoryUploadRunsBesideTheQueueAndCountsAnyStatusBelow400) {
    rest->accessToken = "tok-s";
    auto* panel = Engine::GameObject::Create("StoryPanel")->AddComponent<Panel>();
    int status = 201;
    server.SetResponder([&](const RecordedRequest&) { return Reply{status, "{}"}; });
    Outcome ok;
    panel->StartCoroutine(
        RestManager::PostStory(4, "fish & chips = 1+1 ünï", {'P', 'N', 'G'}, "", ok.Done(), ok.Failed()));
    ASSERT_TRUE(Settle(ok));
    EXPECT_EQ(ok.completions, 1);
    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/api/v2/gamification/product/story/create");
    EXPECT_EQ(seen.QueryFields(), (Fields{{"productId", "4"}, {"caption", "fish & chips = 1+1 ünï"}}));
    EXPECT_EQ(seen.Header("authorization"), "Bearer tok-s");
    ASSERT_EQ(seen.parts.size(), 1u);
    EXPECT_EQ(seen.parts[0].fileName, "file.dat");
    EXPECT_EQ(seen.parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(seen.parts[0].data, "PNG");

    status = 500;
    Outcome failed;
    panel->StartCoroutine(RestManager::PostStory(4, "", {'x'}, "shot.jpg", failed.Done(), failed.Failed()));
    ASSERT_TRUE(Settle(failed));
    EXPECT_EQ(failed.errors, 1);
    EXPECT_EQ(failed.error.Error, "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(failed.error.Code, 500) << "the status tells a refusal from a failure";
    EXPECT_EQ(server.requests().at(1).QueryFields(), (Fields{{"productId", "4"}, {"caption", ""}}));
}

TEST_F(OperationsTest, GetBeaconsNeverAnswersAndSendsNothing) {
    bool called = false;
    RestManager::GetBeacons([&](const std::vector<std::string>&) { called = true; });
    for (int i = 0; i < 5; ++i)
        engine->Step();
    EXPECT_FALSE(called);
    EXPECT_EQ(server.requestCount(), 0u);
}

} // namespace
