#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace ZentrelTest {

// What the server saw of one request.
struct RecordedRequest {
    std::string method;
    std::string target;                              // path and query exactly as sent
    std::string path;                                // target without the query
    std::multimap<std::string, std::string> headers; // names in lower case
    std::string body;
    int remotePort = 0;
    struct Part {
        std::string name, fileName, contentType, data;
    };
    std::vector<Part> parts; // multipart bodies arrive parsed, the body itself stays empty

    std::vector<std::pair<std::string, std::string>> FormFields() const; // decoded, in body order
    std::vector<std::pair<std::string, std::string>> QueryFields() const;
    std::string Header(const std::string& lowerName) const;
    bool HasHeader(const std::string& lowerName) const { return headers.count(lowerName) != 0; }
};

struct Reply {
    Reply(int s = 200, std::string b = {}, std::string type = "application/json",
          std::map<std::string, std::string> h = {}, double stall = 0)
        : status(s), body(std::move(b)), contentType(std::move(type)), headers(std::move(h)),
          stallSeconds(stall) {}

    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::map<std::string, std::string> headers;
    double stallSeconds = 0; // wait this long (or until the server stops) before answering
};

// An HTTP server on 127.0.0.1 at a free port, in its own thread, that records every request
// and answers as the test says.
class LoopbackServer {
public:
    using Responder = std::function<Reply(const RecordedRequest&)>;

    // On `port`, or a free one for 0: a server stopped and started again on its old port is a
    // backend that goes away and comes back, as in an outage.
    explicit LoopbackServer(int port = 0);
    ~LoopbackServer();

    int port() const { return m_Port; }
    std::string host() const { return "http://127.0.0.1:" + std::to_string(m_Port); }

    void SetResponder(Responder responder);
    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    void Clear();

    // A port on which nothing listens, for refused connections.
    static int ClosedPort();

    static std::string DecodeComponent(const std::string& text);

private:
    std::unique_ptr<httplib::Server> m_Server;
    std::thread m_Thread;
    int m_Port = 0;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Stop;
    bool m_Stopping = false;
    Responder m_Responder;
    std::vector<RecordedRequest> m_Requests;
};

} // namespace ZentrelTest
