/*
 * Decodes the body once; a flag rather than the pointer records it, so failures are not retried.
 */
#include "engine/media/TextureResponseHandler.h"

#include "engine/media/ImageDecoder.h"

namespace Engine {

TexturePtr TextureResponseHandler::texture() {
    if (!m_Decoded) {
        m_Decoded = true;
        m_Texture = ImageDecoder::Decode(data(), &m_Error);
    }
    return m_Texture;
}

} // namespace Engine
