#pragma once

#include "engine/net/HttpClient.h"

#include <memory>

namespace Engine {

// The desktop HTTP client: every request in flight shares one non-blocking libcurl multi
// handle (connections are kept and reused between requests), advanced once per frame by
// `Pump`. It lives in a module of its own, since libcurl brings two dozen libraries.
class CurlHttpClient : public HttpClient {
public:
    CurlHttpClient();
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void Start(const HttpRequestPtr& request) override;
    void Abort(HttpRequest* request) override;
    std::size_t activeCount() const override;
    void CloseIdleConnections() override;
    void SetSettings(const HttpSettings& settings) override;
    HttpSettings settings() const override;

    void Pump() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace Engine
