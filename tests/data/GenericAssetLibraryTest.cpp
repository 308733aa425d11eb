/*
 * Exercises an asset library that answers from its store or fetches what is missing, with every
 * download under the test's control. A miss goes to the download method, whose result passes
 * through the factory before it is stored and handed to the waiting callers. The fake download
 * only records its callbacks, so a test can check the state while a fetch is open and then let it
 * succeed, fail or arrive late.
 */
#include "data/GenericAssetLibrary.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

// The id is writable because the library assigns it after the factory has made the card from text
// alone.
struct Card : Vextan::Framework::IAsset {
    explicit Card(std::string t) : text(std::move(t)) {}
    std::int32_t Id() const override { return id; }
    void SetId(std::int32_t value) override { id = value; }
    std::int32_t id = 0;
    std::string text;
};

using Library = Vextan::Framework::GenericAssetLibrary<Card, std::string>;

struct Fetches {
    struct Pending {
        std::int32_t id;
        std::function<void(std::int32_t, std::string)> loaded;
        std::function<void()> failed;
    };
    std::vector<Pending> pending;
    // The returned function keeps a pointer to this object, so a Fetches must outlive the library
    // that uses it. The tests declare it first for that reason.
    Library::DownloadMethod Method() {
        return [this](std::int32_t id, auto loaded, auto failed) { pending.push_back({id, loaded, failed}); };
    }
};

Library::CreateMethod Factory() {
    // The text "null" stands for data that arrives but yields no asset, which is a different path
    // from a failed download.
    return [](std::string data, std::function<void(Library::AssetPtr)> created) {
        created(data == "null" ? nullptr : std::make_shared<Card>(data));
    };
}

TEST(GenericAssetLibraryTest, WaitingCallersShareOneFetchAndAreAnsweredInOrder) {
    Fetches fetches;
    int misses = 0;
    Library library(fetches.Method(), Factory(), [&] { ++misses; });
    std::vector<std::string> answers;
    // The index is captured by value because the callbacks run after the loop has ended.
    for (int i = 0; i < 3; ++i)
        library.GetAsset(
            8, [&, i](Library::AssetPtr card) { answers.push_back(std::to_string(i) + card->text); });
    ASSERT_EQ(fetches.pending.size(), 1u);
    // Misses are counted per call, not per download: three callers, one fetch.
    EXPECT_EQ(misses, 3);
    // The download reports the id 999, yet the card is stored under 8, the id that was asked for.
    fetches.pending[0].loaded(999, "hello");
    EXPECT_EQ(answers, (std::vector<std::string>{"0hello", "1hello", "2hello"}));
    EXPECT_EQ(library.GetStoredAsset(8)->Id(), 8);

    library.GetAsset(8, [&](Library::AssetPtr card) { answers.push_back(card->text); });
    EXPECT_EQ(answers.back(), "hello");
    EXPECT_EQ(fetches.pending.size(), 1u);
}

TEST(GenericAssetLibraryTest, FailuresAndEmptyFactoriesAnswerNoneAndAllowAnotherFetch) {
    Fetches fetches;
    Library library(fetches.Method(), Factory());
    std::vector<std::string> log;
    auto listener =
        Engine::Log::Listen([&](Engine::LogLevel, const std::string& text) { log.push_back(text); });
    int nones = 0;
    library.GetAsset(1, [&](Library::AssetPtr card) { nones += card ? 0 : 1; });
    fetches.pending[0].failed();
    library.GetAsset(2, [&](Library::AssetPtr card) { nones += card ? 0 : 1; });
    fetches.pending[1].loaded(2, "null");
    listener.Reset();
    EXPECT_EQ(nones, 2);
    EXPECT_NE(std::find(log.begin(), log.end(), "OnGetAssetError id=1"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "---- null assest"), log.end());
    // Id 1 failed before, so it must be fetched again, which makes three fetches with those for 1
    // and 2. An empty callback is accepted.
    library.GetAsset(1, {});
    EXPECT_EQ(fetches.pending.size(), 3u);
}

TEST(GenericAssetLibraryTest, MultipleRequestsCountEveryIdAndRefuseWhileBusy) {
    Fetches fetches;
    Library library(fetches.Method(), Factory());
    library.AddOrUpdateAsset(std::make_shared<Card>("stored")); // id 0
    std::optional<std::vector<Library::AssetPtr>> result;
    int calls = 0;
    // Id 0 is in the store and 5 is missing twice. One fetch serves both places, and the result
    // still has three entries, one for each id requested.
    std::vector<std::int32_t> ids{0, 5, 5};
    EXPECT_TRUE(library.GetMultipleAssets(&ids, [&](auto assets) {
        ++calls;
        result = assets;
    }));
    EXPECT_TRUE(library.busy());
    // Refused while the first request is open, and its callback must never run, so the count stays
    // at one.
    EXPECT_FALSE(library.GetMultipleAssets(&ids, [&](auto) { ++calls; }));
    ASSERT_EQ(fetches.pending.size(), 1u);
    fetches.pending[0].loaded(5, "five");
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), 3u);
    EXPECT_FALSE(library.busy());

    std::vector<std::int32_t> none{40, 41};
    EXPECT_FALSE(library.GetStoredAssets(&none));
    std::vector<std::int32_t> empty;
    bool answered = false;
    // An empty request is accepted and answered at once with no list, so it can't leave the
    // library busy.
    EXPECT_TRUE(library.GetMultipleAssets(&empty, [&](auto assets) { answered = !assets; }));
    EXPECT_TRUE(answered);
    EXPECT_FALSE(library.busy());
}

TEST(GenericAssetLibraryTest, WithoutADownloadMethodAMissAnswersNoneAtOnce) {
    Library library(Factory());
    library.AddOrUpdateAsset(std::string("made"), Factory());
    EXPECT_EQ(library.GetAllStoredAssets().size(), 1u);
    bool answered = false;
    // With nothing to download from, waiting would never end, so the callback gets null before
    // GetAsset returns.
    library.GetAsset(77, [&](Library::AssetPtr card) { answered = !card; });
    EXPECT_TRUE(answered);
    std::vector<std::int32_t> ids{77};
    bool multi = false;
    EXPECT_TRUE(library.GetMultipleAssets(&ids, [&](auto assets) { multi = !assets; }));
    EXPECT_TRUE(multi);
    EXPECT_FALSE(library.busy());
}

TEST(GenericAssetLibraryTest, ClearForgetsWaitersButLateAnswersAreStored) {
    Fetches fetches;
    Library library(fetches.Method(), Factory());
    int answers = 0;
    library.GetAsset(3, [&](Library::AssetPtr) { ++answers; });
    library.Clear();
    // Clear can't recall a download already under way. Its answer still fills the store, but the
    // forgotten caller hears nothing.
    fetches.pending[0].loaded(3, "late");
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(library.GetStoredAsset(3));

    // A multiple request cut off by Clear cannot finish: the library must take new ones.
    std::vector<std::int32_t> ids{8, 9};
    EXPECT_TRUE(library.GetMultipleAssets(&ids, [](auto) {}));
    EXPECT_TRUE(library.busy());
    library.Clear();
    EXPECT_FALSE(library.busy());
    bool answered = false;
    EXPECT_TRUE(library.GetMultipleAssets(&ids, [&](auto assets) { answered = assets.has_value(); }));
    // Answers whichever fetches for 8 and 9 are held, from before or after Clear, so the test
    // doesn't depend on whether Clear leads to new downloads.
    for (auto& p : fetches.pending)
        if (p.id == 8 || p.id == 9) p.loaded(p.id, "again");
    EXPECT_TRUE(answered);
}

} // namespace
