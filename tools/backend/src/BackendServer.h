#pragma once

#include "BackendOptions.h"
#include "DevOutbox.h"
#include "EngagementService.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace Zentrel::Backend {

class AccountService;
class AttemptThrottle;
class Catalogue;
class GuardedHttpServer;
class Database;
class EngagementService;
class LegacyService;

// The demo backend: the token endpoint, account, catalogue, media and
// engagement endpoints over HTTP on one address, with its data in SQLite.
//
// In-process use (the app's tests do this):
//     BackendOptions options;
//     options.port = 0;                 // any free port
//     options.databaseFile = tmpDir / "backend.db";
//     options.dev = true;               // keep the outbox
//     BackendServer server(options);
//     server.Start();                   // serves on a background thread
//     auto url = server.BaseUrl();      // "http://127.0.0.1:<port>"
class BackendServer {
public:
    // Opens (and migrates) the database, loads the catalogue from the seed
    // file and makes sure the demo account exists. Throws std::runtime_error
    // when any of that fails.
    explicit BackendServer(BackendOptions options);
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;
    ~BackendServer();

    // Binds and serves on a background thread; false when the address cannot
    // be bound (the port is taken, say). Requests may be sent once it returns.
    bool Start();
    // Binds and serves on the calling thread until Stop() is called elsewhere.
    bool Run();
    void Stop();

    // The bound port, 0 before binding.
    int Port() const { return m_Port; }
    // Scheme, host and bound port, without a trailing slash.
    std::string BaseUrl() const;
    // Prefix of the media URLs in the records.
    const std::string& PublicUrl() const { return m_PublicUrl; }
    const BackendOptions& Options() const { return m_Options; }

    // The messages "sent" so far, newest last; always empty without dev mode.
    std::vector<DevOutbox::Message> Outbox() const { return m_Outbox.Messages(); }
    // Every request answered so far, oldest first: method, path (without the query) and status.
    struct RequestRecord {
        std::string method;
        std::string path;
        int status = 0;
    };
    std::vector<RequestRecord> Requests() const;
    // The stories posted so far, oldest first (tests look at what arrived).
    std::vector<EngagementService::Story> Stories() const;
    // With dev mode, the secret /dev/outbox asks for in its X-Dev-Token header,
    // also written (mode 0600) to DevTokenFile(), beside the database.
    const std::string& DevToken() const { return m_DevToken; }
    std::filesystem::path DevTokenFile() const;

private:
    bool Bind();
    void Routes();
    void WriteDevToken();

    BackendOptions m_Options;
    std::unique_ptr<Database> m_Db;
    DevOutbox m_Outbox;
    std::unique_ptr<Catalogue> m_Catalogue;
    std::unique_ptr<AccountService> m_Accounts;
    std::unique_ptr<EngagementService> m_Engagement;
    std::unique_ptr<AttemptThrottle> m_Throttle;
    std::unique_ptr<LegacyService> m_Legacy;
    std::unique_ptr<httplib::Server> m_Http;
    GuardedHttpServer* m_Guarded{nullptr}; // m_Http itself, unless it serves TLS
    std::string m_DevToken;
    mutable std::mutex m_RequestsMutex;
    std::vector<RequestRecord> m_Requests;
    std::thread m_Thread;
    int m_Port{0};
    std::string m_PublicUrl;
};

} // namespace Zentrel::Backend
