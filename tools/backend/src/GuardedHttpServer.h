#pragma once

#include "ConnectionStream.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Zentrel::Backend {

// httplib's server with a different way of holding connections. The library
// gives each connection a worker from accept to close, and its read time-out
// restarts with every byte, so a few dozen clients that send a byte now and
// then, or sit idle between keep-alive requests, take every worker. Here one
// reception thread waits for all connections at once and hands a connection
// to a worker only when a whole request head has arrived; the head must
// arrive within its deadline and stay within its size (so must a small body),
// and between requests
// the connection goes back to the reception instead of holding its worker.
class GuardedHttpServer : public httplib::Server {
public:
    struct Limits {
        int workers{32};
        // From the first byte of a request head to its blank line, or to the end of a body
        // of at most `maxWaitedBody` bytes.
        std::chrono::milliseconds headDeadline{std::chrono::seconds(5)};
        // How long a kept-alive connection may wait for its next request.
        std::chrono::milliseconds idleTimeout{std::chrono::seconds(5)};
        // For the body, once the head is in.
        std::chrono::milliseconds bodyDeadline{std::chrono::seconds(60)};
        std::size_t maxHeadBytes{32 * 1024};
        std::size_t maxHeaderFields{100};
        // Bodies up to this size (forms) are received before a worker is taken; larger ones
        // (uploads) are read by the worker within `bodyDeadline`.
        std::size_t maxWaitedBody{64 * 1024};
        // The library answers 500 for a socket number past FD_SETSIZE, so
        // connections stay well below it.
        std::size_t maxConnections{700};
    };

    explicit GuardedHttpServer(Limits limits);
    ~GuardedHttpServer() override;

    // The library listens with a backlog of 5, so a burst of connections
    // overflows it and the rest wait for the kernel's handshake retries
    // (a second and more each). Call once bound.
    void WidenBacklog();
    // Closes every connection and waits for the workers; call once listening has ended.
    void Shutdown();

private:
    struct Waiting {
        std::unique_ptr<ConnectionStream> stream;
        ConnectionStream::Clock::time_point since; // idle since, or head started at
        bool headStarted{false};
        // Refused: answered and half closed, and reading until the client closes or this passes.
        bool closing{false};
    };

    bool process_and_close_socket(socket_t sock) override;

    void Receive();
    void Serve(std::unique_ptr<ConnectionStream> connection, std::size_t headBytes);
    void Hand(std::unique_ptr<ConnectionStream> connection);
    void Refuse(Waiting& waiting, int status, const char* reason);
    void Wake();

    Limits m_Limits;
    std::unique_ptr<httplib::ThreadPool> m_Workers;
    std::thread m_Reception;
    int m_WakeFds[2]{-1, -1};
    std::mutex m_Mutex;
    std::vector<Waiting> m_Incoming;
    std::atomic<bool> m_Stopping{false};
    std::atomic<std::size_t> m_Open{0};
    std::once_flag m_ShutdownOnce;
};

} // namespace Zentrel::Backend
