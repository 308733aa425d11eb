#include "LoopbackServer.h"

#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <stdexcept>

namespace ZentrelTest {
namespace {

// Splits before decoding, so an escaped separator stays inside its value: "a=1%262&b" gives {a,
// "1&2"} and {b, ""}. Order and repeated names are kept. Empty text gives no fields, but a
// trailing '&' gives a last field with empty name and value.
std::vector<std::pair<std::string, std::string>> SplitFields(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> fields;
    if (text.empty()) return fields;
    std::size_t start = 0;
    // With <=, text ending in '&' gets one more pass for the empty field after it; the last field
    // sets start to size + 1, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        std::string pair = text.substr(start, end - start);
        auto eq = pair.find('=');
        fields.emplace_back(LoopbackServer::DecodeComponent(pair.substr(0, eq)),
                            eq == std::string::npos ? std::string()
                                                    : LoopbackServer::DecodeComponent(pair.substr(eq + 1)));
        start = end + 1;
    }
    return fields;
}

} // namespace

std::string LoopbackServer::DecodeComponent(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // Form encoding writes a space as '+'; a literal plus has to arrive as %2B.
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // Both digits were checked above, so stoi cannot throw here. "%41" becomes 'A', while
            // a cut-off or malformed escape such as "%4" or "%zz" is copied as it stands.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> RecordedRequest::FormFields() const {
    return SplitFields(body);
}

std::vector<std::pair<std::string, std::string>> RecordedRequest::QueryFields() const {
    auto q = target.find('?');
    return q == std::string::npos ? decltype(SplitFields("")){} : SplitFields(target.substr(q + 1));
}

std::string RecordedRequest::Header(const std::string& lowerName) const {
    // Keys were lowered when recorded, so a name with capitals finds nothing. For a repeated
    // header this gives just one of its values; a missing one reads the same as an empty one, and
    // HasHeader tells them apart.
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

LoopbackServer::LoopbackServer(int port) : m_Server(std::make_unique<httplib::Server>()) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res, std::string body,
                         std::vector<RecordedRequest::Part> parts) {
        RecordedRequest record;
        record.method = req.method;
        record.target = req.target;
        record.path = req.target.substr(0, req.target.find('?'));
        for (const auto& [name, value] : req.headers) {
            std::string lower = name;
            for (auto& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            record.headers.emplace(lower, value);
        }
        record.body = std::move(body);
        record.remotePort = req.remote_port;
        record.parts = std::move(parts);
        Responder responder;
        {
            std::lock_guard lock(m_Mutex);
            // Stored before the responder runs or any stall begins, so a test can see a request
            // that has not been answered yet.
            m_Requests.push_back(record);
            // Copied out so that it runs without the lock: a responder may then call requests() or
            // SetResponder() without deadlock, and a slow one does not block the test's reads.
            responder = m_Responder;
        }
        Reply reply = responder ? responder(record) : Reply{200, "{}"};
        if (reply.stallSeconds > 0) {
            std::unique_lock lock(m_Mutex);
            // Waiting releases the mutex, so other requests go on being recorded during a stall.
            // The predicate ignores spurious wakeups and ends the wait at once if the server is
            // already stopping.
            m_Stop.wait_for(lock, std::chrono::duration<double>(reply.stallSeconds),
                            [this] { return m_Stopping; });
        }
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            res.set_header(name, value);
        res.set_content(reply.body, reply.contentType.c_str());
    };
    // With a content reader, httplib leaves the body for the handler to pull, so it is gathered
    // here before the shared handler runs.
    auto withBody = [handle](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) {
        std::string body;
        std::vector<RecordedRequest::Part> parts;
        if (req.is_multipart_form_data()) {
            reader(
                [&](const httplib::MultipartFormData& part) {
                    parts.push_back({part.name, part.filename, part.content_type, {}});
                    return true;
                },
                [&](const char* data, std::size_t length) {
                    // A part's header callback comes before its data, which may arrive in several
                    // chunks, so the last part is the one to extend.
                    parts.back().data.append(data, length);
                    return true;
                });
        } else {
            reader([&](const char* data, std::size_t length) {
                body.append(data, length);
                return true;
            });
        }
        handle(req, res, std::move(body), std::move(parts));
    };
    auto withoutBody = [handle](const httplib::Request& req, httplib::Response& res) {
        handle(req, res, req.body, {});
    };
    m_Server->Get(".*", withoutBody);
    m_Server->Post(".*", withBody);
    m_Server->Put(".*", withBody);
    m_Server->Patch(".*", withBody);
    m_Server->Delete(".*", withBody);
    m_Server->Options(".*", withoutBody);
    // Idle client connections would hold the server's shutdown for the default five seconds.
    m_Server->set_keep_alive_timeout(1);
    // Headers and body go out in separate writes; with Nagle on, each answer waits for an ACK.
    m_Server->set_tcp_nodelay(true);
    if (port == 0)
        m_Port = m_Server->bind_to_any_port("127.0.0.1");
    else
        m_Port = m_Server->bind_to_port("127.0.0.1", port) ? port : -1;
    // Thrown before the thread starts, so no running thread is left behind by a failed
    // constructor.
    if (m_Port < 0) throw std::runtime_error("cannot listen on port " + std::to_string(port));
    m_Thread = std::thread([this] { m_Server->listen_after_bind(); });
    // Returns only once the server loop is running, so the test can connect, or destroy the
    // server, straight away.
    while (!m_Server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(m_Mutex);
        // Set under the mutex so that a handler between checking the flag and going to sleep
        // cannot miss the notification. Stalled handlers must wake before the join below, which
        // would otherwise last as long as their stalls.
        m_Stopping = true;
    }
    m_Stop.notify_all();
    m_Server->stop();
    if (m_Thread.joinable()) m_Thread.join();
}

void LoopbackServer::SetResponder(Responder responder) {
    std::lock_guard lock(m_Mutex);
    m_Responder = std::move(responder);
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(m_Mutex);
    return m_Requests;
}

std::size_t LoopbackServer::requestCount() const {
    std::lock_guard lock(m_Mutex);
    return m_Requests.size();
}

void LoopbackServer::Clear() {
    std::lock_guard lock(m_Mutex);
    m_Requests.clear();
}

int LoopbackServer::ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads back which one it was.
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    ::close(fd); // bound but never listening, then closed: connecting is refused
    return port;
}

} // namespace ZentrelTest
