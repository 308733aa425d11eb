/*
 * Turns a received body into a texture or an error text and keeps the outcome.
 */
#include "engine/media/TextureResponseHandler.h"

#include "engine/media/ImageDecoder.h"

namespace Engine {

TexturePtr TextureResponseHandler::texture() {
    if (!m_Decoded) {
        // Set before decoding, so a body that fails is not decoded again.
        m_Decoded = true;
        auto texture = ImageDecoder::Decode(data());
        if (texture)
            m_Texture = *texture;
        else
            m_Error = texture.error();
    }
    return m_Texture;
}

} // namespace Engine
