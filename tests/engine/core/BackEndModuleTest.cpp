#include "engine/core/BackEndModule.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class BackEndModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Folder = fs::temp_directory_path() / ("zentrel-modules-" + std::to_string(::getpid()));
        fs::create_directories(m_Folder);
        setenv("ZENTREL_MODULE_DIR", m_Folder.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ZENTREL_MODULE_DIR");
        fs::remove_all(m_Folder);
    }

    fs::path m_Folder;
};

TEST_F(BackEndModuleTest, TheOverrideComesFirstThenTheInstallThenTheBuildTree) {
    const auto folders = Engine::BackEndModule::SearchFolders();
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0], m_Folder.string());
    const fs::path executable = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(folders[1], (executable.parent_path().parent_path() / "lib" / "zentrel").string());
    EXPECT_EQ(fs::path(folders[2]).filename(), "zentrel");
}

TEST_F(BackEndModuleTest, AMissingOrBrokenModuleIsAReasonNotACrash) {
    const auto missing = Engine::BackEndModule::Load("no-such-back-end");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error().rfind("no-such-back-end.so is in none of " + m_Folder.string() + ", ", 0), 0u)
        << missing.error();

    // What the loader sees when the module is there but cannot be mapped (a damaged file, or
    // one of its libraries is missing): its own reason, naming the file.
    std::ofstream(m_Folder / "broken.so") << "not a shared object";
    const auto broken = Engine::BackEndModule::Load("broken");
    EXPECT_FALSE(broken);
    EXPECT_NE(broken.error().find((m_Folder / "broken.so").string()), std::string::npos) << broken.error();
    // Not remembered as broken: a repaired install is picked up by the next try.
    fs::remove(m_Folder / "broken.so");
    const auto removed = Engine::BackEndModule::Load("broken");
    EXPECT_FALSE(removed);
    EXPECT_NE(removed.error().find("is in none of"), std::string::npos) << removed.error();
}

// A module that is there but lacks what is asked of it: the reason names the module and the
// factory, for the log line of the service that is then missing.
TEST_F(BackEndModuleTest, AFactoryThatIsMissingOrMakesNothingIsAReason) {
    const fs::path path = m_Folder / "makes-nothing.so";
    fs::copy_file(ZENTREL_TEST_MODULE, path);
    const auto module = Engine::BackEndModule::Load("makes-nothing");
    ASSERT_TRUE(module) << module.error();
    struct Case {
        const char* factory;
        std::string reason;
    };
    for (const Case& c :
         {Case{"ZentrelCreateNoSuchThing", path.string() + " has no ZentrelCreateNoSuchThing"},
          Case{"ZentrelCreateNothing", path.string() + " made no ZentrelCreateNothing"}}) {
        SCOPED_TRACE(c.factory);
        const auto made = (*module)->Create<int>(c.factory);
        EXPECT_FALSE(made);
        EXPECT_EQ(made.error(), c.reason);
    }
}

} // namespace
