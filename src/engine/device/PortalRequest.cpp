/*
 * Calls a desktop portal over a session bus connection and turns its later signal into a return
 * value. The request path is predicted from the connection's unique name and a fresh token, a
 * match for the signal is installed, and only then is the method called. The calling thread then
 * pumps the connection itself, so the signal handler can write to the locals of `Call` without a
 * lock.
 */
#include "engine/device/PortalRequest.h"

#include <atomic>
#include <poll.h>
#include <unistd.h>

namespace Engine {

namespace {

std::string NextToken() {
    static std::atomic<unsigned> counter{0};
    // The process id and the counter keep tokens distinct between processes and between calls:
    // process 812 starts with "request812_1".
    return "request" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

// ":1.42" becomes "1_42", as the portal names its request objects after the caller.
std::string SenderPart(const std::string& uniqueName) {
    std::string out;
    for (char c : uniqueName) {
        if (c == ':') continue;
        out.push_back(c == '.' ? '_' : c);
    }
    return out;
}

} // namespace

PortalRequest::PortalRequest() : m_Connection(sdbus::createSessionBusConnection()) {}

std::optional<PortalRequest::Response> PortalRequest::Call(const std::string& interface,
                                                           const std::string& method,
                                                           const std::string& argument, Options options,
                                                           std::chrono::milliseconds timeout,
                                                           const std::function<bool()>& cancelled) {
    const std::string token = NextToken();
    const std::string expected =
        std::string(ObjectPath) + "/request/" + SenderPart(m_Connection->getUniqueName()) + "/" + token;
    options["handle_token"] = sdbus::Variant(token);

    std::optional<Response> answer;
    std::string handle = expected;
    // `slot` must stay in scope until the wait ends, since dropping it removes the match. The
    // handler captures locals by reference.
    auto slot =
        m_Connection->addMatch("type='signal',interface='org.freedesktop.portal.Request',member='Response'",
                               [&](sdbus::Message& msg) {
                                   const std::string path = msg.getPath();
                                   // The match names no path, so responses to other requests are
                                   // filtered out here. The first fitting answer wins.
                                   if (answer || (path != expected && path != handle)) return;
                                   Response r;
                                   msg >> r.code >> r.results;
                                   answer = std::move(r);
                               });

    auto proxy = sdbus::createProxy(*m_Connection, Service, ObjectPath);
    sdbus::ObjectPath returned;
    proxy->callMethod(method)
        .onInterface(interface)
        .withArguments(std::string{}, argument, options)
        .withTimeout(std::chrono::seconds(10))
        .storeResultsTo(returned);
    // Older portals pick their own path and say so in the reply.
    handle = returned;

    // The timeout counts from the method's reply, so the time that call took comes on top.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!answer) {
        // Drains messages already read into the connection's queue first, because `poll` on the
        // descriptor would not report those.
        while (m_Connection->processPendingRequest() && !answer) {
        }
        if (answer || (cancelled && cancelled()) || std::chrono::steady_clock::now() >= end) break;
        // Each wait is capped at 100 ms, so `cancelled` and the deadline are checked even when the
        // bus is silent.
        auto poll = m_Connection->getEventLoopPollData();
        pollfd fd{poll.fd, static_cast<short>(poll.events), 0};
        ::poll(&fd, 1, 100);
    }
    return answer;
}

} // namespace Engine
