/*
 * Feeds downloads to Engine::FileResponseHandler in a temporary folder and checks what is on disk
 * after Keep. One body is kept whole; then a table of cases makes Keep fail in different ways and
 * compares the exact reason, the destination and the partial file. The folder is named by process
 * id and is removed before and after the test.
 */
#include "engine/net/FileResponseHandler.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A download is kept whole or not at all: every refusal says why, leaves what the destination
// held, and leaves no partial file behind.
TEST(FileResponseHandlerTest, ABodyIsKeptWholeOrRefusedWithWhyLeavingTheDestinationAsItWas) {
    const fs::path folder =
        fs::temp_directory_path() / ("zentrel-file-response-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string kept = (folder / "kept.mp4").string();
    {
        Engine::FileResponseHandler handler(kept);
        // Two pieces show that later bytes are added to earlier ones, not written over them.
        handler.Receive("video-", 6);
        handler.Receive("bytes", 5);
        const auto result = handler.Keep();
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(Contents(kept), "video-bytes");
        EXPECT_FALSE(fs::exists(kept + ".part"));
    }

    // One refusal: prepare sets up the obstacle, and reason is the whole expected error text.
    struct Case {
        const char* name;
        std::string destination;
        std::function<void()> prepare;
        std::string body;
        std::string reason;
    };
    const std::string empty = (folder / "empty.mp4").string();
    const std::string unwritable = (folder / "no-such-folder" / "v.mp4").string();
    // Made by its case's prepare with a folder inside it; a file cannot be renamed over a folder,
    // which gives EISDIR.
    const std::string folderInTheWay = (folder / "in-the-way").string();
    const Case cases[] = {
        {"nothing arrived", empty, [] {}, "", "Nothing was received for " + empty},
        {"the partial file cannot be made", unwritable, [] {}, "bytes",
         "Cannot write " + unwritable + ".part: " + std::strerror(ENOENT)},
        {"a folder holds the destination's name", folderInTheWay,
         [&] { fs::create_directories(fs::path(folderInTheWay) / "inside"); }, "bytes",
         "Cannot replace " + folderInTheWay + ": " + std::strerror(EISDIR)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // Read after prepare, so it is true for the folder in the way and false for the other two.
        const bool existed = fs::exists(c.destination);
        Engine::FileResponseHandler handler(c.destination);
        // With no body, Receive is not called at all, rather than called with zero bytes.
        if (!c.body.empty()) handler.Receive(c.body.data(), c.body.size());
        const auto result = handler.Keep();
        EXPECT_FALSE(result);
        EXPECT_EQ(result.error(), c.reason);
        EXPECT_EQ(fs::exists(c.destination), existed);
        EXPECT_FALSE(fs::exists(c.destination + ".part"));
    }
    fs::remove_all(folder);
}

} // namespace
