/*
 * Checks the preferences file, the swapping of an engine's services, the keyring probe and the
 * loading of assets by name, against real files in temporary folders. PreferenceStore's static
 * calls go to the Preferences service of the running engine, so a test needs an engine alive
 * before it touches the store. A setter changes the value in memory and writes the file at once,
 * and its result says whether the write was kept. Open reads the file afresh, and tests call it a
 * second time to prove that a change reached the disk and not just memory.
 */
#include "engine/storage/PreferenceStore.h"
#include "FaultyFolders.h"
#include "ProcessThreads.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/KeyFileStore.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Resources.h"
#include "engine/storage/SecretServiceStore.h"
#include "engine/storage/SecureKeyStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Gives a test a running engine, an empty folder of its own and the path of a preferences file
// that does not exist yet. A test may point path elsewhere, and Read follows it.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zentrel-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "preferences.json").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Reads the file directly, past the store, so a check sees what is on disk and not what the
    // store remembers. A file that cannot be opened reads as an empty string.
    std::string Read() {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Built with the fixture, before SetUp, so the store's static calls have an engine to reach. A
    // test that wants an engine of its own must reset this one first.
    std::unique_ptr<Engine::Engine> engine = std::make_unique<Engine::Engine>();
    fs::path dir;
    std::string path;
};

TEST_F(PreferenceStoreTest, TypedValuesRoundTripThroughTheFile) {
    PreferenceStore::Open(path);
    PreferenceStore::SetInt("Autologin", 1);
    PreferenceStore::SetFloat("volume", 0.25f);
    PreferenceStore::SetString("locale", "el-GR");
    PreferenceStore::Open(path); // read back from disk
    EXPECT_TRUE(PreferenceStore::HasKey("Autologin"));
    EXPECT_EQ(PreferenceStore::GetInt("Autologin"), 1);
    EXPECT_FLOAT_EQ(PreferenceStore::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PreferenceStore::GetString("locale"), "el-GR");
    EXPECT_EQ(PreferenceStore::GetString("missing", "dflt"), "dflt");
    EXPECT_EQ(PreferenceStore::GetInt("locale", 7), 7); // wrong type: the default

    auto j = nlohmann::json::parse(Read());
    // The file keeps JSON types: 1 is written as a number, not as the text "1", which is how a
    // read of the wrong type can be told.
    EXPECT_TRUE(j["Autologin"].is_number_integer());
    EXPECT_TRUE(j["locale"].is_string());

    PreferenceStore::DeleteKey("locale");
    EXPECT_FALSE(PreferenceStore::HasKey("locale"));
    PreferenceStore::DeleteAll();
    // Opening again proves that DeleteAll reached the file and did not just empty the values in
    // memory.
    PreferenceStore::Open(path);
    EXPECT_FALSE(PreferenceStore::HasKey("Autologin"));
    EXPECT_EQ(Read().find("Autologin"), std::string::npos);
}

TEST_F(PreferenceStoreTest, SavingLeavesNoTemporaryFilesAndReplacesWhole) {
    PreferenceStore::Open(path);
    for (int i = 0; i < 20; ++i)
        PreferenceStore::SetInt("k" + std::to_string(i), i);
    int files = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
    // Each save must carry the keys set before it: had a save held only its own change, one key
    // would be left here, not 20.
    EXPECT_EQ(nlohmann::json::parse(Read()).size(), 20u);
}

TEST_F(PreferenceStoreTest, DamagedFileIsReportedOnceKeptAsBadAndReadAsEmpty) {
    // Three kinds of damage: JSON cut off inside a string, valid JSON whose top level is not an
    // object, and bytes that are not JSON. The rounds share one path, so each must also replace
    // the .bad file of the round before.
    for (const char* damaged : {"{\"locale\": \"en-", "[1,2,3]", "\x01\x02garbage"}) {
        { std::ofstream(path) << damaged; }
        std::vector<std::string> warnings;
        auto id = Log::Listen([&](LogLevel l, const std::string& t) {
            if (l != LogLevel::Info) warnings.push_back(t);
        });
        PreferenceStore::Open(path);
        EXPECT_FALSE(PreferenceStore::HasKey("locale"));
        EXPECT_EQ(PreferenceStore::GetString("locale", "x"), "x");
        PreferenceStore::SetString("locale", "en-GB"); // writing repairs the file
        id.Reset();
        ASSERT_EQ(warnings.size(), 1u) << damaged;
        EXPECT_NE(warnings[0].find("kept as " + path + ".bad"), std::string::npos) << warnings[0];
        EXPECT_EQ(nlohmann::json::parse(Read())["locale"], "en-GB");
        // The damaged bytes are still there to be looked at, not overwritten by that write.
        std::ifstream bad(path + ".bad", std::ios::binary);
        // The comparison with a C string covers the whole sample, since none of the samples holds
        // a zero byte.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), damaged);
    }
}

