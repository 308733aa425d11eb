#pragma once

#include "engine/net/HttpRequest.h"
#include "engine/net/HttpSettings.h"

#include <cstddef>
#include <memory>

namespace Engine {

// The HTTP service of an engine. Requests start here when they are sent and are carried by the
// engine's frame loop; nothing here ever waits on the network. The desktop back end is
// `CurlHttpClient`, in a module that `ModuleHttpClient` loads with the first request.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    virtual void Start(const HttpRequestPtr& request) = 0;
    virtual void Abort(HttpRequest* request) = 0;
    virtual std::size_t activeCount() const = 0;
    // Closes kept connections while nothing is in flight (going to the background, tests).
    virtual void CloseIdleConnections() = 0;
    // Applies to requests started afterwards.
    virtual void SetSettings(const HttpSettings& settings) = 0;
    virtual HttpSettings settings() const = 0;
    // One non-blocking step of every transfer in flight; whoever installs the client calls it
    // once per frame. A client that carries requests some other way leaves it empty.
    virtual void Pump() {}

    // The running engine's client; throws std::logic_error without an engine.
    static HttpClient& Instance();
    static void Configure(const HttpSettings& settings) { Instance().SetSettings(settings); }
    static HttpSettings Settings() { return Instance().settings(); }

    static std::unique_ptr<HttpClient> CreateDesktop();
};

} // namespace Engine
