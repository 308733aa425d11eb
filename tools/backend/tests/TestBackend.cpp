/*
 * Runs a real BackendServer inside the test process and gives tests the client calls to drive it
 * over loopback HTTP. The constructor makes a private folder, fills in options, lets the test
 * adjust them and starts the server; the destructor stops it and removes the folder. Requests pass
 * through Get, PostForm or PostRaw, each on a new client, and SignIn and NewAccount build on
 * these, with NewAccount taking its confirmation token from the dev outbox. DatabaseHolds and
 * Scalar go round the server and read its database files directly. Time comes from a shared atomic
 * counter that moves only when a test advances it.
 */
#include "TestBackend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

using Zentrel::Backend::BackendOptions;
using Zentrel::Backend::BackendServer;

namespace {

// mkdtemp replaces the X characters in `pattern` itself, which is why it needs a writable buffer,
// and creates the folder under a name not yet taken. Backends running side by side therefore never
// share a database.
std::filesystem::path MakeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zentrel-backend-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

} // namespace

// m_Now is a reference into what m_NowPtr holds, so m_NowPtr must be declared, and so initialised,
// before it.
TestBackend::TestBackend(const std::function<void(BackendOptions&)>& tweak)
    : m_Folder(MakeFolder()), m_NowPtr(std::make_shared<std::atomic<std::int64_t>>(1'800'000'000)),
      m_Now(*m_NowPtr) {
    BackendOptions options;
    // Port 0 lets the system choose a free port; clients ask the running server for the real
    // number.
    options.port = 0;
    options.databaseFile = DatabaseFile();
    options.dev = true;
    options.hashing = Zentrel::Backend::PasswordHashing::Minimal;
    options.threads = 8;
    // The clock captures a copy of the shared pointer rather than `this`, so the counter lives as
    // long as anything still holds the clock.
    auto now = m_NowPtr;
    options.clock = [now] { return now->load(); };
    // Runs after the defaults, so a test can override each of them, and before the server is built
    // from them.
    if (tweak) tweak(options);
    m_Server = std::make_unique<BackendServer>(options);
    if (!m_Server->Start()) throw std::runtime_error("the test backend could not bind");
}

TestBackend::~TestBackend() {
    // The server goes first so that it no longer uses the database when the folder is deleted. The
    // error_code form of remove_all reports a failed deletion without throwing out of the
    // destructor.
    m_Server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_Folder, ignored);
}

// Each call builds its own client and connection, so tests can send from several threads at once
// without sharing one.
httplib::Client TestBackend::Client() const {
    httplib::Client client("127.0.0.1", m_Server->Port());
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    return client;
}

httplib::Result TestBackend::Get(const std::string& path, const std::string& bearer) const {
    httplib::Headers headers;
    // An empty bearer sends no Authorization header at all, which is how tests make anonymous
    // requests.
    if (!bearer.empty()) headers.emplace("Authorization", "Bearer " + bearer);
    return Client().Get(path, headers);
}

httplib::Result TestBackend::PostForm(const std::string& path, const Fields& fields,
                                      const std::string& bearer) const {
    return PostRaw(path, Encode(fields), "application/x-www-form-urlencoded", bearer);
}

httplib::Result TestBackend::PostRaw(const std::string& path, const std::string& body,
                                     const std::string& contentType, const std::string& bearer) const {
    httplib::Headers headers;
    if (!bearer.empty()) headers.emplace("Authorization", "Bearer " + bearer);
    return Client().Post(path, headers, body, contentType);
}

std::string TestBackend::EncodeValue(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The byte is unsigned so that `c >> 4` stays within 0 to 15 for non-ASCII text too; a
    // negative char would index outside `hex`. '@' is 0x40 and becomes "%40", and a space becomes
    // "%20", not '+'.
    for (unsigned char c : value) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string TestBackend::Encode(const Fields& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        // `out` is empty only before the first field, because even an empty key and value add "=".
        // Repeated keys are kept as they are.
        if (!out.empty()) out += '&';
        out += EncodeValue(key) + "=" + EncodeValue(value);
    }
    return out;
}

TestBackend::Fields TestBackend::WithClient(Fields fields) {
    fields.emplace_back("client_id", "zentrel-demo-app");
    fields.emplace_back("client_secret", "zentrel-demo-secret");
    return fields;
}

TestBackend::Tokens TestBackend::SignIn(const std::string& username, const std::string& password) const {
    auto res =
        PostForm("/oauth/v2/token",
                 WithClient({{"grant_type", "password"}, {"username", username}, {"password", password}}));
    if (!res || res->status != 200) {
        // Marks the test as failed but lets it go on with empty tokens, and Get then sends no
        // bearer for them.
        ADD_FAILURE() << "sign-in of " << username << " refused: " << (res ? res->body : "no answer");
        return {};
    }
    auto body = nlohmann::json::parse(res->body);
    return {body.at("access_token"), body.at("refresh_token")};
}

TestBackend::Tokens TestBackend::NewAccount(const std::string& username, const std::string& password,
                                            const std::string& email) {
    const std::string address = email.empty() ? username + "@example.test" : email;
    auto reg = PostForm(
        "/api/v2/account/register",
        WithClient({{"username", username}, {"password", password}, {"email", address}, {"name", "N"}}));
    // These checks do not stop the function, so after a refused registration the later steps still
    // run and may add failures of their own.
    EXPECT_TRUE(reg && reg->status == 200) << (reg ? reg->body : "no answer");
    auto confirm =
        PostForm("/api/v2/account/confirm", WithClient({{"username", username},
                                                        {"password", password},
                                                        {"token", OutboxToken(username, "confirm")}}));
    EXPECT_TRUE(confirm && confirm->status == 200) << (confirm ? confirm->body : "no answer");
    return SignIn(username, password);
}

httplib::Result TestBackend::Outbox() const {
    std::ifstream in(m_Server->DevTokenFile());
    // The file is read anew on each call. If it cannot be read, the token stays empty and the
    // request goes out with an empty header value.
    std::string token;
    std::getline(in, token);
    return Client().Get("/dev/outbox", {{"X-Dev-Token", token}});
}

std::string TestBackend::OutboxToken(const std::string& username, const std::string& kind) const {
    auto res = Outbox();
    if (!res || res->status != 200) return {};
    std::string token;
    // The loop does not stop at a match, so the last one wins; this relies on the outbox listing
    // its messages oldest first. No match gives an empty string.
    for (const auto& message : nlohmann::json::parse(res->body))
        if (message.at("username") == username && message.at("kind") == kind)
            token = message.value("token", "");
    return token;
}

bool TestBackend::DatabaseHolds(const std::string& bytes) const {
    // A recent write may still be only in the write-ahead log, so searching the main file alone
    // could miss it. A file that does not exist reads as empty.
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream in(DatabaseFile().string() + suffix, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (content.find(bytes) != std::string::npos) return true;
    }
    return false;
}

std::int64_t TestBackend::Scalar(const std::string& sql) const {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(DatabaseFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it still has to be closed;
        // closing a null one does nothing.
        sqlite3_close(db);
        throw std::runtime_error("cannot open the test database");
    }
    sqlite3_stmt* st = nullptr;
    // -1 stands for "no result", so a failed statement and an empty result both end in the
    // exception below. A query whose own answer is negative cannot be read this way.
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int64(st, 0);
    // The statement must be finalized before the close, which otherwise refuses with a busy error
    // and leaves the connection open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (value < 0) throw std::runtime_error("query failed: " + sql);
    return value;
}
