/*
 * Drives a cache of fetched bodies through real files in a temporary folder: entries are stored
 * under a URL, found again, then damaged, aged or blocked on disk. The fixture gives a test its
 * own folder and a way to collect log lines that are not Info, and the checks look at both the
 * cache's answers and the folder. What one cache instance leaves to the next goes through that
 * folder, so opening it again stands in for a restart. Find turns away a bad header or a wrong
 * length, while a changed byte shows only in ReadBody, so either can come back empty.
 */
#include "engine/storage/DiskCache.h"
#include "FaultyFolders.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Engine::DiskCache;

std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t fill) {
    return std::vector<std::uint8_t>(size, fill);
}

class DiskCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs side by side out of each other's folder. The
        // folder is only named here, so a cache opened on it must cope with a path that does not
        // exist yet.
        folder =
            fs::temp_directory_path() / ("zentrel-diskcache-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
    }
    void TearDown() override {
        std::error_code ec;
        // Owner rights come first, because remove_all cannot empty a folder its user may not write
        // to. The error_code forms keep a missing folder from throwing out of the teardown.
        fs::permissions(folder, fs::perms::owner_all, ec);
        fs::remove_all(folder, ec);
    }
    std::vector<std::string> Warnings(const std::function<void()>& action) {
        std::vector<std::string> warnings;
        // The callback writes to warnings by reference, so the handle is declared after the vector
        // and is destroyed before it.
        auto listener = Engine::Log::Listen([&](Engine::LogLevel level, const std::string& text) {
            if (level != Engine::LogLevel::Info) warnings.push_back(text);
        });
        action();
        return warnings;
    }
    fs::path folder;
};

TEST_F(DiskCacheTest, AnEntryKeepsItsBodyAndValidatorsAcrossInstances) {
    {
        DiskCache cache(folder.string(), 1 << 20);
        ASSERT_TRUE(cache.Store("http://h/a.jpg", Bytes(1000, 7), "\"a1\"", "Wed, 30 Dec 2026 12:00:00 GMT"));
        EXPECT_FALSE(cache.Find("http://h/b.jpg"));
    }
    DiskCache cache(folder.string(), 1 << 20);
    auto entry = cache.Find("http://h/a.jpg");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->etag, "\"a1\"");
    EXPECT_EQ(entry->lastModified, "Wed, 30 Dec 2026 12:00:00 GMT");
    EXPECT_EQ(DiskCache::ReadBody(entry->file), Bytes(1000, 7));

    // A new body replaces the old one and drops what was derived from it.
    const std::string derived = cache.DerivedFile("http://h/a.jpg", "features");
    // The cache only names this file and the test writes it. The unnamed stream closes at the end
    // of the statement, so the file is complete before the next Store has to remove it.
    std::ofstream(derived) << "features of the old picture";
    ASSERT_TRUE(cache.Store("http://h/a.jpg", Bytes(10, 9), "\"a2\"", ""));
    EXPECT_FALSE(fs::exists(derived));
    EXPECT_EQ(DiskCache::ReadBody(cache.Find("http://h/a.jpg")->file), Bytes(10, 9));
}

