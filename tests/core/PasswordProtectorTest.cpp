/*
 * Sends passwords through Protect and Reveal and checks both the stored text and the key file
 * behind it. The fixture gives the engine a key store of its own in a temp folder, so each test
 * starts without a key and can inspect the file or delete the key. Unreadable values must give no
 * password and one warning each, while text without the prefix passes through marked as plain.
 */
#include "core/PasswordProtector.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/KeyFileStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

using Zentrel::Framework::PasswordProtector;
namespace fs = std::filesystem;

namespace {

class PasswordProtectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zentrel-keys-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // Must be in place before the first Protect, so that the key is created in this folder and
        // not in another store.
        engine.services().Set<Engine::SecureKeyStore>(std::make_unique<Engine::KeyFileStore>(dir.string()));
    }
    void TearDown() override { fs::remove_all(dir); }
    Engine::Engine engine;
    fs::path dir;
};

TEST_F(PasswordProtectorTest, EncryptsWithAPrivateKeyAndReadsBack) {
    const std::string password = "s3cret-Κωδικός";
    auto stored = PasswordProtector::Protect(password);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(PasswordProtector::IsProtected(*stored));
    EXPECT_EQ(stored->find("s3cret"), std::string::npos);
    EXPECT_NE(*stored, *PasswordProtector::Protect(password)); // fresh nonce each time
    auto revealed = PasswordProtector::Reveal(*stored);
    EXPECT_EQ(revealed.password.value_or(""), password);
    EXPECT_FALSE(revealed.wasPlain);

    struct stat st {};
    ASSERT_EQ(::stat((dir / "zentrel-password.key").c_str(), &st), 0);
    // The mask strips the file type bits and leaves the permissions: only the owner may read the
    // key or enter its folder.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PasswordProtectorTest, PlainValuesAreRecognisedAndBrokenOnesIgnoredWithAWarning) {
    EXPECT_FALSE(PasswordProtector::Reveal("").password); // nothing stored is no password
    auto plain = PasswordProtector::Reveal("old-plain-password");
    EXPECT_EQ(plain.password.value_or(""), "old-plain-password");
    EXPECT_TRUE(plain.wasPlain);

    auto stored = *PasswordProtector::Protect("pw");
    int warnings = 0;
    auto id = Engine::Log::Listen(
        [&](Engine::LogLevel l, const std::string&) { warnings += l == Engine::LogLevel::Warning; });
    // One value can't be decoded, one decodes to just three bytes, and one keeps its length but
    // has a changed end.
    const std::string cases[] = {
        std::string(PasswordProtector::Prefix) + "!!!not base64",
        std::string(PasswordProtector::Prefix) + "AAAA",
        stored.substr(0, stored.size() - 4) + "AAA=", // tampered cipher text
    };
    for (auto& c : cases)
        EXPECT_FALSE(PasswordProtector::Reveal(c).password) << c;
    // The stored text is intact here, so only the missing key can make Reveal fail.
    Engine::SecureKeyStore::Instance().DeleteKey(PasswordProtector::KeyName); // key lost
    EXPECT_FALSE(PasswordProtector::Reveal(stored).password);
    id.Reset();
    // Three broken values and one lost key make four. The empty and plain values were read before
    // the listener existed.
    EXPECT_EQ(warnings, 4);
}

} // namespace
