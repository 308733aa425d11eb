#pragma once

#include "BackendServer.h"

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A backend on a free loopback port with its own database in a fresh folder,
// a clock the test moves, cheap password hashing and the dev outbox.
class TestBackend {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    explicit TestBackend(const std::function<void(Zentrel::Backend::BackendOptions&)>& tweak = {});
    ~TestBackend();

    Zentrel::Backend::BackendServer& Server() const { return *m_Server; }
    const std::filesystem::path& Folder() const { return m_Folder; }
    std::filesystem::path DatabaseFile() const { return m_Folder / "backend.db"; }
    void Advance(std::int64_t seconds) { m_Now += seconds; }

    httplib::Client Client() const;
    httplib::Result Get(const std::string& path, const std::string& bearer = {}) const;
    httplib::Result PostForm(const std::string& path, const Fields& fields,
                             const std::string& bearer = {}) const;
    httplib::Result PostRaw(const std::string& path, const std::string& body, const std::string& contentType,
                            const std::string& bearer = {}) const;

    // The form fields in order, each percent-encoded as the app does.
    static std::string Encode(const Fields& fields);
    static std::string EncodeValue(const std::string& value);
    // The client fields the app appends to its own.
    static Fields WithClient(Fields fields);

    struct Tokens {
        std::string access;
        std::string refresh;
    };
    // Password grant; fails the test when it is refused.
    Tokens SignIn(const std::string& username = "demo", const std::string& password = "demo-pass-2026") const;
    // Registers and confirms through the outbox, then signs in.
    Tokens NewAccount(const std::string& username, const std::string& password = "Secret123",
                      const std::string& email = {});
    // GET /dev/outbox with the token from the dev-token file, as scripts send it.
    httplib::Result Outbox() const;
    // The token of the newest outbox message of this kind for this user.
    std::string OutboxToken(const std::string& username, const std::string& kind) const;

    // Whether the database files (main file and write-ahead log) contain these bytes anywhere.
    bool DatabaseHolds(const std::string& bytes) const;
    // One number from the database, read beside the server.
    std::int64_t Scalar(const std::string& sql) const;

private:
    std::filesystem::path m_Folder;
    std::shared_ptr<std::atomic<std::int64_t>> m_NowPtr;
    std::atomic<std::int64_t>& m_Now;
    std::unique_ptr<Zentrel::Backend::BackendServer> m_Server;
};
