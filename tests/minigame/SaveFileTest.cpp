#include "FaultyFolders.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Paths.h"
#include "minigame/PlayerData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using Zentrel::Minigame::PlayerData;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    // A file that can't be opened yields an empty string, not an error, so a missing golden file
    // shows up as a failed expectation in the test that uses it.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void WriteFile(const fs::path& p, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the caller can read the file
    // at once. An existing file is truncated first.
    std::ofstream(p, std::ios::binary) << bytes;
}
std::string Golden(const char* name) {
    return ReadFile(fs::path(ZENTREL_SOURCE_DIR) / "tests/minigame/data" / name);
}

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run in parallel processes out of each
        // other's directory.
        dir = fs::temp_directory_path() / ("zentrel-save-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a crashed earlier run may have left a directory of the same
        // name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Engine::Paths::SetPersistentDataPath(dir.string());
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path file() const { return dir / "gameData.sv"; }
    fs::path bad() const { return dir / "gameData.sv.bad"; }

    static void ExpectFresh(const PlayerData& d) {
        EXPECT_EQ(d.score, 0);
        EXPECT_EQ(d.highScore, 0);
        EXPECT_EQ(d.cash, 100.0f);
        EXPECT_TRUE(d.unlockedSkinItems.empty());
        EXPECT_EQ(d.selectedSkinID, 0);
        EXPECT_TRUE(d.soundSetting);
    }

    // Constructed before SetUp and destroyed after TearDown, so an engine exists for the whole
    // test.
    Engine::Engine engine; // the saved record belongs to the running engine
    fs::path dir;
};

