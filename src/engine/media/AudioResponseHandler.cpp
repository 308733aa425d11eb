/*
 * Decodes the received body once, keeping either the clip or the reason it failed for later calls.
 */
#include "engine/media/AudioResponseHandler.h"

namespace Engine {

AudioClipPtr AudioResponseHandler::audioClip() {
    if (!m_Decoded) {
        m_Decoded = true;
        auto clip = AudioClip::Decode(data(), m_ClipName);
        if (clip)
            m_Clip = *clip;
        else
            m_Error = clip.error();
    }
    return m_Clip;
}

} // namespace Engine
