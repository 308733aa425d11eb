/*
 * Forwards HTTP calls to a client that Start alone loads; the other methods skip a client that is
 * not there yet. A pump registered with the engine drives it until destruction.
 */
#include "engine/net/ModuleHttpClient.h"

#include "engine/core/Engine.h"

namespace Engine {

ModuleHttpClient::ModuleHttpClient(Engine& engine, std::string module)
    : m_Engine(engine), m_Client(std::move(module), "ZentrelCreateHttpClient", "The network is not available",
                                 LogLevel::Error) {
    m_Pump = engine.AddPump([this] { Pump(); });
}

ModuleHttpClient::~ModuleHttpClient() {
    m_Engine.RemovePump(m_Pump);
}

void ModuleHttpClient::Start(const HttpRequestPtr& request) {
    // Read before Load(), which may fill m_Client; read after it, the kept settings would not be
    // handed to a newly loaded client.
    const bool first = !m_Client;
    if (HttpClient* client = m_Client.Load()) {
        if (first) client->SetSettings(m_Settings);
        client->Start(request);
        return;
    }
    // The request finishes inside Start, so it is already done on return.
    request->m_Done = true;
    request->m_NetworkError = true;
    request->m_ResponseCode = 0;
    request->m_Error = m_Client.unavailable();
}

void ModuleHttpClient::Abort(HttpRequest* request) {
    if (m_Client) m_Client->Abort(request);
}

void ModuleHttpClient::CloseIdleConnections() {
    if (m_Client) m_Client->CloseIdleConnections();
}

void ModuleHttpClient::SetSettings(const HttpSettings& settings) {
    m_Settings = settings;
    if (m_Client) m_Client->SetSettings(settings);
}

void ModuleHttpClient::Pump() {
    if (m_Client) m_Client->Pump();
}

} // namespace Engine
