/*
 * Puts the backend's services behind one HTTP server. The constructor opens the database, builds
 * the services on it and registers the routes; Bind takes the port and fixes the public URL, and
 * Start serves on a thread that Stop joins, while Run serves on the caller's. A request meets the
 * pre-routing handler, which settles conditional media requests and byte ranges; a route lambda
 * then reads the form or query, checks the client or the bearer token, calls a service and answers
 * in JSON. Workers run in parallel, so the request record and the log each have a mutex.
 */
#include "BackendServer.h"

#include "AccountService.h"
#include "AttemptThrottle.h"
#include "Catalogue.h"
#include "Database.h"
#include "EngagementService.h"
#include "FormBody.h"
#include "GuardedHttpServer.h"
#include "LegacyService.h"
#include "MarkerGenerator.h"
#include "MultipartBody.h"
#include "TokenCodec.h"

#include <httplib.h>
#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <functional>
#include <iostream>
#include <mutex>

namespace Zentrel::Backend {

namespace {

using nlohmann::ordered_json;

// Counted in code points, not bytes. The refusal text in the story route spells the number out, so
// the two must change together; the same goes for kMaxAction and kMaxPointsPerGame.
constexpr std::size_t kMaxCaption = 500;
// Room in a story's body for the multipart headers around the picture (the caption travels in
// the query): a boundary, a disposition with a file name of at most 255 bytes, a type.
constexpr std::size_t kStoryFormAllowance = 2 * 1024;
constexpr std::size_t kMaxAction = 100;
constexpr std::int32_t kMaxPointsPerGame = 1'000'000;
// Carries an upload's real Content-Type from the pre-routing handler to the story route, which
// needs it to split the body into parts.
constexpr const char* kStoryTypeHeader = "X-Zentrel-Story-Content-Type";
constexpr const char* kDevTokenHeader = "X-Dev-Token";
// More ranges than any player asks for; past this a request is refused, not served.
constexpr std::size_t kMaxRanges = 32;

// The app builds some URLs as host + "/" + "/api/...", so every route takes
// one or more slashes in front.
std::string Route(const char* path) {
    // The path is matched as a regular expression. The prefix adds no capture group, so the first
    // group in the path stays req.matches[1].
    return std::string("/+") + path;
}

// no-store goes on refusals and results alike, so no cache keeps a token or account details.
// Strings in the body must be valid UTF-8: dump() throws on others, and a throw inside a route
// ends as the exception handler's 500.
void Json(httplib::Response& res, int status, const ordered_json& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

// The general error body; the app's queue reads Code/Message/Tag.
void ApiError(httplib::Response& res, int status, const std::string& message, const std::string& tag = "") {
    Json(res, status, ordered_json{{"Code", status}, {"Message", message}, {"Tag", tag}});
}

void OAuthError(httplib::Response& res, int status, const std::string& error,
                const std::string& description) {
    Json(res, status, ordered_json{{"error", error}, {"error_description", description}});
    // Json has already set Cache-Control; this says the same to caches that know only HTTP/1.0.
    res.set_header("Pragma", "no-cache");
}

void AccountFailure(httplib::Response& res, int status, const AccountError& error) {
    Json(res, status, error.ToJson());
}

AccountError Plain(std::string message) {
    return AccountError{std::move(message), {}};
}

// Which error body a failure in front of the endpoint's own logic takes, so
// each client reader finds the keys it looks for.
enum class Family { OAuth, Account, Api };

// One refusal in the error body of the endpoint's family; `oauthError` and `apiCode` are the
// codes the OAuth and API bodies carry.
void Refuse(httplib::Response& res, Family family, int status, const std::string& text,
            const char* oauthError, const char* apiCode) {
    // A Family value without a case here would leave the response untouched. With no default
    // label, the compiler can warn about it.
    switch (family) {
    case Family::OAuth:
        OAuthError(res, status, oauthError, text);
        break;
    case Family::Account:
        AccountFailure(res, status, Plain(text));
        break;
    case Family::Api:
        ApiError(res, status, text, apiCode);
        break;
    }
}

void Malformed(httplib::Response& res, Family family) {
    Refuse(res, family, 400, "The request body is not a well-formed form.", "invalid_request",
           "malformed_form");
}

// Too many wrong passwords or codes: the answer says when to try again.
void Locked(httplib::Response& res, Family family, std::int64_t seconds) {
    // Callers come here only with a wait that is not 0. The same number goes into the text and
    // into Retry-After, whichever family's body is used.
    Refuse(res, family, 429,
           "Too many failed attempts. Try again in " + std::to_string(seconds) + " seconds.", "invalid_grant",
           "throttled");
    res.set_header("Retry-After", std::to_string(seconds));
}

// Whether a refusal was about a secret the caller had to know (a password or an
// e-mailed code), which is what a guesser gets wrong; a weak new password is not.
bool WrongSecret(const AccountError& error) {
    // Goes by the keys in modelState, so renaming "password" or "token" in the account service
    // would stop wrong guesses from being counted. A refusal with a message and no fields gives
    // false.
    return std::any_of(error.modelState.begin(), error.modelState.end(),
                       [](const auto& field) { return field.first == "password" || field.first == "token"; });
}

// The casts matter: std::tolower is undefined for a negative char, and a header byte past 0x7F is
// negative where char is signed.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Gives nothing only after it has written the 400, so a caller just returns. Testing the prefix of
// the type lets parameters through, as in "application/x-www-form-urlencoded; charset=utf-8".
std::optional<FormBody> ReadForm(const httplib::Request& req, httplib::Response& res, Family family) {
    const std::string type = req.get_header_value("Content-Type");
    // An empty body needs no type; anything else must say it is a form.
    if (!req.body.empty() && !StartsWithNoCase(type, "application/x-www-form-urlencoded")) {
        Malformed(res, family);
        return std::nullopt;
    }
    auto form = FormBody::Parse(req.body);
    if (!form) Malformed(res, family);
    return form;
}

// Parses the raw target, so a query follows the same FormBody rules as a posted form. For
// "/x?email=a" the text parsed is "email=a"; without a '?' it is an empty view. As with ReadForm,
// a missing result means the refusal is already written.
std::optional<FormBody> ReadQuery(const httplib::Request& req, httplib::Response& res, Family family) {
    const auto mark = req.target.find('?');
    auto query = FormBody::Parse(mark == std::string::npos ? std::string_view()
                                                           : std::string_view(req.target).substr(mark + 1));
    if (!query) Malformed(res, family);
    return query;
}

// Empty for a missing header or another scheme. "Bearer " is seven characters, hence the 7;
// further spaces are skipped, so "bearer   abc" gives "abc".
std::string BearerToken(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    if (!StartsWithNoCase(header, "Bearer ")) return {};
    std::string token = header.substr(7);
    while (!token.empty() && token.front() == ' ')
        token.erase(token.begin());
    return token;
}

// The one story picture limit: what the app is told and what this server takes.
std::size_t StoryPictureLimit(const BackendOptions& o) {
    // With the defaults the room is 8388608 - 2048 = 8386560 bytes, so the 7340032 of
    // maxStoryPictureBytes decides; with a body limit of 4194304 the room of 4192256 does. The
    // comparison comes first because the subtraction is unsigned and would wrap for a body limit
    // below the allowance, which gives 0 instead.
    const std::size_t room = o.maxBodyBytes > kStoryFormAllowance ? o.maxBodyBytes - kStoryFormAllowance : 0;
    return std::min(o.maxStoryPictureBytes, room);
}

// Pictures only: a story is shown to other people, so arbitrary bytes are refused.
bool LooksLikePicture(std::string_view data) {
    // substr shortens its length to what is there, so data shorter than a mark simply compares
    // unequal. It throws when the start lies past the end, though, so the tests at offsets 4 and 8
    // must come after the check for 12 bytes.
    auto starts = [&](std::string_view magic) { return data.substr(0, magic.size()) == magic; };
    return starts("\xFF\xD8\xFF") || starts("\x89PNG\r\n\x1A\n") || starts("GIF87a") || starts("GIF89a") ||
           starts("BM") || (starts("RIFF") && data.size() >= 12 && data.substr(8, 4) == "WEBP") ||
           (data.size() >= 12 && data.substr(4, 4) == "ftyp" &&
            (data.substr(8, 4) == "heic" || data.substr(8, 4) == "heix" || data.substr(8, 4) == "mif1"));
}

// Keeps what follows the last slash or backslash, so "C:\pics\cat.jpg" becomes "cat.jpg". A name
// ending in a separator leaves nothing and becomes "file.dat", as does one that is over 255 bytes,
// not UTF-8 or holds a control character.
std::string SafeFileName(const std::string& name) {
    std::string base =
        name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
    if (base.empty() || base.size() > 255 || !FormBody::IsValidUtf8(base)) return "file.dat";
    for (unsigned char c : base)
        if (c < 0x20) return "file.dat";
    return base;
}

// A whole number from a path segment (already percent-decoded by the library):
// digits only, so "%", NUL, control characters and stray bytes are simply not a number.
std::optional<std::int32_t> PathInt(const std::string& text) {
    // The digit test also keeps out a minus sign, which from_chars would take. Ten digits are as
    // many as 2147483647 has; "9999999999" passes this test and is then refused by from_chars as
    // out of range.
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int32_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// The request path as the log shows it: control characters and bytes past
// ASCII escaped, so a request cannot forge or garble log lines.
std::string Printable(std::string_view text) {
    // '%' is escaped as well, so the output can be read only one way: a newline shows as "%0A",
    // while the three characters "%0A" show as "%250A". The text is cut at 300 bytes, which gives
    // at most 900 characters.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text.substr(0, 300)) {
        if (c >= 0x20 && c < 0x7F && c != '%') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Resolves byte ranges against a length, drops those that lie past the end,
// and merges the overlapping and touching ones, so a request can never get
// more bytes than the file has (plus part headers). Empty when none is satisfiable.
httplib::Ranges MergedRanges(const httplib::Ranges& ranges, std::int64_t length) {
    // A suffix range "-N" arrives with a negative first and N as last; an open one, "N-", with a
    // negative last. In a file of 1000 bytes, "-200" becomes 800 to 999 and "900-" becomes 900 to
    // 999.
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    for (const auto& [first, last] : ranges) {
        std::int64_t from = first;
        std::int64_t to = last;
        if (from < 0) { // "-N": the last N bytes
            from = std::max<std::int64_t>(0, length - to);
            to = length - 1;
        } else if (to < 0 || to >= length) {
            to = length - 1;
        }
        // Drops "1000-" on a file of 1000 bytes, "-0", whose start equals the length, and any
        // range on an empty file.
        if (from >= length || from > to) continue;
        spans.emplace_back(from, to);
    }
    // Sorted by first byte, a span can overlap or touch only the last merged one, so one pass is
    // enough. The answer follows this order, not the order asked for.
    std::sort(spans.begin(), spans.end());
    httplib::Ranges merged;
    for (const auto& [from, to] : spans) {
        // The + 1 joins spans that touch: 0-99 and 100-199 become 0-199. max keeps the farther end
        // when a span lies inside the one before, as 100-199 does in 0-499.
        if (!merged.empty() && from <= merged.back().second + 1)
            merged.back().second = std::max<ssize_t>(merged.back().second, to);
        else
            merged.emplace_back(from, to);
    }
    return merged;
}

// The media file a /media/ path names, when it is a plain file name in the folder.
std::optional<std::int64_t> MediaLength(const std::filesystem::path& mediaDir, const std::string& path) {
    // The path is already percent-decoded, so the tests below see the real characters. A name with
    // a separator or a leading dot has no length here; that includes /media/generated/..., so
    // generated markers are sent whole even when a range is asked for.
    constexpr std::string_view prefix = "/media/";
    if (!std::string_view(path).starts_with(prefix)) return std::nullopt;
    const std::string name = path.substr(prefix.size());
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.starts_with("."))
        return std::nullopt;
    // The overload with an error code makes a missing file an empty result instead of an
    // exception.
    std::error_code error;
    const auto size = std::filesystem::file_size(mediaDir / name, error);
    if (error) return std::nullopt;
    return static_cast<std::int64_t>(size);
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A log line is written with several << calls; without the lock, lines from parallel workers would
// mix.
std::mutex g_LogMutex;

std::string HttpDate(std::filesystem::file_time_type when) {
    // The file clock need not count from 1970, so the time goes through to_sys before its seconds
    // are used as a time_t. Fractions of a second are dropped.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(when).time_since_epoch());
    const std::time_t time = seconds.count();
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[64];
    // The day and month names follow the process's time locale, and HTTP wants the English ones,
    // so that locale has to stay "C". The text is 29 characters long.
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

// The validators of a media file: they change whenever it is replaced or touched.
std::optional<std::pair<std::string, std::string>> FileValidators(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    const auto modified = std::filesystem::last_write_time(file, error);
    if (error) return std::nullopt;
    char tag[64];
    // The quotes are part of an entity tag. A file of 4096 bytes gives "1000-" and then the
    // modification time in clock ticks, so the tag can tell apart two changes that Last-Modified
    // shows as the same second. The tick count may be negative, hence the cast.
    std::snprintf(tag, sizeof tag, "\"%llx-%llx\"", static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(modified.time_since_epoch().count()));
    return std::pair{std::string(tag), HttpDate(modified)};
}

// Whether a conditional GET may be answered "not modified". If-None-Match wins over
// If-Modified-Since when both are sent; the date is compared as the text this server sent.
bool NotModified(const httplib::Request& req, const std::string& etag, const std::string& lastModified) {
    if (req.has_header("If-None-Match")) {
        const std::string tags = req.get_header_value("If-None-Match");
        if (tags == "*") return true;
        std::size_t from = 0;
        while (from < tags.size()) {
            // Splitting at commas is enough here: the tags FileValidators makes hold only hex
            // digits and a dash between their quotes.
            std::size_t to = tags.find(',', from);
            if (to == std::string::npos) to = tags.size();
            std::string tag = tags.substr(from, to - from);
            while (!tag.empty() && tag.front() == ' ')
                tag.erase(tag.begin());
            while (!tag.empty() && tag.back() == ' ')
                tag.pop_back();
            // A weak tag counts as equal to the strong one, so a copy whose tag a proxy has marked
            // W/ is still recognised.
            if (tag.starts_with("W/")) tag = tag.substr(2);
            if (tag == etag) return true;
            from = to + 1;
        }
        return false;
    }
    return req.has_header("If-Modified-Since") && req.get_header_value("If-Modified-Since") == lastModified;
}

// A generated marker's number, from its path.
std::optional<std::int64_t> GeneratedMarker(const std::string& path) {
    constexpr std::string_view prefix = "/media/generated/marker-";
    constexpr std::string_view suffix = ".jpg";
    std::string_view rest(path);
    if (!rest.starts_with(prefix) || !rest.ends_with(suffix)) return std::nullopt;
    // "/media/generated/marker-12.jpg" has 30 characters, 24 of prefix and 4 of suffix, which
    // leaves "12". The subtraction cannot wrap: the prefix holds no dot, so the two cannot
    // overlap. "marker-.jpg" leaves nothing, and from_chars refuses it.
    rest = rest.substr(prefix.size(), rest.size() - prefix.size() - suffix.size());
    std::int64_t number = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    if (ec != std::errc{} || end != rest.data() + rest.size() || number <= 0) return std::nullopt;
    return number;
}

} // namespace

// m_Outbox is built from m_Options.dev, not from the moved-from parameter, so m_Options must be
// declared before m_Outbox in the class. A throw in this body means the destructor does not run,
// but members already built are still destroyed.
BackendServer::BackendServer(BackendOptions options)
    : m_Options(std::move(options)), m_Outbox(m_Options.dev) {
    // With an empty id and secret, a form that sends neither would compare equal in clientOk.
    if (m_Options.clientId.empty() || m_Options.clientSecret.empty())
        throw std::runtime_error("the client id and secret must not be empty");
    if (m_Options.tokenTtlSeconds <= 0) throw std::runtime_error("the token lifetime must be positive");
    if (!std::filesystem::is_directory(m_Options.mediaDir))
        throw std::runtime_error("media folder " + m_Options.mediaDir.string() + " does not exist");
    // The order counts: each service takes the database by reference, and the legacy service also
    // takes the accounts and the throttle. AccountService keeps references to m_Outbox and
    // m_Options, so both must stay in place as long as it lives.
    m_Db = std::make_unique<Database>(m_Options.databaseFile);
    m_Catalogue = std::make_unique<Catalogue>(*m_Db);
    m_Catalogue->Seed(m_Options.seedFile, m_Options.mediaDir, m_Options.generatedProducts);
    m_Accounts = std::make_unique<AccountService>(*m_Db, m_Outbox, m_Options);
    m_Accounts->EnsureDemoAccount();
    m_Accounts->PurgeExpired();
    m_Engagement = std::make_unique<EngagementService>(*m_Db);
    // An account is locked at its 5th failure, an address only at its 20th, which leaves room for
    // several users behind one address. The remaining policy values stay at their defaults for
    // both.
    m_Throttle = std::make_unique<AttemptThrottle>(AttemptThrottle::Policy{},
                                                   AttemptThrottle::Policy{.lockAfterFailures = 20});
    m_Legacy = std::make_unique<LegacyService>(*m_Db, *m_Accounts, *m_Throttle, m_Options);
    m_Legacy->EnsureDemoMembership();
    // The token file lies beside the database file, so this comes after the database is opened. If
    // it cannot be written, the server is not built at all.
    if (m_Options.dev) WriteDevToken();

    // Either option alone counts as a wish for TLS, so half a pair is refused instead of being
    // served as plain HTTP.
    const bool tls = !m_Options.certFile.empty() || !m_Options.keyFile.empty();
    if (tls) {
        if (m_Options.certFile.empty() || m_Options.keyFile.empty())
            throw std::runtime_error("--cert and --key go together");
        m_Http = std::make_unique<httplib::SSLServer>(m_Options.certFile.c_str(), m_Options.keyFile.c_str());
    } else {
        GuardedHttpServer::Limits limits;
        limits.workers = m_Options.threads > 0 ? m_Options.threads : 8;
        limits.headDeadline = std::chrono::milliseconds(m_Options.headDeadlineMs);
        limits.idleTimeout = std::chrono::milliseconds(m_Options.idleTimeoutMs);
        auto guarded = std::make_unique<GuardedHttpServer>(limits);
        // A second pointer to the object m_Http owns. It is set only without TLS, and Bind, Routes
        // and Stop test it before using what GuardedHttpServer adds.
        m_Guarded = guarded.get();
        m_Http = std::move(guarded);
    }
    // SSLServer does not throw over a certificate it cannot load; is_valid() is how it tells.
    if (!m_Http->is_valid()) throw std::runtime_error("the TLS certificate or key could not be loaded");
    Routes();
}

// The handlers on the server thread use the members, so the thread has to end before they go.
// Destroying a std::thread that is still joinable would also terminate the program.
BackendServer::~BackendServer() {
    Stop();
}

std::filesystem::path BackendServer::DevTokenFile() const {
    return m_Options.databaseFile.parent_path() / "dev-token";
}

void BackendServer::WriteDevToken() {
    // A new token for each start, so one read before a restart no longer opens the outbox.
    m_DevToken = TokenCodec::NewBearerToken();
    const auto file = DevTokenFile();
    // Created for the user alone; an older file (perhaps with looser modes) is replaced, not reused.
    std::filesystem::remove(file);
    // O_EXCL makes the call fail if the name is taken again after the remove, and O_NOFOLLOW if it
    // is a link. The umask can only take rights away from 0600.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + file.string());
    // The newline is in the file only; a reader must strip it before sending the token, as
    // m_DevToken is compared without it.
    const std::string text = m_DevToken + "\n";
    // The result is kept so that the descriptor is closed before a failure throws. A short write
    // counts as a failure too.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!written) throw std::runtime_error("cannot write " + file.string());
}

// Returns a copy made under the lock, since workers may be appending to the list.
std::vector<BackendServer::RequestRecord> BackendServer::Requests() const {
    std::lock_guard lock(m_RequestsMutex);
    return m_Requests;
}

std::vector<EngagementService::Story> BackendServer::Stories() const {
    return m_Engagement->Stories();
}

std::string BackendServer::BaseUrl() const {
    const bool tls = !m_Options.certFile.empty();
    return std::string(tls ? "https://" : "http://") + m_Options.host + ":" + std::to_string(m_Port);
}

// A port other than 0 marks the work as done, so a second call changes nothing. A false result
// leaves m_Port at 0.
bool BackendServer::Bind() {
    if (m_Port != 0) return true;
    if (m_Options.port == 0) {
        const int port = m_Http->bind_to_any_port(m_Options.host);
        if (port <= 0) return false;
        m_Port = port;
    } else {
        if (!m_Http->bind_to_port(m_Options.host, m_Options.port)) return false;
        m_Port = m_Options.port;
    }
    if (m_Guarded) m_Guarded->WidenBacklog();
    // With port 0 the real port is known only now, and the default public URL contains it. The
    // catalogue must have the URL before the first request is served, since its records carry
    // media URLs built from it.
    m_PublicUrl = m_Options.publicUrl.empty() ? BaseUrl() : m_Options.publicUrl;
    m_Catalogue->SetPublicUrl(m_PublicUrl);
    return true;
}

// Returns true at once while a started thread has not been joined. Otherwise it binds on the
// caller's thread, so a taken port shows as false here, and then waits up to 5000 sleeps of 1 ms,
// about five seconds, for the loop to run.
bool BackendServer::Start() {
    if (m_Thread.joinable()) return true;
    if (!Bind()) return false;
    m_Thread = std::thread([this] { m_Http->listen_after_bind(); });
    // A stop before the thread has entered its loop would be lost and the join would hang.
    for (int i = 0; i < 5000 && !m_Http->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_Http->is_running();
}

// Blocks until the server is stopped. It leaves m_Thread empty, so Stop has nothing to join in
// this case.
bool BackendServer::Run() {
    if (!Bind()) return false;
    return m_Http->listen_after_bind();
}

// After Start the order is: tell the loop to end, wait for its thread, then shut down the guarded
// server. The destructor calls this again after an explicit Stop; the joinable test keeps that
// second call from joining twice.
void BackendServer::Stop() {
    if (m_Http) m_Http->stop();
    if (m_Thread.joinable()) m_Thread.join();
    if (m_Guarded) m_Guarded->Shutdown();
}

// Sets up the server, then the helper lambdas, then the routes built from them. The handlers run
// long after this method has returned, so they capture the helpers by value; a reference to one of
// these locals would dangle.
void BackendServer::Routes() {
    httplib::Server& http = *m_Http;
    if (!m_Guarded) {
        // The guarded server got its worker count through its limits; the TLS server needs a pool
        // of its own, with the same fallback of 8. The library owns and deletes the pool returned
        // here.
        const int threads = m_Options.threads > 0 ? m_Options.threads : 8;
        http.new_task_queue = [threads] {
            return new httplib::ThreadPool(static_cast<std::size_t>(threads));
        };
    }
    // The library refuses a longer body with 413, and the error handler below gives that its JSON.
    http.set_payload_max_length(m_Options.maxBodyBytes);
    http.set_keep_alive_max_count(1000);
    // Answers are small; waiting for a full segment would add tens of ms to each.
    http.set_tcp_nodelay(true);
    http.set_read_timeout(10);
    http.set_write_timeout(10);

    http.set_file_extension_and_mimetype_mapping("mp3", "audio/mpeg");
    http.set_file_extension_and_mimetype_mapping("mp4", "video/mp4");
    http.set_file_extension_and_mimetype_mapping("jpg", "image/jpeg");
    http.set_file_extension_and_mimetype_mapping("png", "image/png");
    if (!http.set_mount_point("/media", m_Options.mediaDir.string(),
                              {{"Cache-Control", "public, max-age=3600"}}))
        throw std::runtime_error("cannot serve media from " + m_Options.mediaDir.string());

    // Runs for each answer with status 400 or above, including those the routes wrote themselves.
    // The test for an empty body leaves their messages alone and fills in only what the library
    // refused, such as an unknown path.
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            ApiError(res, res.status,
                     res.status == 413   ? "The request body is too large."
                     : res.status == 404 ? "Not found."
                                         : "The request could not be served.");
    });
    http.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown";
            try {
                // Rethrowing is the way to get at the message. Something that is not a
                // std::exception stays "unknown". The text goes to the log, while the client gets
                // only the general sentence.
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            {
                std::lock_guard lock(g_LogMutex);
                std::cerr << "error: " << Printable(req.method) << " "
                          << Printable(LegacyService::LoggedPath(req.path)) << ": " << what << "\n";
            }
            ApiError(res, 500, "The server could not handle the request.");
        });
    // Method, path and status only: queries, headers and bodies may carry
    // credentials and tokens, and never reach the log.
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        {
            // Released at the end of this block, before g_LogMutex is taken, so the two are not
            // held together and a slow stderr does not hold up Requests().
            std::lock_guard lock(m_RequestsMutex);
            m_Requests.push_back({req.method, LegacyService::LoggedPath(req.path), res.status});
        }
        // The record above is made even with logging off, so Requests() does not depend on this
        // option.
        if (!m_Options.logRequests) return;
        std::lock_guard lock(g_LogMutex);
        std::cerr << Printable(req.method) << " " << Printable(LegacyService::LoggedPath(req.path)) << " "
                  << res.status << "\n";
    });

