// The desktop back ends of the link opener and the file chooser, against a fake portal on a
// private session bus of the test's own (dbus-daemon and python-dbusmock), and with no portal.
#include "PrivateSessionBus.h"
#include "PumpUntil.h"
#include "engine/device/DesktopUrlOpener.h"
#include "engine/device/PortalFileChooser.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using Engine::DesktopUrlOpener;
using Engine::FileChooser;
using Engine::PortalFileChooser;
using ZentrelTest::PrivateSessionBus;

// Gives each test a scratch directory and a session bus with no portal on it. A test that wants a
// portal calls `StartPortal` before it uses a chooser or an opener. The fake portal and the fake
// command leave their records as files in `dir`, which `Calls` and `RecordedArgs` read back.
class PortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep programs and tests that run side by side out of
        // each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("zentrel-portal-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so a directory left by an earlier run is cleared
        // first.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        bus = std::make_unique<PrivateSessionBus>();
        ASSERT_TRUE(bus->ok()) << "dbus-daemon --session did not start: a broken set-up, as "
                                  "scripts/install-deps.sh installs dbus-daemon and python3-dbusmock";
    }
    void TearDown() override {
        // The bus goes first, and its helper processes with it, so that the fake portal is no
        // longer writing into the directory when it is removed.
        bus.reset();
        std::filesystem::remove_all(dir);
    }

    // The old bus gives the session address back before the new one takes it.
    void RestartBus() {
        // Assigning straight away would build the new bus while the old one lives, and the old
        // one's destructor would then run last and put back the wrong address.
        bus.reset();
        bus = std::make_unique<PrivateSessionBus>();
        ASSERT_TRUE(bus->ok());
        // Calls made to the previous portal must not be counted for the next one.
        std::filesystem::remove(dir / "calls.jsonl");
    }
    void StartPortal(nlohmann::json parameters) {
        // Passing `{}` gives a JSON null, which this assignment turns into an object, so a portal
        // with no settings still gets its record file.
        parameters["record"] = (dir / "calls.jsonl").string();
        ASSERT_TRUE(
            bus->StartService({"/usr/bin/python3", "-m", "dbusmock", "--template",
                               std::string(ZENTREL_SOURCE_DIR) + "/tests/engine/device/fake_portal.py", "-p",
                               parameters.dump()},
                              "org.freedesktop.portal.Desktop"))
            << "the fake portal did not come up";
    }
    std::vector<nlohmann::json> Calls() {
        std::vector<nlohmann::json> calls;
        // With no call made there is no file; the stream then fails to open and the result is an
        // empty list.
        std::ifstream in(dir / "calls.jsonl");
        for (std::string line; std::getline(in, line);)
            calls.push_back(nlohmann::json::parse(line));
        return calls;
    }
    // A stand-in for xdg-open that writes each argument it got on a line of its own.
    std::vector<std::string> RecordingCommand(int exitCode = 0) {
        auto script = dir / "fake-xdg-open";
        // The stream is a temporary, so the script is written and closed at the end of this
        // statement, before anything tries to run it. The quoted `"$@"` keeps an argument with
        // spaces in one piece.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir / "args").string()
                              << "'\nexit " << exitCode << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return {script.string()};
    }
    std::string RecordedArgs() {
        std::ifstream in(dir / "args");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::filesystem::path dir;
    std::unique_ptr<PrivateSessionBus> bus;
};

TEST_F(PortalTest, OpenFileAsksForOnePictureAndGivesTheChosenLocalPath) {
    // Escapes are decoded to bytes: `%20` becomes a space and the pair `%C3%A9` the two UTF-8
    // bytes of é.
    StartPortal({{"uri", "file:///home/eleni/My%20Photos/caf%C3%A9.jpg"}});
    PortalFileChooser chooser;
    auto result = chooser.PickPicture("Choose a photo", nullptr);
    EXPECT_EQ(result.status, FileChooser::Status::Picked) << result.error;
    EXPECT_EQ(result.path, "/home/eleni/My Photos/café.jpg");

    auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["method"], "OpenFile");
    EXPECT_EQ(calls[0]["title"], "Choose a photo");
    EXPECT_FALSE(calls[0]["multiple"].get<bool>());
    EXPECT_FALSE(calls[0]["token"].get<std::string>().empty());
    ASSERT_EQ(calls[0]["filters"].size(), 1u);
    std::vector<std::string> types;
    // A filter is a pair of a name and a list of patterns, and a pattern is a pair of a kind and a
    // text. Hence index 1 here, then 0 for the kind and 1 for the type.
    for (auto& pattern : calls[0]["filters"][0][1]) {
        EXPECT_EQ(pattern[0], 1) << "MIME types, not globs";
        types.push_back(pattern[1]);
    }
    EXPECT_NE(std::find(types.begin(), types.end(), "image/jpeg"), types.end());
    EXPECT_NE(std::find(types.begin(), types.end(), "image/png"), types.end());
}

