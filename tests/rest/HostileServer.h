#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace ZentrelTest {

// How the hostile server answers every request, whatever its path.
enum class HostileMode {
    BombPicture,   // 200, a 30,000 x 30,000 one-bit PNG of about 100 KB
    EndlessBody,   // 200, a chunked JSON body that never ends
    Redirect,      // 307 to the target given to the server
    EmptyToken,    // 200 "{}"
    Drip,          // 200, a chunked body of 4 bytes a second
    SlowMedia,     // 200, 64 KB at about 32 KB a second: slow, but moving
    BigVideo,      // 200, 64 MB made as it is sent
    HugeErrorBody, // 500 with a 5 MB JSON body
    PlainError,    // 500 "Internal Server Error" as plain text
};

// A server on 127.0.0.1 at a free port that misbehaves as its mode says. Whatever it
// streams is bounded (in bytes and in time) and ends when the client goes away or the
// server stops, so a test that fails cannot run away with it.
class HostileServer {
public:
    explicit HostileServer(HostileMode mode, std::string redirectTarget = {});
    ~HostileServer();

    std::string host() const { return "http://127.0.0.1:" + std::to_string(m_Port); }
    std::uint64_t bytesSent() const { return m_BytesSent; }
    int requestCount() const { return m_Requests; }

    static constexpr std::size_t BigVideoBytes = 64u << 20;

    // The bomb itself, made once per process with zlib (it never exists decoded).
    static const std::string& BombPng();

private:
    // Waits up to `seconds` or until the server stops; false once it is stopping.
    bool Pause(double seconds);

    HostileMode m_Mode;
    std::string m_RedirectTarget;
    std::unique_ptr<httplib::Server> m_Server;
    std::thread m_Thread;
    int m_Port = 0;
    std::atomic<std::uint64_t> m_BytesSent{0};
    std::atomic<int> m_Requests{0};
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stopping = false;
};

} // namespace ZentrelTest
