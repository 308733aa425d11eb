// Kills the real executable with SIGKILL while clients are writing, then
// checks that every write it acknowledged is still there.
#include "BackendServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

struct Child {
    pid_t pid{-1};
    int port{0};
};

// Starts zentrel-backend on a free port and reads the port from its first line.
Child Spawn(const std::filesystem::path& db) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stderr becomes the pipe, so that is where the port line is read from; its stdout
    // is left alone.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string dbArg = db.string();
    const char* argv[] = {ZENTREL_BACKEND_EXECUTABLE, "--port", "0",       "--db", dbArg.c_str(),
                          "--password-hashing",       "min",    "--quiet", nullptr};
    Child child;
    const int rc = posix_spawn(&child.pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end: otherwise the read below would never see end of file
    // if the child exited before printing a line.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return {};
    }
    std::string text;
    char c;
    while (text.find('\n') == std::string::npos && read(out[0], &c, 1) == 1)
        text += c;
    close(out[0]); // later output goes nowhere; the server ignores SIGPIPE
    // The port follows the last colon, and atoi stops at the newline: a line ending in ":54321"
    // gives 54321. Without such a line the port stays 0, which the test refuses.
    const auto colon = text.rfind(':');
    if (text.find("listening on") != std::string::npos && colon != std::string::npos)
        child.port = std::atoi(text.c_str() + colon + 1);
    return child;
}

std::int64_t Scalar(const std::filesystem::path& db, const char* sql) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // Stays -1 when preparing or stepping the query fails, a value that no row count can have.
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(handle, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(handle);
    return value;
}

} // namespace

TEST(CrashSafety, KilledDuringWritesLosesNoAcknowledgedWrite) {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "zentrel-crash-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    const std::filesystem::path db = folder / "backend.db";

    Child child = Spawn(db);
    ASSERT_GT(child.pid, 0);
    ASSERT_GT(child.port, 0) << "the backend did not report its port";

    httplib::Client signIn("127.0.0.1", child.port);
    auto res =
        signIn.Post("/oauth/v2/token",
                    "grant_type=password&username=demo&password=demo-pass-2026&client_id=zentrel-demo-app"
                    "&client_secret=zentrel-demo-secret",
                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(res && res->status == 200);
    const std::string token = nlohmann::json::parse(res->body).at("access_token");

    constexpr int kWriters = 4;
    constexpr int kMaxPerWriter = 2000;
    // Raised only after a 200 has arrived, so it is a lower bound for the results that must be
    // stored.
    std::atomic<int> acknowledged{0};
    std::atomic<bool> killed{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&] {
            httplib::Client client("127.0.0.1", child.port);
            // Limits how long a writer can wait for a reply that no longer comes, so that the join
            // below returns.
            client.set_read_timeout(5);
            const httplib::Headers auth{{"Authorization", "Bearer " + token}};
            for (int i = 0; i < kMaxPerWriter && !killed; ++i) {
                auto r = client.Post("/api/v2/gamification/product/gameachievement/create", auth,
                                     "ProductId=1&PlayTime=1&AchievementPoints=1",
                                     "application/x-www-form-urlencoded");
                if (!r || r->status != 200) return; // the server is gone
                ++acknowledged;
            }
        });
    }
    // Kill in the middle of the stream, not after it.
    for (int i = 0; i < 500 && acknowledged < 200; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait above lasts about 500 x 10 ms, or 5 seconds, if 200 acknowledgements never come.
    ASSERT_EQ(kill(child.pid, SIGKILL), 0);
    killed = true;
    int status = 0;
    // Reaps the child, so it is gone before the database is opened again, and yields the status
    // that shows below whether a signal ended it.
    waitpid(child.pid, &status, 0);
    for (auto& t : writers)
        t.join();
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(acknowledged.load(), 0);
    ASSERT_LT(acknowledged.load(), kWriters * kMaxPerWriter) << "the writes ended before the kill";

    // Opening it again replays the write-ahead log; every acknowledged result is
    // there, at most the requests in flight at the kill were added besides, and
    // points and results agree (each commit was whole).
    {
        Zentrel::Backend::BackendOptions options;
        options.port = 0;
        options.databaseFile = db;
        options.hashing = Zentrel::Backend::PasswordHashing::Minimal;
        // Constructed only to open the database; leaving the block destroys it before Scalar reads
        // the file.
        Zentrel::Backend::BackendServer reopened(options);
    }
    const std::int64_t results = Scalar(db, "SELECT COUNT(*) FROM achievements");
    const std::int64_t points = Scalar(db, "SELECT achievement_points FROM accounts WHERE username = 'demo'");
    EXPECT_GE(results, acknowledged.load());
    // Each writer has at most one request open, so with 200 acknowledged there may be 200 to 204
    // rows.
    EXPECT_LE(results, acknowledged.load() + kWriters);
    // Each request is worth 1 point, so the account total must equal the number of rows; a result
    // stored without its points would break this.
    EXPECT_EQ(points, results);
    // SQLite's integrity check returns the single row "ok" for a sound database and describes
    // problems in its rows otherwise.
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"), 1);

    // With an error code remove_all does not throw, so a failed cleanup does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