TEST_F(PortalTest, ClosedDialogueAndFailedPortalAreNoPicture) {
    struct Case {
        nlohmann::json parameters;
        FileChooser::Status expected;
    };
    const std::vector<Case> cases = {
        {{{"chooser_code", 1}}, FileChooser::Status::Cancelled},
        {{{"chooser_code", 0}}, FileChooser::Status::Cancelled}, // done, but no file in the answer
        {{{"chooser_code", 2}}, FileChooser::Status::Unavailable},
        {{{"uri", "https://example.com/a.jpg"}}, FileChooser::Status::Unavailable}, // not a local file
    };
    for (const auto& c : cases) {
        // The portal reads its parameters when it starts, so each case needs a new portal on a new
        // bus.
        RestartBus();
        StartPortal(c.parameters);
        PortalFileChooser chooser;
        auto result = chooser.PickPicture("t", nullptr);
        EXPECT_EQ(result.status, c.expected) << c.parameters.dump();
        EXPECT_TRUE(result.path.empty()) << c.parameters.dump();
    }
}

TEST_F(PortalTest, AWaitThatNobodyWantsAnyMoreEndsSoon) {
    StartPortal({{"silent", true}});
    PortalFileChooser chooser;
    std::atomic<int> asked{0};
    const auto start = std::chrono::steady_clock::now();
    // This portal never answers. The callback says no three times and yes on the fourth call, so
    // the chooser has to keep asking while it waits.
    auto result = chooser.PickPicture("t", [&] { return ++asked > 3; });
    EXPECT_EQ(result.status, FileChooser::Status::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(3) * ZentrelTest::kRealTimeGuardScale);
}

TEST_F(PortalTest, WithoutAPortalThePickerSaysSoAndLinksGoToTheCommand) {
    PortalFileChooser chooser;
    auto result = chooser.PickPicture("t", nullptr);
    EXPECT_EQ(result.status, FileChooser::Status::Unavailable);
    EXPECT_FALSE(result.error.empty());

    // Shell syntax in a link stays one argument, and nothing runs it.
    const std::string url = "https://example.com/?q=a b;touch '" + (dir / "pwned").string() + "'&x=$(id)";
    DesktopUrlOpener opener(RecordingCommand());
    EXPECT_TRUE(opener.Open(url));
    // One line means one argument; a link split at its space would have given two.
    EXPECT_EQ(RecordedArgs(), url + "\n");
    // Had a shell read the link, its `touch` would have made this file.
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));

    // The command received the link, as the next check shows, but its exit code of 3 counts as a
    // failure to open.
    EXPECT_FALSE(DesktopUrlOpener(RecordingCommand(3)).Open("tel://+30 210 322 4410"));
    EXPECT_EQ(RecordedArgs(), "tel://+30 210 322 4410\n");
    EXPECT_FALSE(DesktopUrlOpener({(dir / "no-such-command").string()}).Open("https://example.com"));
}

TEST_F(PortalTest, OpenUriHandsTheLinkToThePortalAndReportsItsAnswer) {
    StartPortal({});
    DesktopUrlOpener opener(RecordingCommand());
    EXPECT_TRUE(opener.Open("tel://+30 210 322 4410"));
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["uri"], "tel://+30 210 322 4410");
    EXPECT_FALSE(std::filesystem::exists(dir / "args")) << "the portal answered: no command";

    RestartBus();
    StartPortal({{"openuri_code", 2}});
    // The command here would exit with 0, so false must come from the portal's refusal: once the
    // portal has answered, the command is not tried.
    EXPECT_FALSE(DesktopUrlOpener(RecordingCommand()).Open("https://example.com/map"));
}

// An empty path means the URI was refused. `localhost` counts as this machine, while another host
// does not. A percent sign without two hex digits after it stays as it is, so `50%.jpg` survives,
// but `%00` is refused because a zero byte would end the path early.
TEST(PortalFileUri, OnlyLocalFilesBecomePaths) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"file:///tmp/a.jpg", "/tmp/a.jpg"},         {"file://localhost/tmp/a%20b.png", "/tmp/a b.png"},
        {"file:///tmp/%E2%9C%93.jpg", "/tmp/✓.jpg"}, {"file:///tmp/50%.jpg", "/tmp/50%.jpg"},
        {"file://otherhost/tmp/a.jpg", ""},          {"file:///tmp/a%00.jpg", ""},
        {"https://example.com/a.jpg", ""},           {"", ""},
    };
    for (auto& [uri, path] : cases)
        EXPECT_EQ(PortalFileChooser::PathOfFileUri(uri), path) << uri;
}

} // namespace
