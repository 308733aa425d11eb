/*
 * Keeps an SQLite file behind a pool of connections and brings its schema up to date when it is
 * opened. Read and Write borrow a connection through a Lease, which takes an idle one or opens a
 * new one and puts it back at the end. Each connection keeps its compiled statements, so a reused
 * connection also reuses them. The constructor sets file modes first, then switches to WAL, then
 * migrates, and that order matters. The pool and the writers have separate mutexes, so borrowing a
 * connection does not wait for a running write.
 */
#include "Database.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace Zentrel::Backend {

namespace {

// Each entry moves the schema one version up; never edit an entry that has
// shipped, append a new one.
constexpr std::array kMigrations = {
    R"sql(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    username TEXT NOT NULL,
    username_key TEXT NOT NULL UNIQUE,
    email TEXT NOT NULL,
    email_key TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    confirmed INTEGER NOT NULL DEFAULT 0,
    achievement_points INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);
CREATE TABLE sessions (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL
);
CREATE TABLE tokens (
    hash BLOB PRIMARY KEY,
    kind TEXT NOT NULL CHECK (kind IN ('access', 'refresh', 'confirm', 'reset')),
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    session_id INTEGER REFERENCES sessions(id) ON DELETE CASCADE,
    expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX tokens_by_account ON tokens(account_id, kind);
CREATE INDEX tokens_by_session ON tokens(session_id);

CREATE TABLE shops (
    id INTEGER PRIMARY KEY,
    position INTEGER NOT NULL,
    image TEXT NOT NULL,
    longtitude TEXT NOT NULL,
    latitude TEXT NOT NULL,
    beacon_id TEXT NOT NULL,
    map_url TEXT NOT NULL,
    phone TEXT NOT NULL
);
CREATE TABLE shop_texts (
    shop_id INTEGER NOT NULL REFERENCES shops(id) ON DELETE CASCADE,
    culture TEXT NOT NULL,
    name TEXT NOT NULL,
    description TEXT NOT NULL,
    address TEXT NOT NULL,
    working_hours TEXT NOT NULL,
    category TEXT NOT NULL,
    PRIMARY KEY (shop_id, culture)
);
CREATE TABLE products (
    id INTEGER PRIMARY KEY,
    position INTEGER NOT NULL,
    template INTEGER NOT NULL,
    presentation_template INTEGER NOT NULL,
    marker_width INTEGER NOT NULL,
    image TEXT NOT NULL,
    cover TEXT NOT NULL,
    discount INTEGER NOT NULL,
    creator_image TEXT NOT NULL,
    creator_video TEXT NOT NULL,
    creator_contact TEXT NOT NULL
);
CREATE TABLE product_texts (
    product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,
    culture TEXT NOT NULL,
    name TEXT NOT NULL,
    title TEXT NOT NULL,
    description TEXT NOT NULL,
    info TEXT NOT NULL,
    creator_name TEXT NOT NULL,
    creator_description TEXT NOT NULL,
    PRIMARY KEY (product_id, culture)
);
CREATE TABLE product_shops (
    product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,
    shop_id INTEGER NOT NULL REFERENCES shops(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    PRIMARY KEY (product_id, shop_id)
);
CREATE TABLE assets (
    id INTEGER PRIMARY KEY,
    product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    type INTEGER NOT NULL,
    file TEXT NOT NULL,
    duration INTEGER NOT NULL,
    audio TEXT NOT NULL
);
CREATE INDEX assets_by_product ON assets(product_id, position);
CREATE TABLE asset_texts (
    asset_id INTEGER NOT NULL REFERENCES assets(id) ON DELETE CASCADE,
    culture TEXT NOT NULL,
    title TEXT NOT NULL,
    description TEXT NOT NULL,
    PRIMARY KEY (asset_id, culture)
);

CREATE TABLE stories (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL,
    caption TEXT NOT NULL,
    file_name TEXT NOT NULL,
    content_type TEXT NOT NULL,
    data BLOB NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE achievements (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL,
    play_time INTEGER NOT NULL,
    points INTEGER NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE action_logs (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL,
    action TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE discount_codes (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL,
    shop_id INTEGER NOT NULL,
    code TEXT NOT NULL UNIQUE,
    created_at INTEGER NOT NULL,
    UNIQUE (account_id, product_id, shop_id)
);
)sql",
    R"sql(
CREATE TABLE legacy_members (
    organisation_key TEXT NOT NULL,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    role INTEGER NOT NULL CHECK (role BETWEEN 1 AND 3),
    PRIMARY KEY (organisation_key, account_id)
) WITHOUT ROWID;
CREATE TABLE legacy_sessions (
    hash BLOB PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    organisation TEXT NOT NULL,
    role INTEGER NOT NULL,
    expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX legacy_sessions_by_account ON legacy_sessions(account_id);
CREATE TABLE legacy_feedback (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    organisation TEXT NOT NULL,
    text TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
)sql",
};

} // namespace

// NOMUTEX leaves out SQLite's own locking on the connection, so one connection must not be used by
// two threads at once. The Lease ensures this by taking it out of the pool while it is in use.
Database::Connection::Connection(const std::filesystem::path& file) {
    const int rc = sqlite3_open_v2(file.c_str(), &m_Db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails, and the message belongs to it.
        // The text is therefore copied before the close; without a handle the result code supplies
        // it.
        std::string message = m_Db ? sqlite3_errmsg(m_Db) : sqlite3_errstr(rc);
        sqlite3_close(m_Db);
        throw DatabaseError("cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(m_Db, 5000);
    // This setting belongs to the connection, not the file, and must be repeated on each open.
    // Without it the ON DELETE CASCADE clauses in the schema have no effect.
    Exec("PRAGMA foreign_keys = ON");
    // FULL makes every acknowledged commit survive power loss as well as a
    // killed process; the cost is one extra fsync per commit.
    Exec("PRAGMA synchronous = FULL");
}

Database::Connection::~Connection() {
    // Statements must go before the connection, because sqlite3_close refuses to close while one
    // is still unfinalized.
    for (auto& [sql, stmt] : m_Cache)
        sqlite3_finalize(stmt);
    sqlite3_close(m_Db);
}

// The exact text is the cache key, so values belong in bound parameters; text built from values
// would add an entry for each value. Two Statements made from the same text on one connection
// share one compiled statement, so their use must not overlap. Only the first statement of a text
// is compiled; scripts with several go through Exec.
Statement Database::Connection::Prepare(std::string_view sql) {
    std::string key(sql);
    auto it = m_Cache.find(key);
    if (it == m_Cache.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(m_Db, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT,
                               &stmt, nullptr) != SQLITE_OK)
            throw DatabaseError("prepare: " + std::string(sqlite3_errmsg(m_Db)));
        it = m_Cache.emplace(std::move(key), stmt).first;
    }
    return Statement(m_Db, it->second);
}

// Runs every statement in the text, which the migrations rely on. The error text is allocated by
// SQLite, so it is copied and freed before the throw.
void Database::Connection::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_Db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw DatabaseError(message);
    }
}

// The value belongs to this connection, so it must be read in the same Read or Write callback as
// the insert.
std::int64_t Database::Connection::LastInsertId() const {
    return sqlite3_last_insert_rowid(m_Db);
}

// Counts the rows of the latest INSERT, UPDATE or DELETE on this connection; rows removed by a
// cascade are not included.
int Database::Connection::Changes() const {
    return sqlite3_changes(m_Db);
}

Database::Lease::Lease(Database& db) : owner(db) {
    {
        std::lock_guard lock(owner.m_PoolMutex);
        // The most recently returned connection is taken first, which favours one whose statements
        // are already compiled.
        if (!owner.m_Idle.empty()) {
            connection = std::move(owner.m_Idle.back());
            owner.m_Idle.pop_back();
        }
    }
    // Opening happens outside the pool lock, so a slow open does not hold up other threads. The
    // pool has no upper limit: it grows to the highest number of leases held at one time.
    if (!connection) connection = std::make_unique<Connection>(owner.m_File);
}

// Also runs when a callback throws. In Write the lease outlives the catch block, so the connection
// has been told to roll back before it returns to the pool.
Database::Lease::~Lease() {
    std::lock_guard lock(owner.m_PoolMutex);
    owner.m_Idle.push_back(std::move(connection));
}

Database::Database(std::filesystem::path file) : m_File(std::move(file)) {
    // create_directories gives true only if it made something, so the modes of a directory that
    // already existed are left as they are.
    if (m_File.has_parent_path() && std::filesystem::create_directories(m_File.parent_path()))
        std::filesystem::permissions(m_File.parent_path(), std::filesystem::perms::owner_all);
    // The accounts' password hashes and token hashes are in here. SQLite gives
    // the write-ahead log and shared-memory files the main file's modes, so the
    // main file is made the user's alone before SQLite first opens it; files
    // left by an older backend are tightened too.
    const int fd = ::open(m_File.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A symbolic link in place of the file ends here too, since O_NOFOLLOW makes the open fail.
    if (fd < 0) throw DatabaseError("cannot open " + m_File.string());
    ::fchmod(fd, 0600);
    ::close(fd);
    // These files often do not exist, so the result of chmod is ignored.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string side = m_File.string() + suffix;
        ::chmod(side.c_str(), 0600);
    }
    // The journal mode cannot change inside a transaction, so it is set here and not in Migrate.
    // It is stored in the file, so later connections find it already on. This lease lasts until
    // the constructor ends, so Migrate's own lease opens a second connection.
    Lease lease(*this);
    lease.connection->Exec("PRAGMA journal_mode = WAL");
    Migrate();
}

Database::~Database() = default;

// A new file has user_version 0, and Migrate raises it to the number of entries in kMigrations.
int Database::SchemaVersion() {
    return Read([](Connection& c) {
        auto st = c.Prepare("PRAGMA user_version");
        return st.Step() ? static_cast<int>(st.Int(0)) : 0;
    });
}

// All missing steps and their version numbers share one write transaction, so a failure leaves the
// old schema and the old number together. The version is read inside it, so a second process
// starting at the same time waits and then sees the finished result.
void Database::Migrate() {
    Write([](Connection& c) {
        int version = 0;
        {
            auto st = c.Prepare("PRAGMA user_version");
            if (st.Step()) version = static_cast<int>(st.Int(0));
        }
        // A higher number means tables this code does not know, so the start is refused before
        // anything changes.
        if (version > static_cast<int>(kMigrations.size()))
            throw DatabaseError("the database was made by a newer backend (schema " +
                                std::to_string(version) + ")");
        // The version is also the index of the next entry to run. A file at version 1 skips entry
        // 0, runs entry 1 and becomes 2; a new file runs both.
        for (int v = version; v < static_cast<int>(kMigrations.size()); ++v) {
            c.Exec(kMigrations[static_cast<std::size_t>(v)]);
            c.Exec(("PRAGMA user_version = " + std::to_string(v + 1)).c_str());
        }
    });
}

} // namespace Zentrel::Backend
