#pragma once

#include "engine/net/HttpClient.h"

#include <memory>

namespace Engine {

class Engine;

// The desktop HTTP client: every request in flight shares one non-blocking libcurl multi
// handle (connections are kept and reused between requests), advanced once per frame by a
// pump of the engine it belongs to.
class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(Engine& engine);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void Start(const HttpRequestPtr& request) override;
    void Abort(HttpRequest* request) override;
    std::size_t activeCount() const override;
    void CloseIdleConnections() override;
    void SetSettings(const HttpSettings& settings) override;
    HttpSettings settings() const override;

    // One non-blocking step of every transfer; the engine calls it once per frame.
    void Pump();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    Engine& m_Engine;
    int m_Pump = 0;
};

} // namespace Engine
