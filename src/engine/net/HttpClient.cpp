/*
 * Finds the HTTP client among the running engine's services and makes the desktop one, a
 * `ModuleHttpClient` that is given that engine.
 */
#include "engine/net/HttpClient.h"

#include "engine/core/Engine.h"
#include "engine/net/ModuleHttpClient.h"

#include <stdexcept>

namespace Engine {

HttpClient& HttpClient::Instance() {
    Engine* engine = Engine::Instance();
    if (!engine) throw std::logic_error("HttpClient used without a running engine");
    return engine->services().Get<HttpClient>();
}

std::unique_ptr<HttpClient> HttpClient::CreateDesktop() {
    return std::make_unique<ModuleHttpClient>(*Engine::Instance());
}

} // namespace Engine
