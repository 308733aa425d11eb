/*
 * Drives the static SavedData store through its product markers, product pictures and shop
 * pictures, with requests held in memory instead of downloaded. A test installs a FakePictures,
 * adds URLs, and answers the collected requests by hand, so it can check the state both before and
 * after the answers arrive. The fetcher is a static hook: FakePictures fills it on construction
 * and empties it on destruction, so it must be alive for as long as the store may ask for
 * pictures.
 */
#include "data/SavedData.h"
#include "engine/core/Engine.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Zentrel::Framework::Data::SavedData;

// Answers picture requests when the test says, and counts them per URL.
class FakePictures {
public:
    struct Pending {
        std::string url;
        std::function<void(Engine::TexturePtr)> onLoaded;
        std::function<void(const std::string&)> onFailed;
    };
    FakePictures() {
        // The lambda captures `this`, so the hook must not outlive the object; the destructor
        // clears it for that reason.
        SavedData::imageFetcher() = [this](const std::string& url, auto onLoaded, auto onFailed) {
            ++asked[url];
            pending.push_back({url, std::move(onLoaded), std::move(onFailed)});
        };
    }
    ~FakePictures() { SavedData::imageFetcher() = nullptr; }
    // Answers everything asked so far (answers may ask again).
    void AnswerAll(const std::function<bool(const std::string&)>& succeeds) {
        // The list is taken over before any callback runs. A failure callback may ask again, which
        // appends to `pending` and would upset a loop over that same vector. Such new requests
        // wait for the next call.
        auto now = std::move(pending);
        pending.clear();
        for (auto& p : now) {
            if (succeeds(p.url))
                p.onLoaded(std::make_shared<Engine::Texture>(2, 2));
            else
                p.onFailed("gone: " + p.url);
        }
    }
    std::map<std::string, int> asked;
    std::vector<Pending> pending;
};

class SavedDataTest : public ::testing::Test {
protected:
    Engine::Engine engine;
};

TEST_F(SavedDataTest, EmptyPopulationCompletesAtOnceAndAsksForNothing) {
    FakePictures pictures;
    int completions = 0;
    SavedData::PopulateProductImages([&] { ++completions; });
    // No answer was given before this check, so the callback has to run inside
    // PopulateProductImages itself.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(pictures.asked.empty());
}

TEST_F(SavedDataTest, MarkersRegisterOnceByDecimalIdAndDownloadPerProduct) {
    FakePictures pictures;
    SavedData::AddImage(12, "http://pics/a.png");
    // A second URL for an id already registered is ignored; the first one stays under key "12".
    SavedData::AddImage(12, "http://pics/other.png");
    SavedData::AddImage(7, "http://pics/a.png");
    EXPECT_EQ(*SavedData::ProductMarkers().find("12"), "http://pics/a.png");
    EXPECT_FALSE(SavedData::CheckProductImages());

    int completions = 0;
    SavedData::PopulateProductImages([&] { ++completions; });
    // Products 12 and 7 share one URL and still make two requests: downloads are counted per
    // product, not per URL.
    EXPECT_EQ(pictures.asked["http://pics/a.png"], 2);
    EXPECT_EQ(pictures.pending.size(), 2u);
    EXPECT_EQ(completions, 0);
    pictures.AnswerAll([](const std::string&) { return true; });
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(SavedData::CheckProductImages());
    std::vector<std::string> order;
    for (const auto& [key, picture] : SavedData::ProductImages())
        order.push_back(key);
    // Numeric order would put 7 first. The expected order fits both the order of adding and the
    // order of the keys as text.
    EXPECT_EQ(order, (std::vector<std::string>{"12", "7"}));

    // A second sign-in with the same catalogue downloads nothing.
    SavedData::PopulateProductImages([&] { ++completions; });
    // The count goes from 1 to 2 without another AnswerAll, so a population with nothing left to
    // fetch completes inside the call.
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(pictures.asked["http://pics/a.png"], 2);
}

TEST_F(SavedDataTest, AFailingMarkerIsRetriedThenLeftOutWithAWarning) {
    FakePictures pictures;
    std::vector<std::string> warnings;
    auto listener = Engine::Log::Listen([&](Engine::LogLevel level, const std::string& text) {
        if (level == Engine::LogLevel::Warning) warnings.push_back(text);
    });
    SavedData::AddImage(1, "http://pics/good.png");
    SavedData::AddImage(2, "http://pics/broken.png");
    int completions = 0;
    SavedData::PopulateProductImages([&] { ++completions; });
    auto good = [](const std::string& url) { return url.find("good") != std::string::npos; };
    // One round answers one batch, and the retry asked for by a failure lands in the next. The
    // bound ends the loop even if completion never comes.
    for (int round = 0; round < SavedData::MarkerPictureAttempts && completions == 0; ++round)
        pictures.AnswerAll(good);
    listener.Reset();

    EXPECT_EQ(completions, 1);
    EXPECT_EQ(pictures.asked["http://pics/broken.png"], SavedData::MarkerPictureAttempts);
    EXPECT_TRUE(pictures.pending.empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "The marker picture of product 2 could not be fetched; going on without it.");
    EXPECT_TRUE(*SavedData::ProductImages().find("1"));
    // The failed product keeps its key with an empty picture, so the lookup finds an entry that
    // holds nothing.
    EXPECT_FALSE(*SavedData::ProductImages().find("2"));

    // The next population asks for the missing picture again.
    SavedData::PopulateProductImages([&] { ++completions; });
    // This request stays unanswered, so the count rises by exactly one and no retries follow.
    EXPECT_EQ(pictures.asked["http://pics/broken.png"], SavedData::MarkerPictureAttempts + 1);
    EXPECT_EQ(pictures.asked["http://pics/good.png"], 1);
}

TEST_F(SavedDataTest, WithoutAPictureSourceThePopulationStillCompletes) {
    // No FakePictures is built in this test, so nothing is there to answer a request.
    SavedData::AddImage(5, "http://pics/x.png");
    int completions = 0;
    SavedData::PopulateProductImages([&] { ++completions; });
    EXPECT_EQ(completions, 1);
}

TEST_F(SavedDataTest, ShopPicturesDownloadOnceAndAFailureLeavesNoPicture) {
    FakePictures pictures;
    SavedData::AddShopImage(3, "http://pics/shop3.png");
    SavedData::AddShopImage(3, "http://pics/shop3-again.png");
    SavedData::AddShopImage(4, "http://pics/shop4.png");
    // Shop pictures are requested by AddShopImage itself, with no population step. Three calls
    // leave two requests because shop 3 was already known.
    EXPECT_EQ(pictures.pending.size(), 2u);
    pictures.AnswerAll([](const std::string& url) { return url.find("shop3") != std::string::npos; });
    EXPECT_TRUE(*SavedData::ShopImages().find("3"));
    ASSERT_TRUE(SavedData::ShopImages().contains("4"));
    EXPECT_FALSE(*SavedData::ShopImages().find("4"));
}

} // namespace
