/*
 * Draws a sprite or plain colour as one quad, or as up to nine when sliced. Populate works out the
 * texture coordinates and drawn rectangle first; filling then cuts both down, and slicing splits
 * both into a grid. Slicing without a sprite or texture falls back to the single quad.
 */
#include "engine/ui/Image.h"

#include <algorithm>

namespace Engine {

Rect Image::DrawnRect(const Rect& r) const {
    if (!preserveAspect || !sprite || sprite->rect().width <= 0 || sprite->rect().height <= 0) return r;
    float aspect = sprite->rect().width / sprite->rect().height;
    float w = r.width, h = r.height;
    // A 2:1 sprite in a 100 by 100 rectangle keeps the width, gets a height of 50 and is centred
    // by moving y by 25.
    if (w / std::max(h, 1e-6f) > aspect)
        w = h * aspect;
    else
        h = w / aspect;
    return {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
}

void Image::Populate(const Context& ctx) {
    Color c = EffectiveColor(ctx.alpha);
    const Texture* tex = sprite && sprite->texture() ? sprite->texture().get() : nullptr;
    float tw = tex ? static_cast<float>(tex->width()) : 1, th = tex ? static_cast<float>(tex->height()) : 1;
    Rect sr = sprite ? sprite->rect() : Rect{0, 0, tw, th};
    // Sprite rectangles count from the texture's bottom row, as pictures are usually framed.
    float u0 = tex ? sr.x / tw : 0, u1 = tex ? (sr.x + sr.width) / tw : 1;
    // v runs down from the top, so it is flipped: a 25-high sprite at y 0 of a 100-high texture
    // gets v from 0.75 to 1.
    float v0 = tex ? 1 - (sr.y + sr.height) / th : 0, v1 = tex ? 1 - sr.y / th : 1;
    Rect r = DrawnRect(ctx.local);

    if (type == Type::Filled) {
        float f = std::clamp(fillAmount, 0.0f, 1.0f);
        if (f <= 0) return;
        if (fillMethod == FillMethod::Horizontal) {
            r.width *= f;
            u1 = u0 + (u1 - u0) * f;
        } else {
            r.height *= f;
            // The coordinates shrink with the rectangle, so the picture is cropped rather than
            // squeezed; v1 is the bottom, which stays fixed.
            v0 = v1 - (v1 - v0) * f;
        }
        ctx.Quad(r, c, tex, u0, v0, u1, v1);
        return;
    }
    if (type == Type::Sliced && sprite && tex) {
        const float bl = sprite->borderLeft, bb = sprite->borderBottom, br = sprite->borderRight,
                    bt = sprite->borderTop;
        float k = pixelsPerUnitMultiplier;
        float L = bl * k, B = bb * k, R = br * k, T = bt * k;
        // Borders shrink together when the rectangle is smaller than they are.
        float sx = (L + R) > r.width && (L + R) > 0 ? r.width / (L + R) : 1;
        float sy = (B + T) > r.height && (B + T) > 0 ? r.height / (B + T) : 1;
        // Borders of 30 and 30 in a width of 40 scale by 2/3 to 20 each, leaving no room for the
        // centre column.
        L *= sx, R *= sx, B *= sy, T *= sy;
        float xs[4] = {r.x, r.x + L, r.x + r.width - R, r.x + r.width};
        float ys[4] = {r.y, r.y + B, r.y + r.height - T, r.y + r.height};
        float us[4] = {u0, u0 + bl / tw, u1 - br / tw, u1};
        float vs[4] = {v1, v1 - bb / th, v0 + bt / th, v0};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
                if (cell.width <= 0 || cell.height <= 0) continue;
                ctx.Quad(cell, c, tex, us[i], vs[j + 1], us[i + 1], vs[j]);
            }
        return;
    }
    ctx.Quad(r, c, tex, u0, v0, u1, v1);
}

} // namespace Engine
