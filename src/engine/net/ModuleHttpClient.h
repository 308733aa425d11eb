#pragma once

#include "engine/core/LazyBackEnd.h"
#include "engine/net/HttpClient.h"

#include <memory>
#include <string>

namespace Engine {

class Engine;

// The desktop HTTP client as the engine sees it: libcurl and its two dozen libraries live in a
// back-end module that is loaded when the first request starts, so they cost nothing to the
// first frames. Settings given before that are kept and handed on. Without the module every
// request ends at once as a network error that says why.
class ModuleHttpClient : public HttpClient {
public:
    // `module` is the module's name (tests point it at one that does not exist).
    explicit ModuleHttpClient(Engine& engine, std::string module = "http-curl");
    ~ModuleHttpClient() override;
    ModuleHttpClient(const ModuleHttpClient&) = delete;
    ModuleHttpClient& operator=(const ModuleHttpClient&) = delete;

    void Start(const HttpRequestPtr& request) override;
    void Abort(HttpRequest* request) override;
    std::size_t activeCount() const override { return m_Client ? m_Client->activeCount() : 0; }
    void CloseIdleConnections() override;
    void SetSettings(const HttpSettings& settings) override;
    HttpSettings settings() const override { return m_Settings; }
    void Pump() override;

    // The module's client, once loaded; null before and when it is not available.
    HttpClient* loaded() const { return m_Client.get(); }

private:
    Engine& m_Engine;
    HttpSettings m_Settings;
    LazyBackEnd<HttpClient> m_Client;
    int m_Pump = 0;
};

} // namespace Engine
