/*
 * Carries one client's bytes between a non-blocking use of its socket and the HTTP parser.
 * ReadAvailable fills a buffer without waiting, and read serves that buffer before it touches the
 * socket, so bytes of a following request survive the current one. BeginRequest must run before a
 * request is parsed, because it sets the deadline that limits every later wait for reading.
 * Waiting is done in poll, with the time taken from WaitBudget. The object keeps no lock.
 */
#include "ConnectionStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Zentrel::Backend {

namespace {

// For a family other than IPv4 or IPv6 the text becomes empty and the port keeps the caller's
// value.
void AddressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

// A hang-up or socket error also counts as ready, so the caller's next recv or send runs and
// reports it. A time-out gives false, and 0 milliseconds only checks the present state.
bool WaitFor(int fd, short events, int milliseconds) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, milliseconds);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

} // namespace

ConnectionStream::ConnectionStream(int fd, std::chrono::milliseconds ioTimeout)
    : m_Fd(fd), m_IoTimeout(ioTimeout) {}

ConnectionStream::~ConnectionStream() {
    if (m_Fd >= 0) {
        ::shutdown(m_Fd, SHUT_RDWR);
        ::close(m_Fd);
    }
}

bool ConnectionStream::ReadAvailable(std::size_t limit) {
    // Drop what the parser has taken before reading more, so a long-lived
    // connection does not grow its buffer.
    if (m_Offset > 0) {
        m_Buffer.erase(0, m_Offset);
        m_Offset = 0;
    }
    char chunk[4096];
    // Consumed bytes are already gone, so the limit applies to unread ones. With a limit of 10000
    // and 7000 held, the next recv asks for min(4096, 3000) = 3000.
    while (m_Buffer.size() < limit) {
        const std::size_t want = std::min(sizeof chunk, limit - m_Buffer.size());
        const ssize_t n = ::recv(m_Fd, chunk, want, MSG_DONTWAIT);
        if (n > 0) {
            m_Buffer.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        // Bytes appended before the close was seen stay in the buffer, so Pending can be non-empty
        // after a false result.
        if (n == 0) return false;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

// The view points into the buffer and is invalid once ReadAvailable or DropPending changes it.
std::string_view ConnectionStream::Pending() const {
    return std::string_view(m_Buffer).substr(m_Offset);
}

void ConnectionStream::SendBestEffort(std::string_view bytes) {
    // The 200 ms cover the whole call; each wait inside it is at most 50 ms.
    const auto until = Clock::now() + std::chrono::milliseconds(200);
    while (!bytes.empty() && Clock::now() < until) {
        const ssize_t n = ::send(m_Fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            WaitFor(m_Fd, POLLOUT, 50);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

void ConnectionStream::ShutdownWrite() {
    ::shutdown(m_Fd, SHUT_WR);
}

void ConnectionStream::DropPending() {
    m_Buffer.clear();
    m_Offset = 0;
}

// The buffer is left alone, since it may already hold the start of this request.
std::size_t ConnectionStream::BeginRequest(Clock::time_point deadline) {
    m_Deadline = deadline;
    m_Consumed = 0;
    return ++m_Requests;
}

int ConnectionStream::WaitBudget(bool forRead) const {
    auto budget = m_IoTimeout;
    if (forRead) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_Deadline - Clock::now());
        // A passed deadline must become 0, because poll takes a negative time as no limit. With a
        // 5000 ms time-out and 1200 ms left, the wait is 1200.
        budget = std::min(budget, std::max(left, std::chrono::milliseconds(0)));
    }
    return static_cast<int>(budget.count());
}

bool ConnectionStream::is_readable() const {
    // Buffered bytes are checked first because poll cannot see them.
    return m_Offset < m_Buffer.size() || WaitFor(m_Fd, POLLIN, WaitBudget(true));
}

bool ConnectionStream::is_writable() const {
    return WaitFor(m_Fd, POLLOUT, WaitBudget(false));
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (m_Offset < m_Buffer.size()) {
        const std::size_t n = std::min(size, m_Buffer.size() - m_Offset);
        std::memcpy(ptr, m_Buffer.data() + m_Offset, n);
        m_Offset += n;
        m_Consumed += n;
        return static_cast<ssize_t>(n);
    }
    for (;;) {
        if (!WaitFor(m_Fd, POLLIN, WaitBudget(true))) return -1;
        const ssize_t n = ::recv(m_Fd, ptr, size, MSG_DONTWAIT);
        // Readiness can vanish between poll and recv, so the loop waits again with a freshly
        // computed budget.
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n > 0) m_Consumed += static_cast<std::size_t>(n);
        return n;
    }
}

// Gives the full size or -1, never a partial count. The request deadline does not apply here, and
// each wait gets the whole I/O time-out again.
ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(m_Fd, ptr + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(m_Fd, POLLOUT, WaitBudget(false))) return -1;
        } else {
            return -1;
        }
    }
    return static_cast<ssize_t>(sent);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(m_Fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        AddressOf(address, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        AddressOf(address, ip, port);
}

} // namespace Zentrel::Backend
