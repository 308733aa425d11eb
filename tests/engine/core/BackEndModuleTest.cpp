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
    std::string error;
    EXPECT_EQ(Engine::BackEndModule::Load("no-such-back-end", &error), nullptr);
    EXPECT_EQ(error.rfind("no-such-back-end.so is in none of " + m_Folder.string() + ", ", 0), 0u) << error;

    // What the loader sees when the module is there but cannot be mapped (a damaged file, or
    // one of its libraries is missing): its own reason, naming the file.
    std::ofstream(m_Folder / "broken.so") << "not a shared object";
    error.clear();
    EXPECT_EQ(Engine::BackEndModule::Load("broken", &error), nullptr);
    EXPECT_NE(error.find((m_Folder / "broken.so").string()), std::string::npos) << error;
    // Not remembered as broken: a repaired install is picked up by the next try.
    fs::remove(m_Folder / "broken.so");
    error.clear();
    EXPECT_EQ(Engine::BackEndModule::Load("broken", &error), nullptr);
    EXPECT_NE(error.find("is in none of"), std::string::npos) << error;
}

} // namespace
