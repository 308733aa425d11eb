#pragma once

#include "engine/media/AudioClip.h"
#include "engine/net/ResponseHandler.h"

#include <string>

namespace Engine {

enum class AudioType { UNKNOWN, MPEG, OGGVORBIS, WAV };

// Receives a sound; decodes it on the first call of `audioClip()`.
class AudioResponseHandler : public ResponseHandler {
public:
    explicit AudioResponseHandler(AudioType type = AudioType::UNKNOWN, std::string clipName = {})
        : m_Type(type), m_ClipName(std::move(clipName)) {}

    AudioType type() const { return m_Type; }
    // Nothing when the body is not a sound; `error()` then says why.
    AudioClipPtr audioClip();
    const std::string& error() const { return m_Error; }

private:
    AudioType m_Type;
    std::string m_ClipName;
    bool m_Decoded = false;
    AudioClipPtr m_Clip;
    std::string m_Error;
};

} // namespace Engine
