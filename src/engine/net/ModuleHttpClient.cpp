#include "engine/net/ModuleHttpClient.h"

#include "engine/core/BackEndModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace Engine {

ModuleHttpClient::ModuleHttpClient(Engine& engine, std::string module)
    : m_Engine(engine), m_Module(std::move(module)) {
    m_Pump = engine.AddPump([this] { Pump(); });
}

ModuleHttpClient::~ModuleHttpClient() {
    m_Engine.RemovePump(m_Pump);
}

void ModuleHttpClient::Start(const HttpRequestPtr& request) {
    if (!m_Client && m_Unavailable.empty()) {
        std::string why;
        if (BackEndModule* module = BackEndModule::Load(m_Module, &why))
            m_Client = module->Create<HttpClient>("ZentrelCreateHttpClient", &why);
        if (m_Client) {
            m_Client->SetSettings(m_Settings);
        } else {
            m_Unavailable = "The network is not available: " + why;
            Log::Error(m_Unavailable);
        }
    }
    if (m_Client) {
        m_Client->Start(request);
        return;
    }
    request->m_Done = true;
    request->m_NetworkError = true;
    request->m_ResponseCode = 0;
    request->m_Error = m_Unavailable;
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
