#pragma once

#include "Statement.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Zentrel::Backend {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The backend's SQLite file in WAL mode. Each request thread borrows its own
// connection from a pool (WAL lets readers run beside the one writer); every
// write runs in one IMMEDIATE transaction, so a commit is whole or absent even
// when the process is killed half-way.
class Database {
public:
    class Connection {
    public:
        explicit Connection(const std::filesystem::path& file);
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        ~Connection();

        // Cached per connection: each SQL text is compiled once.
        Statement Prepare(std::string_view sql);
        void Exec(const char* sql);
        std::int64_t LastInsertId() const;
        int Changes() const;

    private:
        sqlite3* m_Db{nullptr};
        std::unordered_map<std::string, sqlite3_stmt*> m_Cache;
    };

    explicit Database(std::filesystem::path file);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    template <class Fn> auto Read(Fn&& fn) {
        Lease lease(*this);
        return fn(*lease.connection);
    }

    template <class Fn> auto Write(Fn&& fn) {
        Lease lease(*this);
        Connection& c = *lease.connection;
        // SQLite takes one writer at a time anyway; queueing our own writers
        // here instead of in its busy handler (which sleeps in growing steps)
        // keeps the slowest write close to the typical one.
        std::lock_guard writer(m_WriteMutex);
        c.Exec("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(fn(c))>) {
                fn(c);
                c.Exec("COMMIT");
            } else {
                auto result = fn(c);
                c.Exec("COMMIT");
                return result;
            }
        } catch (...) {
            c.Exec("ROLLBACK");
            throw;
        }
    }

    int SchemaVersion();
    const std::filesystem::path& File() const { return m_File; }

private:
    struct Lease {
        explicit Lease(Database& db);
        ~Lease();
        Database& owner;
        std::unique_ptr<Connection> connection;
    };

    void Migrate();

    std::filesystem::path m_File;
    std::mutex m_PoolMutex;
    std::mutex m_WriteMutex;
    std::vector<std::unique_ptr<Connection>> m_Idle;
};

} // namespace Zentrel::Backend
