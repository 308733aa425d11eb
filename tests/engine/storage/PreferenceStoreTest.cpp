#include "engine/storage/PreferenceStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/KeyFileStore.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Resources.h"
#include "engine/storage/SecureKeyStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace Engine;
namespace fs = std::filesystem;

namespace {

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
    std::string Read() {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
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
    EXPECT_TRUE(j["Autologin"].is_number_integer());
    EXPECT_TRUE(j["locale"].is_string());

    PreferenceStore::DeleteKey("locale");
    EXPECT_FALSE(PreferenceStore::HasKey("locale"));
    PreferenceStore::DeleteAll();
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
    EXPECT_EQ(nlohmann::json::parse(Read()).size(), 20u);
}

TEST_F(PreferenceStoreTest, DamagedFileIsReportedOnceAndReadAsEmpty) {
    for (const char* damaged : {"{\"locale\": \"en-", "[1,2,3]", "\x01\x02garbage"}) {
        { std::ofstream(path) << damaged; }
        std::vector<std::string> warnings;
        auto id = Log::Listen([&](LogLevel l, const std::string& t) {
            if (l != LogLevel::Info) warnings.push_back(t);
        });
        PreferenceStore::Open(path);
        EXPECT_FALSE(PreferenceStore::HasKey("locale"));
        EXPECT_EQ(PreferenceStore::GetString("locale", "x"), "x");
        id.Reset();
        EXPECT_EQ(warnings.size(), 1u) << damaged;
        PreferenceStore::SetString("locale", "en-GB"); // writing repairs the file
        EXPECT_EQ(nlohmann::json::parse(Read())["locale"], "en-GB");
    }
}

TEST_F(PreferenceStoreTest, NumbersNoIntHoldsReadAsTheDefault) {
    {
        std::ofstream(path) << R"({"float": 1e30, "big": 3000000000, "low": -3000000000,)"
                            << R"( "huge": 18446744073709551615, "edge": 2147483648.0,)"
                            << R"( "min": -2147483648, "whole": 7.0, "max": 2147483647})";
    }
    PreferenceStore::Open(path);
    for (const char* key : {"float", "big", "low", "huge", "edge"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(PreferenceStore::HasKey(key));
        EXPECT_EQ(PreferenceStore::GetInt(key, 42), 42);
    }
    EXPECT_EQ(PreferenceStore::GetInt("min", 0), INT32_MIN);
    EXPECT_EQ(PreferenceStore::GetInt("max", 0), INT32_MAX);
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
    void SetInt(const std::string& key, int v) override { m_Values[key] = std::to_string(v); }
    void SetFloat(const std::string& key, float v) override { m_Values[key] = std::to_string(v); }
    void SetString(const std::string& key, const std::string& v) override { m_Values[key] = v; }
    void DeleteKey(const std::string& key) override { m_Values.erase(key); }
    void DeleteAll() override { m_Values.clear(); }
    bool Save() override { return true; }

private:
    std::string m_Path = "(memory)";
    std::map<std::string, std::string> m_Values;
};

// The names app code uses reach the running engine's services: fakes in one engine, the desktop
// back ends in the next, and nothing of the first is seen by the second.
TEST_F(PreferenceStoreTest, FakesInOneEngineAndTheDesktopInTheNextShareNothing) {
    engine.reset();
    Paths::SetConfigPath((dir / "config").string());
    Paths::SetPersistentDataPath((dir / "data").string());
    {
        Engine::Engine fakes;
        fakes.services().SetDesktopDefaults(false); // reaching anything not faked would throw
        fakes.services().Set<Preferences>(std::make_unique<MemoryPreferences>());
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
    }
    Engine::Engine next;
    EXPECT_NE(HttpClient::Settings().stallSeconds, 1); // settings belonged to the last engine's client
}

TEST(ResourcesTest, LoadsByNameWithoutExtensionAndStaysInsideTheAssets) {
    auto dir = fs::temp_directory_path() / ("zentrel-res-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Localisation");
    { std::ofstream(dir / "Localisation" / "en-GB.json") << "{\"A\":\"B\"}"; }
    { std::ofstream(dir.parent_path() / "outside.json") << "secret"; }
    Paths::SetResourcesPath(dir.string());
    EXPECT_EQ(Resources::LoadText("Localisation/en-GB").value_or(""), "{\"A\":\"B\"}");
    EXPECT_FALSE(Resources::LoadText("Localisation/xx-XX").has_value());
    EXPECT_FALSE(Resources::LoadText("../outside").has_value());
    EXPECT_FALSE(Resources::LoadText("/etc/passwd").has_value());
    fs::remove_all(dir);
    fs::remove(dir.parent_path() / "outside.json");
}

} // namespace
