/*
 * Carries values between C++ and one SQLite prepared statement: binds come first, Step moves to a
 * row, and the column readers copy out of that row. SQLite errors while binding or stepping become
 * a DatabaseError with the connection's message. The statement is borrowed, so the destructor
 * resets it and does not finalize it.
 */
#include "Statement.h"

#include "Database.h"

#include <sqlite3.h>

#include <utility>

namespace Zentrel::Backend {

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt) : m_Db(db), m_Stmt(stmt) {}

// The source is left with null, so its destructor does not reset the statement the new object is
// using.
Statement::Statement(Statement&& other) noexcept
    : m_Db(std::exchange(other.m_Db, nullptr)), m_Stmt(std::exchange(other.m_Stmt, nullptr)) {}

Statement::~Statement() {
    if (m_Stmt) {
        sqlite3_reset(m_Stmt);
        // A reset alone keeps the bound values, which would then reach the next user of the cached
        // statement.
        sqlite3_clear_bindings(m_Stmt);
    }
}

void Statement::Check(int rc, const char* what) const {
    if (rc != SQLITE_OK) throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(m_Db));
}

Statement& Statement::Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(m_Stmt, index, value), "bind");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end before Step.
    Check(sqlite3_bind_text64(m_Stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
          "bind");
    return *this;
}

Statement& Statement::BindBlob(int index, const void* data, std::size_t size) {
    // A zero-length blob must still be a blob, not NULL.
    static const unsigned char empty = 0;
    Check(sqlite3_bind_blob64(m_Stmt, index, size ? data : &empty, size, SQLITE_TRANSIENT), "bind");
    return *this;
}

Statement& Statement::BindNull(int index) {
    Check(sqlite3_bind_null(m_Stmt, index), "bind");
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(m_Stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DatabaseError(std::string("step: ") + sqlite3_errmsg(m_Db));
}

void Statement::Run() {
    while (Step()) {
    }
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(m_Stmt, column);
}

std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(m_Stmt, column);
    // Asked after the text, because fetching the text can convert the value and change its size.
    const int size = sqlite3_column_bytes(m_Stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

std::vector<unsigned char> Statement::Blob(int column) const {
    const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(m_Stmt, column));
    const int size = sqlite3_column_bytes(m_Stmt, column);
    return data ? std::vector<unsigned char>(data, data + size) : std::vector<unsigned char>();
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(m_Stmt, column) == SQLITE_NULL;
}

} // namespace Zentrel::Backend
