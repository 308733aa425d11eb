#pragma once

#include "ScratchFile.h"

#include "BackendServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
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
        options.headDeadlineMs = 1000;
        options.idleTimeoutMs = 1000;
        auto s = std::make_unique<Zentrel::Backend::BackendServer>(options);
        if (!s->Start()) std::abort();
        return s;
    }();
    return *server;
}

// Sends `request` as it stands on a new connection, ends the sending side and gives everything
// the server answered before it closed (or two seconds passed).
inline std::string Exchange(std::string_view request) {
    const int port = LoopbackBackend().Port();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) std::abort();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
    std::size_t sent = 0;
    while (sent < request.size()) {
        const auto n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break; // the server may refuse and close before all is sent
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) break;
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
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
