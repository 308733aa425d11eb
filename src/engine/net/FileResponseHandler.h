#pragma once

#include "engine/core/Result.h"
#include "engine/net/ResponseHandler.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace Engine {

// Receives a body straight into a file, so a large download (a video) never sits in memory.
// The bytes go to a temporary file beside the destination; `Keep` moves it into place whole,
// and a download that is not kept leaves nothing behind.
class FileResponseHandler : public ResponseHandler {
public:
    explicit FileResponseHandler(std::string destination);
    ~FileResponseHandler() override;
    FileResponseHandler(const FileResponseHandler&) = delete;
    FileResponseHandler& operator=(const FileResponseHandler&) = delete;

    void Receive(const char* bytes, std::size_t count) override;
    // Bytes that arrived, whether or not they could be written.
    std::uint64_t receivedBytes() const override { return m_Received; }

    // Flushes the file to disk and renames it over the destination; a failure, with its reason,
    // when any write failed, and then the destination is left as it was.
    Result<void> Keep();
    const std::string& destination() const { return m_Destination; }

private:
    void Discard();

    std::string m_Destination;
    std::string m_Temporary;
    std::FILE* m_File = nullptr;
    std::uint64_t m_Received = 0;
    std::string m_Error;
};

} // namespace Engine
