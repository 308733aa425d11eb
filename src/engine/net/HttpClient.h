#pragma once

#include "engine/net/HttpRequest.h"
#include "engine/net/HttpSettings.h"

#include <memory>

namespace Engine {

// The desktop HTTP client: every request in flight shares one non-blocking transfer engine
// (connections are kept and reused between requests), advanced once per frame by an engine
// pump. Nothing here ever waits on the network.
class HttpClient {
public:
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    static HttpClient& Instance();

    // Applies to requests started afterwards.
    static void Configure(const HttpSettings& settings);
    static HttpSettings Settings();

    void Start(const HttpRequestPtr& request);
    void Abort(HttpRequest* request);
    // One non-blocking step of every transfer; the engine calls it once per frame.
    void Pump();
    std::size_t activeCount() const;
    // Closes kept connections while nothing is in flight (going to the background, tests).
    void CloseIdleConnections();

private:
    HttpClient();
    void HookIntoEngine();

    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace Engine