TEST_F(PreferenceStoreTest, AFolderInThePlaceOfTheFileIsNamedForWhatItIs) {
    // A folder now stands at the file's own path, so reading and replacing the file both fail
    // though nothing in it is damaged.
    fs::create_directories(path);
    std::vector<std::string> lines;
    auto id = Log::Listen([&](LogLevel l, const std::string& t) {
        if (l != LogLevel::Info) lines.push_back(t);
    });
    PreferenceStore::Open(path);
    EXPECT_FALSE(PreferenceStore::SetString("locale", "el-GR"));
    EXPECT_FALSE(PreferenceStore::SetInt("Autologin", 1));
    // The write failed but the value holds for the run, so a false result from a setter means "not
    // kept", not "not set".
    EXPECT_EQ(PreferenceStore::GetString("locale"), "el-GR");
    id.Reset();
    ASSERT_EQ(lines.size(), 2u); // what the path is, then one line for both failed writes
    EXPECT_NE(lines[0].find("is a folder"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("damaged"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("could not be saved"), std::string::npos) << lines[1];
    EXPECT_TRUE(fs::is_directory(path)); // nothing of the user's is moved or removed
}

// A config folder that refuses writes, then a full disk: each change holds for the run, says
// it was not kept, and a run of failures logs one line; the file on disk stays whole as it was.
TEST_F(PreferenceStoreTest, RefusedAndFullFoldersKeepTheRunsValuesAndTheOldFile) {
    // This folder does not exist yet, so the first SetString below succeeds only if the store
    // creates it.
    const fs::path folder = dir / "config";
    path = (folder / "preferences.json").string();
    PreferenceStore::Open(path);
    ASSERT_TRUE(PreferenceStore::SetString("Username", "first"));
    const std::string before = Read();
    std::vector<std::string> errors;
    auto id = Log::Listen([&](LogLevel l, const std::string& t) {
        if (l == LogLevel::Error) errors.push_back(t);
    });
    {
        ZentrelTest::RefusedFolder refused(folder);
        EXPECT_FALSE(PreferenceStore::SetString("Username", "second"));
        EXPECT_FALSE(PreferenceStore::SetInt("Autologin", 1));
        // The removal also holds in memory alone: Username is gone for the run, while the file
        // still has "first".
        EXPECT_FALSE(PreferenceStore::DeleteAllExcept({"locale"}));
        EXPECT_FALSE(PreferenceStore::HasKey("Username"));
    }
    EXPECT_EQ(errors.size(), 1u);
    // Read only after the block, because while the folder is refused its path leads to a plain
    // file and nothing can be opened below it.
    EXPECT_EQ(Read(), before);
    ASSERT_TRUE(PreferenceStore::SetString("Username", "third")); // a good write ends the run of failures
    const std::string third = Read();
    {
        // With the default limit of 0 bytes not even the first byte can be written, so the old
        // file survives only if the store writes somewhere else before replacing it.
        ZentrelTest::FullDisk full;
        EXPECT_FALSE(PreferenceStore::SetString("Username", "fourth"));
        EXPECT_FALSE(PreferenceStore::SetString("Username", "fifth"));
    }
    EXPECT_EQ(PreferenceStore::GetString("Username"), "fifth");
    // Three refused changes gave one line and two on the full disk gave one more. Without the good
    // write of "third" between them, all five would count as one run of failures.
    EXPECT_EQ(errors.size(), 2u);
    id.Reset();
    EXPECT_EQ(Read(), third);
    int files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 1) << "a temporary was left beside the file";
}

TEST_F(PreferenceStoreTest, KeepsOnlyTheNamedKeys) {
    PreferenceStore::Open(path);
    PreferenceStore::SetString("locale", "el-GR");
    PreferenceStore::SetString("Username", "u");
    PreferenceStore::SetInt("Autologin", 1);
    // Keeping a name that was not there must not create it, which the check of "absent" shows
    // after the file is read again.
    EXPECT_TRUE(PreferenceStore::DeleteAllExcept({"locale", "absent"}));
    PreferenceStore::Open(path);
    EXPECT_EQ(PreferenceStore::GetString("locale"), "el-GR");
    EXPECT_FALSE(PreferenceStore::HasKey("Username"));
    EXPECT_FALSE(PreferenceStore::HasKey("Autologin"));
    EXPECT_FALSE(PreferenceStore::HasKey("absent"));
}

// What a killed run left beside the file goes when the file is opened; a temporary that a live
// writer holds, and names that only look alike, stay.
TEST_F(PreferenceStoreTest, OpeningRemovesOnlyStaleTemporariesOfItsOwnFile) {
    { std::ofstream(path) << "{\"locale\": \"el-GR\"}"; }
    // A temporary's name is the file's own name, then .tmp- and six letters or digits. Both of
    // these fit, so only the lock taken below sets them apart; their age does not.
    const std::string stale = path + ".tmp-a1B2c3", held = path + ".tmp-Z9y8X7";
    // Each name misses the form in one way: three characters, seven characters, six with signs
    // among them, another file's name, and the .bad copy.
    const std::vector<std::string> alike = {path + ".tmp-abc", path + ".tmp-abcdefg", path + ".tmp-ab_cd!",
                                            (dir / "other.json.tmp-a1B2c3").string(), path + ".bad"};
    for (auto& p : alike)
        std::ofstream(p) << "x";
    std::ofstream(stale) << "{\"half";
    std::ofstream(held) << "{\"locale";
    int writer = ::open(held.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    // A flock belongs to the open file, not to the process, so the store meets this lock when it
    // opens the same name itself, even though the test runs in the same process.
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    PreferenceStore::Open(path);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(held));
    for (auto& p : alike)
        EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_EQ(PreferenceStore::GetString("locale"), "el-GR");
    ::close(writer); // its writer is gone: the next opening removes it
    PreferenceStore::Open(path);
    EXPECT_FALSE(fs::exists(held));
}

TEST_F(PreferenceStoreTest, NumbersNoIntHoldsReadAsTheDefault) {
    {
        // An int ends at 2147483647, so big is too high, low is under -2147483648, and huge fits
        // only an unsigned 64-bit number. The edge value is one past the end and is also what the
        // largest int becomes when rounded to a float, so a range check done in float would let it
        // in.
        std::ofstream(path) << R"({"float": 1e30, "big": 3000000000, "low": -3000000000,)"
                            << R"( "huge": 18446744073709551615, "edge": 2147483648.0,)"
                            << R"( "min": -2147483648, "whole": 7.0, "max": 2147483647})";
    }
    PreferenceStore::Open(path);
    for (const char* key : {"float", "big", "low", "huge", "edge"}) {
        SCOPED_TRACE(key);
        // The key must be present, so that the 42 below comes from the range check and not from a
        // missing key.
        EXPECT_TRUE(PreferenceStore::HasKey(key));
        EXPECT_EQ(PreferenceStore::GetInt(key, 42), 42);
    }
    EXPECT_EQ(PreferenceStore::GetInt("min", 0), INT32_MIN);
    EXPECT_EQ(PreferenceStore::GetInt("max", 0), INT32_MAX);
    // A number written with a fraction part still reads as an int when it is whole and in range.
    EXPECT_EQ(PreferenceStore::GetInt("whole", 0), 7);
}

class MemoryPreferences : public Preferences {
public:
    const std::string& path() const override { return m_Path; }
    bool HasKey(const std::string& key) override { return m_Values.count(key) > 0; }
    int GetInt(const std::string& key, int d) override { return HasKey(key) ? std::stoi(m_Values[key]) : d; }
    float GetFloat(const std::string& key, float d) override {
        return HasKey(key) ? std::stof(m_Values[key]) : d;
    }
    std::string GetString(const std::string& key, const std::string& d) override {
        return HasKey(key) ? m_Values[key] : d;
    }
    bool SetInt(const std::string& key, int v) override { return SetString(key, std::to_string(v)); }
    bool SetFloat(const std::string& key, float v) override { return SetString(key, std::to_string(v)); }
    bool SetString(const std::string& key, const std::string& v) override {
        m_Values[key] = v;
        return true;
    }
    bool DeleteKey(const std::string& key) override {
        m_Values.erase(key);
        return true;
    }
    // With nothing on the kept list, the search finds no key there and every entry is erased.
    bool DeleteAll() override { return DeleteAllExcept({}); }
    bool DeleteAllExcept(const std::vector<std::string>& kept) override {
        std::erase_if(m_Values,
                      [&](const auto& kv) { return std::ranges::find(kept, kv.first) == kept.end(); });
        return true;
    }
    bool Save() override { return true; }

private:
    // Not a path to any file: a test compares it to learn which store is answering.
    std::string m_Path = "(memory)";
    std::map<std::string, std::string> m_Values;
};

// The names app code uses reach the running engine's services: fakes in one engine, the desktop
// back ends in the next, and nothing of the first is seen by the second.
TEST_F(PreferenceStoreTest, FakesInOneEngineAndTheDesktopInTheNextShareNothing) {
    // The fixture's engine has to end first, so that the ones made below are each the only engine
    // running.
    engine.reset();
    // The desktop back ends take their folders from these paths, so they are set before any engine
    // starts and keep the test away from the user's own files.
    Paths::SetConfigPath((dir / "config").string());
    Paths::SetPersistentDataPath((dir / "data").string());
    {
        Engine::Engine fakes;
        fakes.services().SetDesktopDefaults(false); // reaching anything not faked would throw
        fakes.services().Set<Preferences>(std::make_unique<MemoryPreferences>());
        // The real key file store serves here, in a folder of its own. The engine takes ownership
        // of both objects.
        fakes.services().Set<SecureKeyStore>(std::make_unique<KeyFileStore>((dir / "fake-keys").string()));
        PreferenceStore::SetString("locale", "el-GR");
        EXPECT_EQ(PreferenceStore::Path(), "(memory)");
        ASSERT_TRUE(SecureKeyStore::Instance().GetOrCreateKey("k").has_value());
        EXPECT_THROW(HttpClient::Instance(), std::logic_error);
    }
    EXPECT_THROW(PreferenceStore::HasKey("locale"), std::logic_error); // no engine, no store
    {
        Engine::Engine desktop;
        EXPECT_EQ(PreferenceStore::Path(), (dir / "config" / "preferences.json").string());
        EXPECT_FALSE(PreferenceStore::HasKey("locale"));
        EXPECT_FALSE(fs::exists(dir / "config" / "preferences.json")); // nothing written by the fake
        EXPECT_EQ(HttpClient::Instance().activeCount(), 0u);
        HttpSettings quick;
        quick.stallSeconds = 1;
        HttpClient::Configure(quick);
        EXPECT_EQ(HttpClient::Settings().stallSeconds, 1);
        // No session bus here: the keyring's module is found but finds no Secret Service, so the
        // keys go to the key file, with no word of a missing module.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        std::vector<std::string> warnings;
        auto listener = Engine::Log::Listen([&](Engine::LogLevel level, const std::string& line) {
            if (level == Engine::LogLevel::Warning) warnings.push_back(line);
        });
        // The pointer form of dynamic_cast gives null on another type, which tells which store was
        // chosen without a throw.
        EXPECT_NE(dynamic_cast<KeyFileStore*>(&SecureKeyStore::Instance()), nullptr);
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
    Engine::Engine next;
    EXPECT_NE(HttpClient::Settings().stallSeconds, 1); // settings belonged to the last engine's client
}

// The desktop key store takes the keyring only where one can answer, and finding out starts no
// thread: GLib's D-Bus threads, once libsecret has started them, run until the process ends.
TEST(SecretServiceStoreTest, ABusWithNoKeyringIsToldWithoutStartingAThread) {
    const char* had = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied before the variable is changed, since setenv may make the old pointer's text invalid.
    // Afterwards had serves only to tell an unset variable from an empty one.
    const std::string previous = had ? had : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zentrel-test-bus", 1);
    const auto before = ProcessThreads::Running();
    // An EXPECT and not an ASSERT, so a failure still reaches the lines that put the variable
    // back.
    EXPECT_FALSE(SecretServiceStore::IsAvailable());
    const auto after = ProcessThreads::Running();
    EXPECT_EQ(after, before) << ProcessThreads::DescribeNew(before, after);
    if (had)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST(ResourcesTest, LoadsByNameWithoutExtensionAndStaysInsideTheAssets) {
    auto dir = fs::temp_directory_path() / ("zentrel-res-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Localisation");
    { std::ofstream(dir / "Localisation" / "en-GB.json") << "{\"A\":\"B\"}"; }
    { std::ofstream(dir.parent_path() / "outside.json") << "secret"; }
    Paths::SetResourcesPath(dir.string());
    EXPECT_EQ(Resources::LoadText("Localisation/en-GB").value_or(""), "{\"A\":\"B\"}");
    EXPECT_FALSE(Resources::LoadText("Localisation/xx-XX").has_value());
    // That file really exists one level above the assets, so an empty result means the name was
    // refused, not that there was nothing to load.
    EXPECT_FALSE(Resources::LoadText("../outside").has_value());
    EXPECT_FALSE(Resources::LoadText("/etc/passwd").has_value());
    fs::remove_all(dir);
    // It lies beside the assets folder, so removing that folder does not take it away.
    fs::remove(dir.parent_path() / "outside.json");
}

} // namespace
