/*
 * Decodes the received body once, on demand, and keeps the outcome.
 */
#include "engine/media/AudioResponseHandler.h"

namespace Engine {

AudioClipPtr AudioResponseHandler::audioClip() {
    if (!m_Decoded) {
        // Set before decoding, so a failed body is not tried again.
        m_Decoded = true;
        m_Clip = AudioClip::Decode(data(), m_ClipName, &m_Error);
    }
    return m_Clip;
}

} // namespace Engine
