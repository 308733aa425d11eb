#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Zentrel::Framework {

// What the loading overlay shows of the backend call in flight.
struct CallProgress {
    std::string url;
    float uploadProgress = 0;   // 0..1
    float downloadProgress = 0; // 0..1
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
    std::uint64_t bytesExpected = 0; // 0 when the server did not say
};

// Implemented by the call queue; read by the loading overlay. None registered: no progress.
class CallProgressSource {
public:
    virtual ~CallProgressSource() = default;
    virtual std::optional<CallProgress> CurrentCall() const = 0;

    static void Set(const CallProgressSource* source) { s_Source = source; }
    static const CallProgressSource* Get() { return s_Source; }

private:
    static inline const CallProgressSource* s_Source = nullptr;
};

} // namespace Zentrel::Framework