TEST_F(SaveFileTest, NoFileGivesANewRecordAndWritesNothing) {
    PlayerData::Create();
    ExpectFresh(PlayerData::Instance());
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SaveFileTest, RoundTripThroughTheFile) {
    auto& d = PlayerData::Instance();
    d.highScore = 412;
    d.cash = 73.5f;
    d.unlockedSkinItems = {3, 1, 4};
    d.selectedSkinID = 4;
    d.soundSetting = false;
    ASSERT_TRUE(d.SaveData());
    PlayerData::Forget();
    PlayerData::Create();
    auto& back = PlayerData::Instance();
    EXPECT_EQ(back.highScore, 412);
    // 73.5 is exact in binary, as are 12.5 and 1024.25 in the golden cases, so plain equality
    // works on these floats.
    EXPECT_EQ(back.cash, 73.5f);
    EXPECT_EQ(back.unlockedSkinItems, (std::vector<std::int32_t>{3, 1, 4}));
    EXPECT_EQ(back.selectedSkinID, 4);
    EXPECT_FALSE(back.soundSetting);
    // Nothing is left beside it from the atomic write.
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(SaveFileTest, WritesTheLayoutEarlierVersionsWrote) {
    // The golden file is made byte by byte from the published record layout, not by our writer.
    EXPECT_EQ(PlayerData().Encode(), Golden("golden-empty-list.sv"));
}

struct GoldenCase {
    const char* file;
    std::int32_t score, highScore;
    float cash;
    std::vector<std::int32_t> skins;
    std::int32_t selected;
    bool sound;
};

TEST_F(SaveFileTest, GoldenFilesStayReadable) {
    const GoldenCase cases[] = {
        {"golden-empty-list.sv", 0, 0, 100.0f, {}, 0, true},
        // Array of capacity 4 holding 2 items, with unusual object ids.
        {"golden-capacity.sv", 0, 37, 12.5f, {2, 5}, 5, false},
        // A namespaced class name in another library.
        {"golden-namespace.sv", 3, 250, 1024.25f, {1, 2, 3}, 3, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(file(), Golden(c.file));
        PlayerData::Create();
        auto& d = PlayerData::Instance();
        EXPECT_EQ(d.score, c.score);
        EXPECT_EQ(d.highScore, c.highScore);
        EXPECT_EQ(d.cash, c.cash);
        EXPECT_EQ(d.unlockedSkinItems, c.skins);
        EXPECT_EQ(d.selectedSkinID, c.selected);
        EXPECT_EQ(d.soundSetting, c.sound);
        // The first case expects the same values as a fresh record, so only this check tells a
        // decoded file from a refused one.
        EXPECT_FALSE(fs::exists(bad()));
    }
}

TEST_F(SaveFileTest, EveryTruncationIsRefused) {
    PlayerData d;
    d.unlockedSkinItems = {7, 8};
    const std::string full = d.Encode();
    // Shows that the complete bytes decode. Otherwise the loop below would pass even if Decode
    // refused everything.
    ASSERT_TRUE(PlayerData::Decode(full));
    for (std::size_t n = 0; n < full.size(); ++n)
        EXPECT_FALSE(PlayerData::Decode(full.substr(0, n))) << "prefix of " << n << " bytes";
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    auto at = s.find(from);
    // A pattern that isn't found fails the test, because the unchanged bytes would be a valid save
    // and not the damage the case is named after.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

TEST_F(SaveFileTest, HostileFilesAreKeptAsBadAndTheGameStartsFresh) {
    PlayerData good;
    good.highScore = 9;
    good.unlockedSkinItems = {1, 2};
    const std::string bytes = good.Encode();
    PlayerData nan;
    nan.cash = std::numeric_limits<float>::quiet_NaN();
    PlayerData inf;
    inf.cash = std::numeric_limits<float>::infinity();
    const std::string arrayTail = std::string("\x0f\x04\0\0\0\x02\0\0\0\x08", 10);
    // A megabyte of library records in front of the skin list's reference: each was once read by
    // one more level of recursion and compared with every earlier one.
    std::string libraries;
    for (std::int32_t id = 100; libraries.size() + bytes.size() < 1'040'000; ++id)
        libraries += std::string("\x0c", 1) + std::string(reinterpret_cast<const char*>(&id), 4) + '\0';
    const std::string listReference("\x09\x03\0\0\0", 5);

    const std::pair<const char*, std::string> cases[] = {
        {"truncated", bytes.substr(0, bytes.size() / 2)},
        {"huge array length",
         Replace(bytes, arrayTail, std::string("\x0f\x04\0\0\0\xff\xff\xff\x7f\x08", 10))},
        {"huge string length", Replace(bytes, std::string("\x0c\x02\0\0\0\x49", 6),
                                       std::string("\x0c\x02\0\0\0\xff\xff\xff\xff\x07", 10))},
        {"wrong record type", Replace(bytes, "PlayerData", "PlayerList")},
        {"class record without types", Replace(bytes, std::string("\x05\x01\0\0\0\x0aPlayerData", 16),
                                               std::string("\x03\x01\0\0\0\x0aPlayerData", 16))},
        {"NaN cash", nan.Encode()},
        {"infinite cash", inf.Encode()},
        {"size beyond the array", Replace(bytes, std::string("\x09\x04\0\0\0\x02\0\0\0", 9),
                                          std::string("\x09\x04\0\0\0\x03\0\0\0", 9))},
        {"nested libraries", Replace(bytes, listReference, libraries + listReference)},
        {"no MessageEnd", bytes.substr(0, bytes.size() - 1)},
        {"bytes after MessageEnd", bytes + "x"},
        {"not a save file at all", "{\"cash\": 100}"},
        {"empty", ""},
    };
    for (auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        fs::remove(bad());
        WriteFile(file(), content);
        PlayerData::Create();
        ExpectFresh(PlayerData::Instance());
        EXPECT_FALSE(fs::exists(file()));
        ASSERT_TRUE(fs::exists(bad()));
        EXPECT_EQ(ReadFile(bad()), content);
    }
}

TEST_F(SaveFileTest, ClearDeletesTheFileAndStartsANewRecord) {
    auto& d = PlayerData::Instance();
    d.highScore = 5;
    d.SaveData();
    PlayerData::Clear();
    EXPECT_FALSE(fs::exists(file()));
    ExpectFresh(PlayerData::Instance());
    // Clearing with no file is no failure.
    PlayerData::Clear();
    ExpectFresh(PlayerData::Instance());
}

// A full disk: the save says it failed, the file keeps the last good record, and the record in
// memory is not thrown away for that older file by the next load; the next save writes it.
TEST_F(SaveFileTest, AFailedSaveKeepsTheRecordAndIsWrittenByTheNextOne) {
    auto& d = PlayerData::Instance();
    d.highScore = 10;
    ASSERT_TRUE(d.SaveData());
    d.highScore = 50;
    {
        ZentrelTest::FullDisk full;
        EXPECT_FALSE(d.SaveData());
        EXPECT_TRUE(PlayerData::HasUnsavedChanges());
        PlayerData::Create(); // the scene visited again: the file is older than the game
        EXPECT_EQ(PlayerData::Instance().highScore, 50);
        EXPECT_TRUE(PlayerData::HasUnsavedChanges());
    }
    ASSERT_TRUE(PlayerData::Decode(ReadFile(file())));
    EXPECT_EQ(PlayerData::Decode(ReadFile(file()))->highScore, 10);
    PlayerData::Create(); // room again: written now
    EXPECT_FALSE(PlayerData::HasUnsavedChanges());
    EXPECT_EQ(PlayerData::Decode(ReadFile(file()))->highScore, 50);
    EXPECT_FALSE(fs::exists(bad()));
}

// A writer killed (SIGKILL) at any moment of a save: the file always holds a whole record, the
// last one finished or the one being written, and what the kill left beside it is gone at the
// next load.
TEST_F(SaveFileTest, AKillDuringASaveLeavesThePreviousSaveLoadable) {
    PlayerData first;
    first.highScore = 0;
    ASSERT_TRUE(first.SaveData());
    std::mt19937 random(std::random_device{}());
    int leftOver = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        const std::int32_t base = PlayerData::Decode(ReadFile(file()))->highScore;
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves one higher score after another, saying on the pipe each one that finished.
            ::close(done[0]);
            PlayerData d;
            for (std::int32_t i = 1; i < 100000; ++i) {
                d.highScore = base + i;
                if (!d.SaveData() || ::write(done[1], &d.highScore, sizeof d.highScore) < 0) ::_exit(1);
            }
            ::_exit(0);
        }
        ::close(done[1]);
        std::int32_t finished = base;
        // Wait for the first finished save, then kill at a random moment of the following ones.
        ASSERT_EQ(::read(done[0], &finished, sizeof finished), static_cast<ssize_t>(sizeof finished));
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        for (std::int32_t n; ::read(done[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);)
            finished = n;
        ::close(done[0]);

        auto stored = PlayerData::Decode(ReadFile(file()));
        ASSERT_TRUE(stored) << "the save file is not whole after the kill";
        EXPECT_GE(stored->highScore, finished);
        EXPECT_LE(stored->highScore, finished + 1); // at most the save the kill interrupted
        for (auto& e : fs::directory_iterator(dir))
            leftOver += e.path().filename().string().starts_with("gameData.sv.tmp-");
    }
    // The next start of the game: the record loads, and nothing unfinished is left.
    PlayerData::Forget();
    PlayerData::Create();
    EXPECT_EQ(PlayerData::Instance().highScore, PlayerData::Decode(ReadFile(file()))->highScore);
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 1) << "temporaries left by " << leftOver << " kills are still there";
    EXPECT_FALSE(fs::exists(bad()));
}

} // namespace
