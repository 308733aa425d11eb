/*
 * Checks how SavedData collects marker and shop pictures, with the network replaced by
 * FakePictures. Its requests wait in a queue until a test calls AnswerAll, so a test can look at
 * the state while downloads are still under way. A marker is first registered and then fetched by
 * a population, which reports completion through its callback; a shop picture is asked for as soon
 * as it is added. Most checks compare how often a URL was asked for with what SavedData then
 * holds.
 */
#include "data/SavedData.h"
#include "engine/core/Engine.h"

#include "TestPictures.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <unistd.h>

namespace {

using Zentrel::Framework::Data::SavedData;

// A real picture (markers are checked on arrival), different for every URL and version.
std::vector<std::uint8_t> PictureOf(const std::string& url, const std::string& tag) {
    // Keeps the low byte of the hash; the 256 pixel bytes count up from it and wrap after 255. The
    // same URL and tag give the same bytes within a run, so a test can rebuild the picture it
    // expects instead of storing it.
    const auto seed = static_cast<std::uint8_t>(std::hash<std::string>{}(url + tag));
    TestPictures::Bytes rgba(8 * 8 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<std::uint8_t>(seed + i);
    return TestPictures::Png(8, 8, rgba);
}

// Answers marker and shop picture requests when the test says, and counts them per URL.
class FakePictures {
public:
    // A marker request has `onAnswer` set and a shop request has `onShopLoaded`; the other one is
    // null, and AnswerAll tells the two kinds apart by that.
    struct Pending {
        std::string url;
        std::string etag;
        std::function<void(SavedData::MarkerAnswer)> onAnswer;
        std::function<void(const std::string&)> onFailed;
        std::function<void(Engine::TexturePtr)> onShopLoaded;
    };
    // Both fetchers capture `this`, so the object has to stay where it was built for as long as
    // they are installed.
    FakePictures() {
        SavedData::markerFetcher() = [this](const std::string& url, const std::string& etag,
                                            const std::string&, auto onAnswer, auto onFailed) {
            ++asked[url];
            pending.push_back({url, etag, std::move(onAnswer), std::move(onFailed), nullptr});
        };
        SavedData::imageFetcher() = [this](const std::string& url, auto onLoaded, auto onFailed) {
            ++asked[url];
            pending.push_back({url, {}, nullptr, std::move(onFailed), std::move(onLoaded)});
        };
    }
    // The fetchers outlive this object; left in place, a later test's request would call into a
    // destroyed fake.
    ~FakePictures() {
        SavedData::markerFetcher() = nullptr;
        SavedData::imageFetcher() = nullptr;
    }
    // Answers everything asked so far (answers may ask again). A request carrying the current
    // tag is answered "not modified".
    void AnswerAll(const std::function<bool(const std::string&)>& succeeds,
                   const std::string& tag = "\"v1\"") {
        // An answer may trigger a new request, which appends to `pending`. Taking the queue out
        // first keeps the loop's references valid and leaves such requests for the next AnswerAll.
        auto now = std::move(pending);
        pending.clear();
        // The order of the cases matters. Refusal comes first for both kinds, then shop pictures,
        // whose `onAnswer` is null, so only markers reach the tag comparison. A marker asked for
        // with tag v1 gets "not modified" and no bytes while the tag is v1, but a full body once
        // it is v2.
        for (auto& p : now) {
            if (!succeeds(p.url))
                p.onFailed("gone: " + p.url);
            else if (p.onShopLoaded)
                p.onShopLoaded(std::make_shared<Engine::Texture>(2, 2));
            else if (p.etag == tag)
                p.onAnswer({true, {}, tag, {}});
            else if (auto body = bodies.find(p.url); body != bodies.end())
                p.onAnswer({false, body->second, tag, {}});
            else
                p.onAnswer({false, PictureOf(p.url, tag), tag, {}});
        }
    }
    // Counts requests, answered or not. Reading an unknown URL with [] adds a zero entry, so a
    // check for an empty map has to come before such reads.
    std::map<std::string, int> asked;
    std::vector<Pending> pending;
    std::map<std::string, std::vector<std::uint8_t>> bodies; // what a URL answers instead of a picture
};

bool All(const std::string&) {
    return true;
}

// googletest builds a new fixture, and with it a new engine, for each test. The expected request
// counts assume that no markers are registered at the start.
class SavedDataTest : public ::testing::Test {
protected:
    Engine::Engine engine;
};

TEST_F(SavedDataTest, EmptyPopulationCompletesAtOnceAndAsksForNothing) {
    FakePictures pictures;
    int completions = 0;
    // With nothing to fetch, the callback runs inside the call, so the count is 1 without any
    // AnswerAll.
    SavedData::PopulateProductImages([&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(pictures.asked.empty());
}

TEST_F(SavedDataTest, MarkersRegisterOnceByDecimalIdAndDownloadPerProduct) {
    FakePictures pictures;
    // The first URL of an id wins: the second call for 12 changes nothing. Product 7 shares the
    // URL of 12 but remains a marker of its own, hence two requests for a.png below.
    SavedData::AddImage(12, "http://pics/a.png");
    SavedData::AddImage(12, "http://pics/other.png");
    SavedData::AddImage(7, "http://pics/a.png");
    EXPECT_EQ(*SavedData::ProductMarkers().find("12"), "http://pics/a.png");
    EXPECT_FALSE(SavedData::CheckProductImages());

    std::vector<std::string> arrived;
    auto listening =
        SavedData::MarkerArrived().Listen([&](const std::string& key) { arrived.push_back(key); });
    int completions = 0;
    SavedData::PopulateProductImages([&] { ++completions; });
    EXPECT_EQ(pictures.asked["http://pics/a.png"], 2);
    EXPECT_EQ(SavedData::MarkersFetching(), 2);
    EXPECT_EQ(completions, 0);
    // A population started meanwhile does not ask for them a second time.
    SavedData::PopulateProductImages({});
    EXPECT_EQ(pictures.asked["http://pics/a.png"], 2);

    pictures.AnswerAll(All);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(SavedData::CheckProductImages());
    EXPECT_EQ(SavedData::MarkersFetching(), 0);
    // Answers go out in the order of the requests, so 12 arrives before 7; the ids are not sorted
    // by value.
    EXPECT_EQ(arrived, (std::vector<std::string>{"12", "7"}));
    // Held as downloaded, not decoded: without a cache folder, in memory.
    EXPECT_EQ((*SavedData::ProductImages().find("12"))->Bytes(), PictureOf("http://pics/a.png", "\"v1\""));
    EXPECT_TRUE((*SavedData::ProductImages().find("12"))->file().empty());

    // A second sign-in with the same catalogue downloads nothing.
    SavedData::PopulateProductImages([&] { ++completions; });
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(pictures.asked["http://pics/a.png"], 2);
}

TEST_F(SavedDataTest, AFailedMarkerIsLeftOutWithAWarningAndAskedForByTheNextPopulation) {
    FakePictures pictures;
    std::vector<std::string> warnings;
    auto listener = Engine::Log::Listen([&](Engine::LogLevel level, const std::string& text) {
        if (level == Engine::LogLevel::Warning) warnings.push_back(text);
    });
    SavedData::AddImage(1, "http://pics/good.png");
    SavedData::AddImage(2, "http://pics/broken.png");
    // A proxy's error page where the picture should be: not kept, never handed to the scanner.
    SavedData::AddImage(3, "http://pics/page.png");
    const std::string page = "<html>Service unavailable</html>";
    // This body is delivered as a successful answer, so product 3 passes the fetch and is turned
    // down for its content, while product 2 fails in the fetch itself.
    pictures.bodies["http://pics/page.png"] = {page.begin(), page.end()};
    int completions = 0;
    SavedData::PopulateProductImages([&] { ++completions; });
    pictures.AnswerAll([](const std::string& url) { return url.find("broken") == std::string::npos; });
    listener.Reset();

    EXPECT_EQ(completions, 1);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "The marker picture of product 2 could not be fetched; going on without it.");
    // `rfind` from position 0 tests for a prefix; the reason inside the parentheses is left open.
    EXPECT_EQ(warnings[1].rfind("The marker picture of product 3 cannot be used (", 0), 0u) << warnings[1];
    // A marker that failed keeps its key with a null picture: the inner `*` needs the entry to
    // exist, and the check is on the picture in it.
    EXPECT_TRUE(*SavedData::ProductImages().find("1"));
    EXPECT_FALSE(*SavedData::ProductImages().find("2"));
    EXPECT_FALSE(*SavedData::ProductImages().find("3"));
    EXPECT_EQ(SavedData::MarkersMissing(), 2);

    pictures.bodies.clear();
    SavedData::PopulateProductImages([&] { ++completions; });
    // Only the two missing markers are asked for again, so their counts go from 1 to 2 while
    // good.png stays at 1.
    EXPECT_EQ(pictures.asked["http://pics/broken.png"], 2);
    EXPECT_EQ(pictures.asked["http://pics/page.png"], 2);
    EXPECT_EQ(pictures.asked["http://pics/good.png"], 1);
    pictures.AnswerAll(All);
    EXPECT_EQ(SavedData::MarkersMissing(), 0);
}

// No FakePictures exists here, so no fetcher is installed; the population must not wait for an
// answer that cannot come.
TEST_F(SavedDataTest, WithoutAPictureSourceThePopulationStillCompletes) {
    SavedData::AddImage(5, "http://pics/x.png");
    int completions = 0;
    SavedData::PopulateProductImages([&] { ++completions; });
    EXPECT_EQ(completions, 1);
}

// Run 0 fills the folder, run 1 finds the same tag on the server and run 2 a new one. A plain TEST
// is used because each run needs an engine of its own.
TEST(SavedDataMarkerCache, KeptMarkersAreUsedAtOnceAndOnlyCheckedWithTheServerInTheNextRun) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("zentrel-saveddata-" + std::to_string(::getpid()));
    // Copies left in the folder would let run 0 complete without a download and break its
    // expectation of 0 completions.
    std::filesystem::remove_all(folder);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        Engine::Engine engine;
        FakePictures pictures;
        SavedData::UseMarkerCache(folder.string(), 1 << 20);
        SavedData::AddImage(1, "http://pics/one.png");
        SavedData::AddImage(2, "http://pics/two.png");
        std::vector<std::string> arrived;
        auto listening =
            SavedData::MarkerArrived().Listen([&](const std::string& key) { arrived.push_back(key); });
        int completions = 0;
        SavedData::PopulateProductImages([&] { ++completions; });
        if (run == 0) {
            EXPECT_EQ(completions, 0);
            pictures.AnswerAll(All);
        } else {
            // Present before any answer, from the kept copies; the server is only asked whether
            // they changed, with the tag they were kept with.
            EXPECT_EQ(completions, 1);
            EXPECT_TRUE(SavedData::CheckProductImages());
            ASSERT_EQ(pictures.pending.size(), 2u);
            EXPECT_EQ(pictures.pending[0].etag, "\"v1\"");
            // In the last run both pictures have changed on the server.
            pictures.AnswerAll(All, run == 2 ? "\"v2\"" : "\"v1\"");
        }
        // In runs 1 and 2 the population had completed before the server answered; the later
        // answers must not complete it a second time.
        EXPECT_EQ(completions, 1);
        const auto& one = *SavedData::ProductImages().find("1");
        EXPECT_FALSE(one->file().empty());
        EXPECT_EQ(one->heldBytes(), 0u); // only the file's name in memory
        EXPECT_EQ(one->Bytes(), PictureOf("http://pics/one.png", run == 2 ? "\"v2\"" : "\"v1\""));
        // Run 0 announces two downloads and run 1 two kept copies, as "not modified" announces
        // nothing. Run 2 announces two kept copies and then their two replacements, which makes 4.
        EXPECT_EQ(arrived.size(), run == 2 ? 4u : 2u) << "a replaced picture is announced again";
    }
    std::filesystem::remove_all(folder);
}

TEST_F(SavedDataTest, ShopPicturesDownloadOnceAndAFailedOneIsAskedForAgainByTheNextSignIn) {
    FakePictures pictures;
    SavedData::AddShopImage(3, "http://pics/shop3.png");
    SavedData::AddShopImage(3, "http://pics/shop3-again.png");
    SavedData::AddShopImage(4, "http://pics/shop4.png");
    // Three calls make two requests, sent without any population: the second URL for product 3 is
    // ignored while the first is pending.
    EXPECT_EQ(pictures.pending.size(), 2u);
    pictures.AnswerAll([](const std::string& url) { return url.find("shop3") != std::string::npos; });
    EXPECT_TRUE(*SavedData::ShopImages().find("3"));
    // Unlike a failed marker, a failed shop picture leaves no entry at all, and adding it again
    // below sends a new request.
    EXPECT_FALSE(SavedData::ShopImages().contains("4"));

    SavedData::AddShopImage(3, "http://pics/shop3.png");
    SavedData::AddShopImage(4, "http://pics/shop4.png");
    EXPECT_EQ(pictures.asked["http://pics/shop3.png"], 1);
    EXPECT_EQ(pictures.asked["http://pics/shop4.png"], 2);
    pictures.AnswerAll(All);
    EXPECT_TRUE(*SavedData::ShopImages().find("4"));
}

} // namespace
