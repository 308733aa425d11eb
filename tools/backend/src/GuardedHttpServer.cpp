/*
 * Keeps idle and half-received connections on one polling thread and lends a worker to a
 * connection just for the length of one request. An accepted socket is wrapped, counted in m_Open
 * and put in m_Incoming; a byte in the wake pipe makes the reception thread pick it up. That
 * thread buffers bytes until a request is ready, then moves the connection to a worker, which
 * either drops it or files it in m_Incoming again. Ownership moves with the unique_ptr, so one
 * thread at a time touches a stream, and each path that drops a counted connection must also lower
 * m_Open.
 */
#include "GuardedHttpServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace Zentrel::Backend {

namespace {

using Clock = ConnectionStream::Clock;
using std::chrono::milliseconds;

// How long a refused connection is read from (and its bytes dropped) before it is closed.
constexpr milliseconds kLingering{2000};

// The library's accept loop hands each accepted socket to its task queue;
// this one runs the hand-over at once, which only files the connection with
// the reception thread.
class InlineQueue : public httplib::TaskQueue {
public:
    // Runs on the accepting thread, so whatever is called from here delays the next accept.
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

// Where the head ends (just past its blank line), or npos while it is incomplete.
std::size_t HeadEnd(std::string_view bytes) {
    const auto crlf = bytes.find("\r\n\r\n");
    const auto lf = bytes.find("\n\n");
    const std::size_t a = crlf == std::string_view::npos ? crlf : crlf + 4;
    const std::size_t b = lf == std::string_view::npos ? lf : lf + 2;
    // npos is the largest size_t, so min picks the blank line that was found, or the earlier of
    // two.
    return std::min(a, b);
}

// The Content-Length of a body small enough to wait for beside the head; 0 for none, a large
// one (a worker reads it, or refuses it with 413), a chunked one, or one that waits for "100
// Continue".
std::size_t WaitedBody(std::string_view head, std::size_t limit) {
    std::string lower(head);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The leading "\n" ties the name to the start of a line, so a longer name that ends the same
    // way, such as "x-expect:", does not match.
    if (lower.find("\ntransfer-encoding:") != std::string::npos ||
        lower.find("\nexpect:") != std::string::npos)
        return 0;
    const auto at = lower.find("\ncontent-length:");
    if (at == std::string::npos) return 0;
    // 16 is the length of "\ncontent-length:", which puts i on the first character after the
    // colon.
    std::size_t i = at + 16;
    while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t'))
        ++i;
    std::size_t length = 0;
    const auto [ptr, ec] = std::from_chars(lower.data() + i, lower.data() + lower.size(), length);
    // With a limit of 65536, "70000" gives 0, and so does a number that is missing or overflows;
    // the request then counts as whole once its head is in.
    if (ec != std::errc() || ptr == lower.data() + i || length > limit) return 0;
    return length;
}

std::size_t HeaderFields(std::string_view head) {
    // "GET / HTTP/1.1", "Host: x" and the blank line make three newlines, hence one field.
    const auto lines = static_cast<std::size_t>(std::count(head.begin(), head.end(), '\n'));
    return lines >= 2 ? lines - 2 : 0; // the request line and the blank line are not fields
}

std::string Reason(int status) {
    switch (status) {
    case 408:
        return "Request Timeout";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Service Unavailable";
    }
}

// The message goes into the JSON unescaped, so it must hold no quotes, backslashes or control
// characters.
std::string EarlyAnswer(int status, const char* message) {
    const std::string body =
        "{\"Code\":" + std::to_string(status) + ",\"Message\":\"" + message + "\",\"Tag\":\"\"}";
    return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
           "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

GuardedHttpServer::GuardedHttpServer(Limits limits) : m_Limits(limits) {
    new_task_queue = [] { return new InlineQueue(); };
    // Non-blocking on both ends: the drain loop in Receive stops when the pipe is empty, and Wake
    // cannot hang when it is full.
    if (::pipe2(m_WakeFds, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
    m_Workers =
        std::make_unique<httplib::ThreadPool>(static_cast<std::size_t>(std::max(1, m_Limits.workers)));
    // Started last, because Receive uses the pipe and the worker pool from its first round.
    m_Reception = std::thread([this] { Receive(); });
}

GuardedHttpServer::~GuardedHttpServer() {
    Shutdown();
}

void GuardedHttpServer::WidenBacklog() {
    // A second listen() on a socket that already listens just changes its backlog.
    const socket_t sock = svr_sock_;
    if (sock != INVALID_SOCKET) ::listen(sock, SOMAXCONN);
}

void GuardedHttpServer::Shutdown() {
    // Runs once, so the destructor may follow an explicit call. The order matters: the reception
    // thread is joined first so that nothing more is enqueued, then the workers finish, and they
    // may still file connections through Hand. Those are cleared next, and the pipe is closed last
    // because Hand writes to it.
    std::call_once(m_ShutdownOnce, [this] {
        m_Stopping = true;
        Wake();
        if (m_Reception.joinable()) m_Reception.join();
        m_Workers->shutdown();
        {
            std::lock_guard lock(m_Mutex);
            m_Incoming.clear();
        }
        ::close(m_WakeFds[0]);
        ::close(m_WakeFds[1]);
    });
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
    const milliseconds io(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000);
    auto stream = std::make_unique<ConnectionStream>(sock, io);
    // The count is raised in this method and only lowered elsewhere, so with a single accepting
    // thread the check and the increment below cannot overshoot the limit.
    if (m_Stopping || m_Open.load() >= m_Limits.maxConnections) {
        stream->SendBestEffort(EarlyAnswer(503, "The server is busy; try again shortly."));
        return false;
    }
    ++m_Open;
    Hand(std::move(stream));
    return true;
}

// Used for new connections and for ones a worker gives back. Both start as idle from this moment,
// with headStarted false, even if the next request is already buffered.
void GuardedHttpServer::Hand(std::unique_ptr<ConnectionStream> connection) {
    {
        std::lock_guard lock(m_Mutex);
        m_Incoming.push_back(Waiting{std::move(connection), Clock::now(), false});
    }
    Wake();
}

void GuardedHttpServer::Wake() {
    const char byte = 1;
    // A failed write on a full pipe loses nothing: the unread bytes in it already make the poll
    // return.
    [[maybe_unused]] const auto ignored = ::write(m_WakeFds[1], &byte, 1);
}

// The connection is not closed at once, since closing a TCP socket with unread input can send a
// reset that destroys the answer before the client reads it. It stays in the list as closing, and
// `since` now measures the lingering time. The caller must still keep the entry.
void GuardedHttpServer::Refuse(Waiting& waiting, int status, const char* message) {
    waiting.stream->SendBestEffort(EarlyAnswer(status, message));
    waiting.stream->ShutdownWrite();
    waiting.stream->DropPending();
    waiting.closing = true;
    waiting.since = Clock::now();
}

void GuardedHttpServer::Receive() {
    std::vector<Waiting> waiting;
    std::vector<pollfd> fds;
    std::vector<bool> fresh;
    while (!m_Stopping) {
        {
            std::lock_guard lock(m_Mutex);
            for (auto& w : m_Incoming) {
                waiting.push_back(std::move(w));
                // fresh runs parallel to waiting, index by index. Both have the same length at the
                // top of a round, so pushing to the two together keeps them aligned.
                fresh.push_back(true);
            }
            m_Incoming.clear();
        }
        fresh.resize(waiting.size(), false);

        const auto now = Clock::now();
        // Sleeps for a second at most, or less when a connection's own deadline comes sooner.
        auto next = now + std::chrono::seconds(1);
        for (const auto& w : waiting)
            next = std::min(next, w.since + (w.closing       ? kLingering
                                             : w.headStarted ? m_Limits.headDeadline
                                                             : m_Limits.idleTimeout));
        // A connection handed back with a request already buffered (pipelined) needs no waiting.
        const bool ready = std::any_of(fresh.begin(), fresh.end(), [](bool f) { return f; });
        // The cast drops fractions of a millisecond, so one is added: with 2.7 ms left the poll
        // waits 3 ms and does not wake just short of the deadline.
        const int timeout = ready ? 0
                                  : static_cast<int>(std::max<long long>(
                                        1, std::chrono::duration_cast<milliseconds>(next - now).count() + 1));

        // The wake pipe takes slot 0, which is why connection i is found at fds[i + 1] below.
        fds.assign(1, pollfd{m_WakeFds[0], POLLIN, 0});
        for (const auto& w : waiting)
            fds.push_back(pollfd{w.stream->Fd(), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            char drain[256];
            // Empties the pipe, so that many wakes cost one round; m_Incoming is read at the top
            // of the next.
            while (::read(m_WakeFds[0], drain, sizeof drain) > 0) {
            }
        }

        const auto at = Clock::now();
        // Entries that stay are moved here; the ones dropped or given to a worker are simply not
        // moved.
        std::vector<Waiting> still;
        still.reserve(waiting.size());
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            Waiting& w = waiting[i];
            const bool readable = (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
            const bool open =
                !readable || w.stream->ReadAvailable(m_Limits.maxHeadBytes + m_Limits.maxWaitedBody + 1);
            if (w.closing) {
                w.stream->DropPending();
                if (!open || at - w.since > kLingering) {
                    w.stream.reset();
                    --m_Open;
                } else {
                    still.push_back(std::move(w));
                }
                continue;
            }
            const auto pending = w.stream->Pending();
            // With a 200-byte head and a Content-Length of 50, the request is whole at 250
            // buffered bytes.
            const std::size_t end = HeadEnd(pending);
            // A small body (a form) is waited for here too, within the same deadline, so a
            // client that trickles one holds no worker either.
            const bool whole =
                end != std::string_view::npos &&
                pending.size() >= end + WaitedBody(pending.substr(0, end), m_Limits.maxWaitedBody);
            // A client may send its request and close its side at once; that request is still served.
            if (!open && !whole) {
                w.stream.reset();
                --m_Open;
                continue;
            }
            // A fresh connection is examined even when the poll reports nothing, because its next
            // request may already sit in the stream's buffer.
            if (readable || fresh[i]) {
                if (!w.headStarted && !pending.empty()) {
                    w.headStarted = true;
                    // Set on the first byte only. Later bytes do not move it, so sending slowly
                    // cannot stretch the deadline.
                    w.since = at;
                }
                // Comes before the hand-over, so a head with too many fields never takes a worker.
                if (end != std::string_view::npos &&
                    HeaderFields(pending.substr(0, end)) > m_Limits.maxHeaderFields) {
                    Refuse(w, 431, "The request has too many header fields.");
                    still.push_back(std::move(w));
                    continue;
                }
                if (whole) {
                    // std::function needs a copyable callable and a unique_ptr is not one, so the
                    // stream travels inside a shared_ptr and is moved out once.
                    auto stream = std::make_shared<std::unique_ptr<ConnectionStream>>(std::move(w.stream));
                    m_Workers->enqueue([this, stream, end] { Serve(std::move(*stream), end); });
                    continue;
                }
                if (end == std::string_view::npos && pending.size() > m_Limits.maxHeadBytes) {
                    Refuse(w, 431, "The request head is too large.");
                    still.push_back(std::move(w));
                    continue;
                }
            }
            // headStarted stays set until the request is whole, so this covers the wait for a
            // small body as well.
            if (w.headStarted && at - w.since > m_Limits.headDeadline) {
                Refuse(w, 408, "The request did not arrive in time.");
                still.push_back(std::move(w));
                continue;
            }
            // No request has begun, so the connection is dropped without an answer.
            if (!w.headStarted && at - w.since > m_Limits.idleTimeout) {
                w.stream.reset();
                --m_Open;
                continue;
            }
            still.push_back(std::move(w));
        }
        waiting = std::move(still);
        fresh.assign(waiting.size(), false);
    }
    // Stopping drops what is still waiting here, so the count is lowered to match.
    m_Open -= waiting.size();
    waiting.clear();
}

// Runs on a worker and answers one request. headBytes is the head's length as Receive measured it,
// used at the end to tell whether the request was read completely.
void GuardedHttpServer::Serve(std::unique_ptr<ConnectionStream> connection, std::size_t headBytes) {
    const std::size_t number = connection->BeginRequest(Clock::now() + m_Limits.bodyDeadline);
    const bool lastOne = number >= keep_alive_max_count_ || m_Stopping;
    bool parsed = false;
    bool chunked = false;
    std::size_t bodyBytes = 0;
    bool closedByClient = false;
    bool written = false;
    try {
        written = process_request(*connection, lastOne, closedByClient, [&](httplib::Request& req) {
            // The library calls this once the request line and headers are parsed, so `parsed`
            // stays false for a request refused earlier.
            parsed = true;
            const std::string length = req.get_header_value("Content-Length");
            std::from_chars(length.data(), length.data() + length.size(), bodyBytes);
            chunked = !req.get_header_value("Transfer-Encoding").empty();
        });
    } catch (...) {
        // An exception costs this connection and not the worker thread.
        written = false;
    }
    // Kept only when the next byte is surely the start of the next request:
    // a body the handler did not read, or a request the parser refused, would
    // otherwise be taken for one.
    const bool keep = written && parsed && !closedByClient && !lastOne && !chunked && !m_Stopping &&
                      connection->Consumed() >= headBytes + bodyBytes;
    // With a 200-byte head and a 50-byte body, 250 consumed bytes keep the connection, while 200
    // mean the body is still unread and it is dropped.
    if (!keep) {
        connection.reset();
        --m_Open;
        return;
    }
    Hand(std::move(connection));
}

} // namespace Zentrel::Backend
