#pragma once

#include "ScratchFile.h"

#include "BackendServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// One demo backend on a free loopback port for the whole fuzzing process, with its own database.
inline Zentrel::Backend::BackendServer& LoopbackBackend() {
    static std::unique_ptr<Zentrel::Backend::BackendServer> server = [] {
        Zentrel::Backend::BackendOptions options;
        options.port = 0;
        options.databaseFile = ScratchFolder() / "backend.db";
        options.hashing = Zentrel::Backend::PasswordHashing::Minimal;
        options.threads = 4;
        auto s = std::make_unique<Zentrel::Backend::BackendServer>(options);
        if (!s->Start()) std::abort();
        return s;
    }();
    return *server;
}

// libFuzzer's watchdog interrupts the process with SIGALRM every second: every call below that a
// signal can cut short is made again, so only the server decides what a connection gets.
inline int ConnectToBackend() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) std::abort();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(LoopbackBackend().Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (errno == EINTR) {
        // The connection goes on being made; it is there once the socket is writable.
        pollfd p{fd, POLLOUT, 0};
        while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error == 0) return fd;
        errno = error;
    }
    std::fprintf(stderr, "the backend takes no connection: %s\n", std::strerror(errno));
    std::abort();
}

// Sends `request` as it stands on a new connection, ends the sending side and gives everything
// the server answered before it closed (or eight seconds passed, past the server's deadlines and
// below libFuzzer's timeout, which reports a server that neither answers nor closes).
inline std::string Exchange(std::string_view request) {
    const int fd = ConnectToBackend();
    std::size_t sent = 0;
    while (sent < request.size()) {
        const auto n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // the server may refuse and close before all is sent
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 8000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) std::fprintf(stderr, "no answer and no close within 8 s\n");
        if (ready <= 0) break;
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) std::fprintf(stderr, "reading the answer failed: %s\n", std::strerror(errno));
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

// Whether any answer in `answer` (several when requests were pipelined) is a server failure; 503,
// the refusal of a server at its connection limit, is an answer.
inline bool AnyServerError(const std::string& answer) {
    for (std::size_t at = answer.find("HTTP/1.1 5"); at != std::string::npos;
         at = answer.find("HTTP/1.1 5", at + 1)) {
        const bool startsLine = at == 0 || answer[at - 1] == '\n';
        if (startsLine && answer.compare(at + 9, 3, "503") != 0) return true;
    }
    return false;
}