TEST_F(DiskCacheTest, DamagedEntriesAreIgnoredWithOneLogLine) {
    DiskCache cache(folder.string(), 1 << 20);
    struct Case {
        const char* name;
        std::function<void(const std::string& file)> damage;
        bool found; // the header still reads: only the body check catches it
    };
    const Case cases[] = {
        {"cut short", [](const std::string& f) { fs::resize_file(f, fs::file_size(f) - 10); }, false},
        {"not ours", [](const std::string& f) { std::ofstream(f, std::ios::trunc) << "<html>oops</html>"; },
         false},
        {"empty", [](const std::string& f) { std::ofstream(f, std::ios::trunc); }, false},
        {"flipped byte",
         [](const std::string& f) {
             // Opening with both in and out keeps the content, where out alone would truncate it.
             // The length stays the same and the stored bytes are all 1, so the X changes a byte
             // without making the file shorter.
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(-5, std::ios::end);
             io.put('X');
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round uses the same URL, so this also shows that a damaged entry can be replaced by
        // a new Store.
        auto stored = cache.Store("http://h/x.jpg", Bytes(500, 1), "\"x\"", "");
        ASSERT_TRUE(stored);
        c.damage(stored->file);
        std::optional<DiskCache::Entry> found;
        const auto warnings = Warnings([&] { found = cache.Find("http://h/x.jpg"); });
        EXPECT_EQ(found.has_value(), c.found);
        if (found)
            EXPECT_FALSE(DiskCache::ReadBody(found->file));
        else
            EXPECT_EQ(warnings, (std::vector<std::string>{
                                    "The cached copy of http://h/x.jpg is damaged; it is fetched again."}));
    }
}

TEST_F(DiskCacheTest, PastItsBoundTheEntriesUsedLongestAgoGoFirst) {
    DiskCache cache(folder.string(), 10'000);
    // An hour back keeps all the set times in the past: entry 0 is 60 minutes old and entry 3 is
    // 57, so a use now is later than any of them.
    const auto start = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 0; i < 4; ++i) {
        const std::string url = "http://h/" + std::to_string(i);
        ASSERT_TRUE(cache.Store(url, Bytes(2000, std::uint8_t(i)), "", ""));
        // Distinct ages without sleeping: entry i was last used i minutes after the start.
        fs::last_write_time(cache.Find(url)->file, start + std::chrono::minutes(i));
    }
    // Used now: the youngest of all.
    ASSERT_TRUE(cache.Find("http://h/0"));
    // The bodies alone would come to 4 * 2000 + 3000 = 11000, over the bound of 10000. Entry 0 was
    // just used, so 1 and then 2 are the oldest. Both are expected to go, although the bodies left
    // after dropping entry 1 would add up to 9000.
    ASSERT_TRUE(cache.Store("http://h/4", Bytes(3000, 4), "", ""));
    EXPECT_TRUE(cache.Find("http://h/0"));
    EXPECT_FALSE(cache.Find("http://h/1"));
    EXPECT_FALSE(cache.Find("http://h/2"));
    EXPECT_TRUE(cache.Find("http://h/3"));
    EXPECT_TRUE(cache.Find("http://h/4"));
    EXPECT_LE(cache.sizeBytes(), 10'000u);
    // An entry larger than the whole bound is not kept at all.
    EXPECT_FALSE(cache.Store("http://h/huge", Bytes(20'000, 5), "", ""));
}

TEST_F(DiskCacheTest, AFolderThatRefusesWritesOrAFullDiskIsSaidOnceAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>()> fault;
        const char* reason; // the system's, as the log line gives it
    };
    const Case cases[] = {
        {"refused", [this] { return std::make_shared<ZentrelTest::RefusedFolder>(folder); },
         "Not a directory"},
        {"full", [] { return std::make_shared<ZentrelTest::FullDisk>(64); }, "File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        DiskCache cache(folder.string(), 1 << 20);
        ASSERT_TRUE(cache.Store("http://h/kept", Bytes(100, 3), "\"k\"", ""));
        std::vector<std::string> warnings;
        {
            // The shared_ptr<void> still runs the destructor of the type it was made with, so the
            // fault ends with this block. The checks below need that: until then a refused folder
            // is a plain file and cannot be listed.
            auto fault = c.fault();
            warnings = Warnings([&] {
                EXPECT_FALSE(cache.Store("http://h/a", Bytes(1000, 1), "", ""));
                EXPECT_FALSE(cache.Store("http://h/b", Bytes(1000, 1), "", ""));
            });
        }
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(std::string("(") + c.reason + ")"), std::string::npos) << warnings[0];
        // What was kept before stays whole, and no temporary is left beside it.
        auto kept = cache.Find("http://h/kept");
        ASSERT_TRUE(kept);
        EXPECT_EQ(DiskCache::ReadBody(kept->file), Bytes(100, 3));
        EXPECT_FALSE(cache.Find("http://h/a"));
        for (const auto& file : fs::directory_iterator(folder))
            EXPECT_EQ(file.path().filename().string().find(".tmp-"), std::string::npos) << file.path();
    }
}

TEST_F(DiskCacheTest, TemporariesLeftByACrashAreClearedAtTheNextOpenUnlessFresh) {
    fs::create_directories(folder);
    const auto stale = folder / "0123456789abcdef.entry.tmp-AAAAAA";
    const auto fresh = folder / "0123456789abcdef.entry.tmp-BBBBBB";
    std::ofstream(stale) << "half an entry";
    std::ofstream(fresh) << "another run writing now";
    // Only the age tells the two temporaries apart, as their names have the same form.
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(1));
    DiskCache cache(folder.string(), 1 << 20);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
}

TEST_F(DiskCacheTest, AWriteCutShortLeavesTheOldEntryWhole) {
    DiskCache cache(folder.string(), 1 << 20);
    ASSERT_TRUE(cache.Store("http://h/a", Bytes(100, 1), "\"old\"", ""));
    // What a crash in the middle of the next write leaves: a temporary file beside the entry.
    const std::string file = cache.Find("http://h/a")->file;
    // Written after the cache was opened, so the clearing done at opening plays no part: Find
    // itself must pass over the temporary and its newer validator.
    std::ofstream(file + ".tmp-ABCDEF", std::ios::binary) << "zentrel-cache 1\nhttp://h/a\n\"new\"\n";
    auto entry = cache.Find("http://h/a");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->etag, "\"old\"");
    EXPECT_EQ(DiskCache::ReadBody(entry->file), Bytes(100, 1));
}

} // namespace
