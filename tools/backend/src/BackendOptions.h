#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace Zentrel::Backend {

// How hard password hashing works. Interactive is libsodium's recommendation
// for logins; Minimal exists so test suites can create many accounts quickly.
enum class PasswordHashing { Interactive, Moderate, Minimal };

struct BackendOptions {
    // The account every fresh database starts with, so the app can sign in at once.
    static constexpr const char* kDemoUsername = "demo";
    static constexpr const char* kDemoPassword = "demo-pass-2026";
    static constexpr const char* kDemoEmail = "demo@zentrel.test";

    std::string host{"127.0.0.1"};
    int port{8080}; // 0 lets the system pick; BackendServer::Port() tells which
    std::filesystem::path databaseFile{DefaultDatabaseFile()};
    std::filesystem::path mediaDir{DefaultSeedDir() / "media"};
    std::filesystem::path seedFile{DefaultSeedDir() / "catalogue.json"};
    // Prefix of every media URL in the records. Empty: the scheme, host and
    // bound port of this server.
    std::string publicUrl;
    std::string clientId{"zentrel-demo-app"};
    std::string clientSecret{"zentrel-demo-secret"};
    std::int64_t tokenTtlSeconds{3600};
    std::int64_t refreshTtlSeconds{14 * 24 * 3600};
    // The older web-service API under /ws/{key}/: the key that is the first part of every path,
    // and how long a session lasts after its login.
    std::string legacyApiKey{"zentrel-legacy-demo"};
    std::int64_t legacySessionTtlSeconds{30 * 60};
    bool dev{false};
    std::string certFile;
    std::string keyFile;
    std::size_t maxBodyBytes{8 * 1024 * 1024};
    // The largest story picture taken, stated to the app (which refuses larger ones before it
    // sends them) and enforced here; never more than a body can hold beside the form around it.
    std::size_t maxStoryPictureBytes{7 * 1024 * 1024};
    PasswordHashing hashing{PasswordHashing::Interactive};
    int threads{32};
    // A request head must arrive within this long of its first byte, and a
    // kept-alive connection is closed after this long without a request.
    int headDeadlineMs{5000};
    int idleTimeoutMs{5000};
    bool logRequests{false};
    // Above 0: the catalogue holds this many products, the seed's and copies of them with
    // generated marker pictures (for tests and benchmarks at catalogue scale).
    int generatedProducts{0};
    // Seconds since the epoch; empty means the system clock. Tests move it to
    // expire tokens without waiting.
    std::function<std::int64_t()> clock;

    // $XDG_DATA_HOME/zentrel-backend/backend.db, else ~/.local/share/zentrel-backend/backend.db.
    static std::filesystem::path DefaultDatabaseFile();
    // The sample catalogue: share/zentrel-backend beside the executable's bin/ folder when the
    // backend is installed, else the source tree's seed folder.
    static std::filesystem::path DefaultSeedDir();
};

} // namespace Zentrel::Backend
