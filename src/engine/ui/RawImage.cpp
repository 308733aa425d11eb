/*
 * Draws one quad over the local rectangle, sampling the part of the texture that uvRect selects.
 */
#include "engine/ui/RawImage.h"

namespace Engine {

void RawImage::Populate(const Context& ctx) {
    ctx.Quad(ctx.local, EffectiveColor(ctx.alpha), texture.get(), uvRect.x, uvRect.y, uvRect.x + uvRect.width,
             uvRect.y + uvRect.height);
}

} // namespace Engine
