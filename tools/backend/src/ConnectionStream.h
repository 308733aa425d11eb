#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace Zentrel::Backend {

// One client connection, kept for its whole life: the bytes read ahead of the
// request being served stay here, so a pipelined request is served next
// instead of being thrown away with a per-request buffer. Reads and writes
// wait at most the I/O time-out each, and reads stop at the request deadline,
// so a client that trickles a body cannot hold a worker for ever.
class ConnectionStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    ConnectionStream(int fd, std::chrono::milliseconds ioTimeout);
    ConnectionStream(const ConnectionStream&) = delete;
    ConnectionStream& operator=(const ConnectionStream&) = delete;
    // Shuts the connection down and closes it.
    ~ConnectionStream() override;

    // Reads what the socket has without waiting, up to `limit` bytes held in
    // all; false once the peer has closed or the connection failed.
    bool ReadAvailable(std::size_t limit);
    // Bytes received and not yet read by the request parser.
    std::string_view Pending() const;
    // Sends as much of `bytes` as goes without waiting long; for the short
    // refusals written before the connection is closed.
    void SendBestEffort(std::string_view bytes);

    // Ends the sending side only; what the client still sends is read and
    // dropped, so its late bytes do not turn the close into a reset that
    // would destroy the answer before the client has read it.
    void ShutdownWrite();
    void DropPending();

    // Starts a request: reads give up at `deadline`, and the count of bytes
    // the parser has taken starts from zero. Gives the number of this request
    // on the connection, from 1.
    std::size_t BeginRequest(Clock::time_point deadline);
    std::size_t Consumed() const { return m_Consumed; }

    int Fd() const { return m_Fd; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_Fd; }

private:
    // Milliseconds to wait now: the I/O time-out, cut short by the deadline.
    int WaitBudget(bool forRead) const;

    int m_Fd{-1};
    std::chrono::milliseconds m_IoTimeout;
    Clock::time_point m_Deadline{Clock::time_point::max()};
    std::string m_Buffer;
    std::size_t m_Offset{0};
    std::size_t m_Consumed{0};
    std::size_t m_Requests{0};
};

} // namespace Zentrel::Backend
