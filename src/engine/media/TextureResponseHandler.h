#pragma once

#include "engine/net/ResponseHandler.h"
#include "engine/render/Texture.h"

#include <string>

namespace Engine {

// Receives a picture; decodes it on the first call of `texture()`.
class TextureResponseHandler : public ResponseHandler {
public:
    // Nothing when the body is not a picture; `error()` then says why.
    TexturePtr texture();
    const std::string& error() const { return m_Error; }

private:
    bool m_Decoded = false;
    TexturePtr m_Texture;
    std::string m_Error;
};

} // namespace Engine
