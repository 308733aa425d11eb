#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// Receives a response body as it arrives. Every kind keeps the raw bytes; kinds that decode
// (pictures, sound) do so on first use of their result, so an error answer costs nothing.
class ResponseHandler {
public:
    virtual ~ResponseHandler() = default;

    virtual void Receive(const char* bytes, std::size_t count);
    // The body's length so far; a kind that keeps its bytes elsewhere (a file) counts them there.
    virtual std::uint64_t receivedBytes() const { return m_Data.size(); }
    void Reset() { m_Data.clear(); }

    const std::vector<std::uint8_t>& data() const { return m_Data; }
    std::string text() const { return std::string(m_Data.begin(), m_Data.end()); }

private:
    std::vector<std::uint8_t> m_Data;
};

using ResponseHandlerPtr = std::shared_ptr<ResponseHandler>;

} // namespace Engine
