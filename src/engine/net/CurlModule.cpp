// The entry point of the back-end module; the engine looks it up by name.
#include "engine/core/BackEndModule.h"
#include "engine/net/CurlHttpClient.h"

#include <memory>

extern "C" __attribute__((visibility("default"))) Engine::HttpClient*
ZentrelCreateHttpClient(const Engine::BackEndHost*) {
    return std::make_unique<Engine::CurlHttpClient>().release();
}
