#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Zentrel::Backend {

// A prepared statement borrowed from a connection's cache. Values are only
// ever bound, never spliced into SQL text. The statement is reset when this
// object goes away, so the cached one can be reused by the next caller.
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view value);
    Statement& BindBlob(int index, const void* data, std::size_t size);
    Statement& BindNull(int index);

    // Steps once: true while a row is available. Errors throw DatabaseError.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    std::vector<unsigned char> Blob(int column) const;
    bool IsNull(int column) const;

private:
    void Check(int rc, const char* what) const;

    sqlite3* m_Db{nullptr};
    sqlite3_stmt* m_Stmt{nullptr};
};

} // namespace Zentrel::Backend