    // The library reads every multipart body itself and, for a part with a
    // file name but no field name (the app's story upload), loses the file
    // name. Relabelling the story body before routing lets its handler read
    // the raw bytes and parse them with MultipartBody instead.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Media carry validators, so a client holding a copy asks only whether it changed.
        if ((req.method == "GET" || req.method == "HEAD") && req.path.starts_with("/media/")) {
            // Generated markers have no file, so they are recognised by their path and get
            // validators from the generator. A name that is neither a marker nor a file gets none,
            // and the request goes on to its 404.
            std::optional<std::pair<std::string, std::string>> validators;
            if (auto number = GeneratedMarker(req.path))
                validators = std::pair{MarkerGenerator::ETag(*number), MarkerGenerator::LastModified()};
            else if (MediaLength(m_Options.mediaDir, req.path))
                validators = FileValidators(m_Options.mediaDir / req.path.substr(std::strlen("/media/")));
            if (validators) {
                // Set before the comparison and left on the response, so the full answer built
                // later carries them as well as the 304.
                res.set_header("ETag", validators->first);
                res.set_header("Last-Modified", validators->second);
                if (NotModified(req, validators->first, validators->second)) {
                    res.status = 304;
                    // The mount adds its Cache-Control only to files it serves itself, so the 304
                    // has to state it again.
                    res.set_header("Cache-Control", "public, max-age=3600");
                    return httplib::Server::HandlerResponse::Handled;
                }
            }
        }
        // Ranges are for media; each is resolved and merged before the library
        // serves them, since it would copy the file once per range, however many overlap.
        if (!req.ranges.empty()) {
            auto& request = const_cast<httplib::Request&>(req); // the server's own, non-const object
            const auto length = MediaLength(m_Options.mediaDir, req.path);
            // The count is tested first and on any path, so a long list is refused without being
            // sorted. Whether a range can be met is asked only for a media file, because only
            // there is the length known.
            if (req.ranges.size() > kMaxRanges || (length && MergedRanges(req.ranges, *length).empty())) {
                ApiError(res, 416, "The requested ranges cannot be served.", "range");
                if (length) res.set_header("Content-Range", "bytes */" + std::to_string(*length));
                request.ranges.clear(); // the refusal itself is sent whole
                return httplib::Server::HandlerResponse::Handled;
            }
            // "0-99,50-149" becomes the single range 0-149, which the library answers as one plain
            // part instead of a multipart body.
            if (length)
                request.ranges = MergedRanges(req.ranges, *length);
            else
                request.ranges.clear(); // JSON answers come whole
        }
        // ends_with, not ==, because the route takes several slashes in front and the upload must
        // be relabelled for each of those forms.
        if (req.method == "POST" && req.path.ends_with("/api/v2/gamification/product/story/create")) {
            auto& request = const_cast<httplib::Request&>(req); // the server's own, non-const object
            const std::string type = request.get_header_value("Content-Type");
            request.headers.erase("Content-Type"); // the header map compares names without case
            // set_header adds an entry and does not replace one, so the old values must go first.
            // Erasing this one also means the route reads what is set here and not a value the
            // client sent under the same name.
            request.headers.erase(kStoryTypeHeader);
            request.set_header(kStoryTypeHeader, type);
            request.set_header("Content-Type", "application/octet-stream");
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    auto clientOk = [this](const FormBody& form) {
        // Both compared in full, so a wrong id and a wrong secret take as long.
        const bool id = TokenCodec::ConstantTimeEquals(form.Get("client_id"), m_Options.clientId);
        const bool secret = TokenCodec::ConstantTimeEquals(form.Get("client_secret"), m_Options.clientSecret);
        return id && secret;
    };
    // Gives nothing only after writing the 401, so a route just returns. A missing header gives an
    // empty token, which goes through Authenticate like any other.
    auto caller = [this](const httplib::Request& req,
                         httplib::Response& res) -> std::optional<AccountService::Caller> {
        auto who = m_Accounts->Authenticate(BearerToken(req));
        if (!who) {
            res.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
            ApiError(res, 401, "The access token is missing, unknown or expired.", "invalid_token");
        }
        return who;
    };
    auto ok = [](httplib::Response& res, const std::string& message) {
        Json(res, 200, ordered_json{{"message", message}});
    };
    // The account forms come from the app itself, so the client is checked before any
    // field is looked at.
    auto clientForm = [clientOk](const httplib::Request& req,
                                 httplib::Response& res) -> std::optional<FormBody> {
        // An empty result means ReadForm has already written its 400, so the client check must not
        // write a second answer over it.
        auto form = ReadForm(req, res, Family::Account);
        if (form && !clientOk(*form)) {
            AccountFailure(res, 401, Plain("The client is not recognised."));
            return std::nullopt;
        }
        return form;
    };
    auto accountQuery = [](const httplib::Request& req, httplib::Response& res) {
        return ReadQuery(req, res, Family::Account);
    };
    // An account step whose refusal is the service's own words in a 400, and whose success is a
    // plain message; `read` has already answered when it gives nothing.
    using AccountStep = std::function<std::optional<AccountError>(const FormBody&)>;
    auto accountStep = [ok](auto read, AccountStep step, std::string done) {
        return [ok, read, step, done](const httplib::Request& req, httplib::Response& res) {
            auto fields = read(req, res);
            if (!fields) return;
            if (auto error = step(*fields)) return AccountFailure(res, 400, *error);
            ok(res, done);
        };
    };
    // The same for steps that take a password or an e-mailed code: wrong guesses
    // count against the account named in the form and the caller's address.
    auto guessedStep = [this, ok](auto read, AccountStep step, std::string done) {
        return [this, ok, read, step, done](const httplib::Request& req, httplib::Response& res) {
            auto fields = read(req, res);
            if (!fields) return;
            // "Demo" and "demo" share one count. The token route makes its key the same way, so
            // failures there, at confirmation and at a password reset add up for one account.
            const std::string account = Lower(fields->Get("username"));
            const auto now = m_Accounts->Now();
            // While the lock lasts the step is not run, so even the right password gets a 429 and
            // a guesser learns nothing from it. It also spares the cost of a password hash.
            if (const auto wait = m_Throttle->RetryAfter(account, req.remote_addr, now))
                return Locked(res, Family::Account, wait);
            if (auto error = step(*fields)) {
                if (WrongSecret(*error)) m_Throttle->Failed(account, req.remote_addr, now);
                return AccountFailure(res, 400, *error);
            }
            // Clears the count of the account only; no address is passed, so one good sign-in does
            // not wipe out what the same address got wrong on other accounts.
            m_Throttle->Succeeded(account);
            ok(res, done);
        };
    };

    // Who answers here: a launcher reuses a server on its port only when it is one of ours.
    http.Get(Route("about"), [](const httplib::Request&, httplib::Response& res) {
        Json(res, 200, ordered_json{{"service", "zentrel-backend"}});
    });

    http.Post(Route("oauth/v2/token"), [this, clientOk](const httplib::Request& req, httplib::Response& res) {
        auto form = ReadForm(req, res, Family::OAuth);
        if (!form) return;
        if (!clientOk(*form)) {
            res.set_header("WWW-Authenticate", "Basic realm=\"zentrel\"");
            OAuthError(res, 401, "invalid_client", "The client is not recognised.");
            return;
        }
        const std::string grant = form->Get("grant_type");
        // Starts out as empty Tokens. Each branch below assigns it or returns, so that empty value
        // cannot reach the client; a new grant type must do the same.
        std::variant<AccountService::Tokens, AccountService::GrantRefused> outcome;
        if (grant == "password") {
            // Missing fields are refused before the throttle is asked and do not count as a failed
            // guess.
            if (form->Get("username").empty() || form->Get("password").empty()) {
                OAuthError(res, 400, "invalid_request", "The user name and password are required.");
                return;
            }
            const std::string account = Lower(form->Get("username"));
            const auto now = m_Accounts->Now();
            if (const auto wait = m_Throttle->RetryAfter(account, req.remote_addr, now))
                return Locked(res, Family::OAuth, wait);
            outcome = m_Accounts->PasswordGrant(form->Get("username"), form->Get("password"));
            const auto* refused = std::get_if<AccountService::GrantRefused>(&outcome);
            // The right password for an account not yet confirmed is refused with wrongCredentials
            // false. It neither counts as a failure nor clears the count.
            if (!refused)
                m_Throttle->Succeeded(account);
            else if (refused->wrongCredentials)
                m_Throttle->Failed(account, req.remote_addr, now);
        } else if (grant == "refresh_token") {
            if (form->Get("refresh_token").empty()) {
                OAuthError(res, 400, "invalid_request", "The refresh token is required.");
                return;
            }
            // The token given is used up by this call, so the client must keep the new one from
            // the answer. Refusals here are not counted by the throttle.
            outcome = m_Accounts->RefreshGrant(form->Get("refresh_token"));
        } else if (grant.empty()) {
            OAuthError(res, 400, "invalid_request", "The grant type is required.");
            return;
        } else {
            OAuthError(res, 400, "unsupported_grant_type",
                       "Only the password and refresh_token grants are served.");
            return;
        }
        if (auto* refused = std::get_if<AccountService::GrantRefused>(&outcome)) {
            OAuthError(res, 400, "invalid_grant", refused->description);
            return;
        }
        // A refusal has returned above, so the variant holds Tokens here and std::get cannot
        // throw.
        const auto& tokens = std::get<AccountService::Tokens>(outcome);
        Json(res, 200,
             ordered_json{{"access_token", tokens.accessToken},
                          {"expires_in", tokens.expiresIn},
                          {"token_type", "bearer"},
                          {"refresh_token", tokens.refreshToken},
                          {"scope", "api"}});
        res.set_header("Pragma", "no-cache");
    });

    // Uses accountStep, not guessedStep: a new account has no password yet that could be guessed,
    // so a refused password here counts against nobody.
    http.Post(Route("api/v2/account/register"),
              accountStep(
                  clientForm,
                  [this](const FormBody& form) {
                      return m_Accounts->Register(form.Get("username"), form.Get("password"),
                                                  form.Get("email"), form.Get("name"));
                  },
                  "The account was created. A confirmation code was sent to the e-mail address."));

    // Takes both the password and the e-mailed code, and a wrong one of either kind counts toward
    // the lock.
    http.Post(Route("api/v2/account/confirm"), guessedStep(
                                                   clientForm,
                                                   [this](const FormBody& form) {
                                                       return m_Accounts->Confirm(form.Get("username"),
                                                                                  form.Get("password"),
                                                                                  form.Get("token"));
                                                   },
                                                   "The account is confirmed."));

    // The group may be empty, so "/api/v2/account/info/" matches too and ResolveCulture is given
    // an empty string.
    http.Get(Route("api/v2/account/info/([^/]*)"), [this, caller](const httplib::Request& req,
                                                                  httplib::Response& res) {
        auto who = caller(req, res);
        if (!who) return;
        auto info = m_Accounts->Info(who->accountId, Catalogue::ResolveCulture(req.matches[1].str()));
        // The token was valid a moment ago, but the account may have been deleted between the two
        // calls.
        if (!info) return ApiError(res, 404, "The account no longer exists.");
        Json(res, 200, *info);
    });

    http.Post(Route("api/v2/account/delete"),
              [this, caller, ok](const httplib::Request& req, httplib::Response& res) {
                  auto who = caller(req, res);
                  if (!who) return;
                  // The id comes from the token and not from the request, so a caller can delete
                  // only the account it is signed in to.
                  m_Accounts->Delete(who->accountId);
                  ok(res, "The account was deleted.");
              });

    http.Post(Route("api/v2/account/changepassword"),
              [this, caller, clientForm, ok](const httplib::Request& req, httplib::Response& res) {
                  // The client is checked before the bearer token, so a request with both wrong
                  // gets the client's 401.
                  auto form = clientForm(req, res);
                  if (!form) return;
                  auto who = caller(req, res);
                  if (!who) return;
                  // The key is built from the token's account id, such as "#42"; the '#' keeps
                  // account 42 apart from a user named "42". Failures here are counted apart from
                  // those at sign-in for the same account, but both add to the address's count.
                  const std::string account = "#" + std::to_string(who->accountId);
                  const auto now = m_Accounts->Now();
                  if (const auto wait = m_Throttle->RetryAfter(account, req.remote_addr, now))
                      return Locked(res, Family::Account, wait);
                  if (auto error =
                          m_Accounts->ChangePassword(*who, form->Get("password"), form->Get("newpassword"))) {
                      if (WrongSecret(*error)) m_Throttle->Failed(account, req.remote_addr, now);
                      return AccountFailure(res, 400, *error);
                  }
                  m_Throttle->Succeeded(account);
                  ok(res, "The password was changed.");
              });

    // Recovery runs before anyone is signed in: the app sends whatever bearer
    // it holds, and it is not looked at.
    http.Get(Route("api/v2/account/remindusername"),
             accountStep(
                 accountQuery,
                 [this](const FormBody& query) { return m_Accounts->RemindUsername(query.Get("email")); },
                 "If an account has this e-mail address, its user name was sent to it."));

    // A GET with its field in the query, so there is no client id or secret to check. The success
    // text says "if" and so does not tell whether the user name is known.
    http.Get(
        Route("api/v2/account/resetpassword"),
        accountStep(
            accountQuery,
            [this](const FormBody& query) { return m_Accounts->RequestPasswordReset(query.Get("username")); },
            "If the account exists, a reset code was sent to its e-mail address."));

    // The code is a secret that can be guessed, so a refusal under "token" counts against the user
    // name in the form, just as a wrong password does at sign-in.
    http.Post(Route("api/v2/account/resetpassword"),
              guessedStep(
                  clientForm,
                  [this](const FormBody& form) {
                      return m_Accounts->NewPassword(form.Get("username"), form.Get("newpassword"),
                                                     form.Get("token"));
                  },
                  "The password was reset."));

    // The library looks in the mounted folder first, so this route answers only when no such file
    // lies there. It takes one slash and not Route's several, as GeneratedMarker compares the path
    // from its first character.
    http.Get(
        R"(/media/generated/marker-(\d+)\.jpg)", [this](const httplib::Request& req, httplib::Response& res) {
            // \d+ also matches numbers too long for 64 bits, and "0"; both come back empty. With
            // generatedProducts at 50, marker-51.jpg is a 404 even if a product 51 exists, and
            // with the default of 0 each marker is.
            const auto number = GeneratedMarker(req.path);
            // Only the markers of products this catalogue has exist.
            if (!number || !m_Catalogue->ProductExists(*number) || *number > m_Options.generatedProducts) {
                ApiError(res, 404, "Not found.");
                return;
            }
            const auto picture = MarkerGenerator::Picture(*number);
            res.set_header("Cache-Control", "public, max-age=3600");
            // set_content copies the bytes, which it must, as picture ends with this call.
            res.set_content(reinterpret_cast<const char*>(picture.data()), picture.size(), "image/jpeg");
        });
    // The token is only checked, not used further: the list depends on the culture and not on who
    // asks.
    http.Get(Route("api/v2/products/([^/]*)"),
             [this, caller](const httplib::Request& req, httplib::Response& res) {
                 if (!caller(req, res)) return;
                 Json(res, 200, m_Catalogue->ProductList(Catalogue::ResolveCulture(req.matches[1].str())));
             });

    http.Get(Route("api/v2/shops/([^/]*)"),
             [this, caller](const httplib::Request& req, httplib::Response& res) {
                 if (!caller(req, res)) return;
                 Json(res, 200, m_Catalogue->ShopList(Catalogue::ResolveCulture(req.matches[1].str())));
             });

    http.Get(Route("api/v2/product/([^/]*)/([^/]*)"), [this, caller](const httplib::Request& req,
                                                                     httplib::Response& res) {
        if (!caller(req, res)) return;
        const auto id = PathInt(req.matches[1].str());
        // An id that is not a number takes the same path as an unknown one, so both end in the 404
        // below.
        auto product =
            id ? m_Catalogue->Product(*id, Catalogue::ResolveCulture(req.matches[2].str())) : std::nullopt;
        if (!product) return ApiError(res, 404, "No product has this id.");
        Json(res, 200, *product);
    });

    http.Get(Route("api/v2/gamification/product/story/limits"),
             [this, caller](const httplib::Request& req, httplib::Response& res) {
                 if (!caller(req, res)) return;
                 Json(res, 200, ordered_json{{"maxPictureBytes", StoryPictureLimit(m_Options)}});
             });

    http.Post(Route("api/v2/gamification/product/story/create"),
              [this, caller](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& content) {
                  // A handler with a ContentReader is called before the body is read, so the
                  // refusals from here to the product check come without taking in the picture.
                  auto who = caller(req, res);
                  if (!who) return;
                  auto query = ReadQuery(req, res, Family::Api);
                  if (!query) return;
                  const auto productId = query->GetInt("productId");
                  const std::string caption = query->Get("caption");
                  if (!productId) return ApiError(res, 400, "The productId is required.", "productId");
                  if (FormBody::CodePoints(caption) > kMaxCaption)
                      return ApiError(res, 400, "The caption may be at most 500 characters long.", "caption");
                  if (!m_Catalogue->ProductExists(*productId))
                      return ApiError(res, 404, "No product has this id.");

                  // The whole body, read raw: the library limits its size (413).
                  std::string body;
                  content([&](const char* data, std::size_t size) {
                      body.append(data, size);
                      return true;
                  });
                  // The library has set this status while reading. Returning with an empty
                  // response body lets the error handler write the message.
                  if (res.status == 413) return;
                  auto multipart = MultipartBody::Parse(req.get_header_value(kStoryTypeHeader), body);
                  if (!multipart)
                      return ApiError(res, 400, "The body is not a well-formed multipart form.", "multipart");
                  const MultipartBody::Part* file = nullptr;
                  for (const auto& part : multipart->Parts()) {
                      // Parts without a file name are passed over, so plain fields may come along
                      // with the picture. A second part with a file name is refused, not ignored.
                      if (!part.hasFilename) continue;
                      if (file) return ApiError(res, 400, "A story takes exactly one picture.", "file");
                      file = &part;
                  }
                  if (!file) return ApiError(res, 400, "A story takes exactly one picture.", "file");
                  // Needed beside the limit on the body: with the defaults, a picture of 7.5 MiB
                  // fits a body of 8 MiB and is refused only here. This 413 has a text of its own,
                  // which the error handler leaves as it is.
                  if (file->data.size() > StoryPictureLimit(m_Options))
                      return ApiError(res, 413,
                                      "The picture may be at most " +
                                          std::to_string(StoryPictureLimit(m_Options)) + " bytes.",
                                      "file");
                  if (file->data.empty() || !LooksLikePicture(file->data))
                      return ApiError(res, 415, "The file is not a picture.", "file");
                  // The content type passed on is the one the part stated, or
                  // application/octet-stream when it stated none.
                  const auto id = m_Engagement->AddStory(
                      who->accountId, *productId, caption, SafeFileName(file->filename),
                      file->contentType.empty() ? "application/octet-stream" : file->contentType, file->data,
                      m_Accounts->Now());
                  Json(res, 200, ordered_json{{"id", id}, {"productId", *productId}, {"caption", caption}});
              });

    http.Post(Route("api/v2/gamification/product/gameachievement/create"),
              [this, caller, ok](const httplib::Request& req, httplib::Response& res) {
                  auto who = caller(req, res);
                  if (!who) return;
                  auto form = ReadForm(req, res, Family::Api);
                  if (!form) return;
                  const auto productId = form->GetInt("ProductId");
                  const auto playTime = form->GetInt("PlayTime");
                  const auto points = form->GetInt("AchievementPoints");
                  // The catalogue is not asked whether the product exists, so 0 and ids it does
                  // not hold are passed on to the engagement service. The test for an empty result
                  // must come first, as the others read the value.
                  if (!productId || *productId < 0)
                      return ApiError(res, 400, "ProductId must be a whole number, 0 or more.", "ProductId");
                  if (!playTime || *playTime < 0)
                      return ApiError(res, 400, "PlayTime must be a whole number, 0 or more.", "PlayTime");
                  // Both ends are allowed: 0 and 1000000 pass, 1000001 is refused.
                  if (!points || *points < 0 || *points > kMaxPointsPerGame)
                      return ApiError(res, 400, "AchievementPoints must be a whole number from 0 to 1000000.",
                                      "AchievementPoints");
                  m_Engagement->AddAchievement(who->accountId, *productId, *playTime, *points,
                                               m_Accounts->Now());
                  ok(res, "The result was recorded.");
              });

    http.Post(Route("api/v2/analytics/log/create"),
              [this, caller, ok](const httplib::Request& req, httplib::Response& res) {
                  auto who = caller(req, res);
                  if (!who) return;
                  auto form = ReadForm(req, res, Family::Api);
                  if (!form) return;
                  const auto productId = form->GetInt("ProductId");
                  const std::string action = form->Get("Action");
                  if (!productId || *productId < 0)
                      return ApiError(res, 400, "ProductId must be a whole number, 0 or more.", "ProductId");
                  // The length is in code points: 100 letters of two bytes each pass, although
                  // they take 200 bytes.
                  if (action.empty() || FormBody::CodePoints(action) > kMaxAction)
                      return ApiError(res, 400, "Action must be 1 to 100 characters long.", "Action");
                  m_Engagement->LogAction(who->accountId, *productId, action, m_Accounts->Now());
                  ok(res, "The action was logged.");
              });

    http.Post(
        Route("api/v2/discount/create"), [this, caller](const httplib::Request& req, httplib::Response& res) {
            auto who = caller(req, res);
            if (!who) return;
            auto form = ReadForm(req, res, Family::Api);
            if (!form) return;
            const auto productId = form->GetInt("ProductId");
            if (!productId) return ApiError(res, 400, "ProductId must be a whole number.", "ProductId");
            if (!m_Catalogue->ProductExists(*productId)) return ApiError(res, 404, "No product has this id.");
            // A beacon we do not know is no reason to refuse: the general code serves.
            const auto shop = m_Catalogue->ShopForBeacon(form->Get("BeaconId"));
            // 0 stands for "no shop" when the beacon is missing or unknown, so it must not be the
            // id of a real shop.
            const std::string code =
                m_Engagement->DiscountCode(who->accountId, *productId, shop.value_or(0), m_Accounts->Now());
            Json(res, 200, ordered_json{{"productId", *productId}, {"couponCode", code}});
        });

    // The library tries routes in the order they were added, so the ones above win wherever a
    // legacy pattern would match the same path.
    m_Legacy->AddRoutes(http);

    // Without dev the route is not registered at all, so the path gives the same 404 as any
    // unknown one.
    if (m_Options.dev) {
        http.Get(Route("dev/outbox"), [this](const httplib::Request& req, httplib::Response& res) {
            // The codes in here take over accounts, so only whoever can read the token file sees them.
            if (!TokenCodec::ConstantTimeEquals(req.get_header_value(kDevTokenHeader), m_DevToken))
                return ApiError(res, 401, "The outbox needs the X-Dev-Token header from the dev-token file.",
                                "dev_token");
            // Made an array at once, because a plain json value would be written as null, not [],
            // when the outbox is empty.
            ordered_json list = ordered_json::array();
            for (const auto& m : m_Outbox.Messages()) {
                ordered_json entry{{"to", m.to}, {"username", m.username}, {"kind", m.kind}};
                // A message without a code has no "token" key at all, so a reader must test for
                // the key and not for an empty string.
                if (!m.token.empty()) entry["token"] = m.token;
                entry["text"] = m.text;
                list.push_back(std::move(entry));
            }
            Json(res, 200, list);
        });
    }
}

} // namespace Zentrel::Backend
