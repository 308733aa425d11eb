/*
 * Draws the pictures for the presentation templates from formulas instead of image files. TestFor
 * turns a template number into a yes-or-no test for a point, and ShapePixels samples that test
 * into RGBA bytes, once for all five templates, in a static table. Shape copies those bytes into a
 * new texture, and ShapeSprite wraps such a texture in a sprite. Glow uses no table and computes
 * its ring again at each call. Numbers outside 1 to 5 get the look of template 1.
 */
#include "scenes/TemplateArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zentrel::Scenes {

namespace {

constexpr int kSize = 160;
constexpr float kPi = 3.14159265f;

// Projects the point onto the line through a and b and clamps the foot to the segment, so past an
// end the distance is to that end. For a segment from (0, 0) to (2, 0), the point (3, 0) gives t =
// 6 / 4, clamped to 1, and a distance of 1. Comparing the result with a constant therefore draws a
// bar with round ends.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    // The lower bound of 1e-6 keeps a segment of zero length from dividing by zero; t is then 0
    // and the distance is to a.
    const float t = std::clamp((wx * vx + wy * vy) / std::max(1e-6f, vx * vx + vy * vy), 0.0f, 1.0f);
    const float dx = wx - vx * t, dy = wy - vy * t;
    return std::sqrt(dx * dx + dy * dy);
}

// Even-odd rule: a ray from the point towards larger x flips the result at each edge it crosses.
// The first edge joins the last vertex to the first, so the outline needs no repeated closing
// vertex. An empty polygon contains nothing.
bool InPolygon(float x, float y, const std::vector<std::array<float, 2>>& poly) {
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const auto& a = poly[i];
        const auto& b = poly[j];
        // The first half must stay in front: it passes only when the two ends differ in height, so
        // the division cannot be by zero. Its strict comparison also keeps a vertex lying exactly
        // on the ray from being counted for both edges of a side.
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0])
            inside = !inside;
    }
    return inside;
}

// x, y in -1..1 with y up; true inside the shape.
using ShapeTest = std::function<bool(float, float)>;

ShapeTest TestFor(int presentationTemplate) {
    switch (presentationTemplate) {
    case 2: {
        std::vector<std::array<float, 2>> star;
        for (int i = 0; i < 10; ++i) {
            // Ten vertices 36 degrees apart, from the top, alternate between tip and notch: i = 0
            // gives (0, 0.91), i = 1 about (-0.24, 0.28), both after the shift of 0.04 down.
            const float r = i % 2 ? 0.4f : 0.95f, a = kPi / 2 + i * kPi / 5;
            star.push_back({r * std::cos(a), r * std::sin(a) - 0.04f});
        }
        // Captured by copy, because the local vector is gone by the time the test runs.
        return [star](float x, float y) { return InPolygon(x, y, star); };
    }
    case 3:
        return [](float x, float y) {
            x *= 1.25f;
            y = y * 1.25f + 0.15f;
            // The implicit heart curve, negative inside. On the axis x = 0 the second term
            // vanishes, so the heart runs from y = -0.92 up to the notch at 0.68 once the scaling
            // and shift above are undone.
            const float a = x * x + y * y - 1;
            return a * a * a - x * x * y * y * y <= 0;
        };
    case 4:
        return [](float x, float y) {
            // Fork on the left: handle, bridge and four tines; spoon on the right: bowl and handle.
            if (SegmentDistance(x, y, -0.42f, -0.9f, -0.42f, 0.1f) < 0.07f) return true;
            if (SegmentDistance(x, y, -0.62f, 0.12f, -0.22f, 0.12f) < 0.06f) return true;
            for (int i = 0; i < 4; ++i) {
                // A third of the bridge's length of 0.4 puts the outer tines on its ends. The
                // tines are 0.09 wide and about 0.133 apart, which leaves a gap of about 0.043.
                const float tx = -0.62f + i * (0.4f / 3);
                if (SegmentDistance(x, y, tx, 0.12f, tx, 0.85f) < 0.045f) return true;
            }
            // Scales the oval bowl to a unit circle. It reaches down to y = 0.12, below the
            // handle's upper end at 0.2, so the two parts join.
            const float bx = (x - 0.42f) / 0.24f, by = (y - 0.5f) / 0.38f;
            if (bx * bx + by * by <= 1) return true;
            return SegmentDistance(x, y, 0.42f, -0.9f, 0.42f, 0.2f) < 0.07f;
        };
    case 5:
        return [](float x, float y) {
            for (int arm = 0; arm < 6; ++arm) {
                const float a = arm * kPi / 3, c = std::cos(a), s = std::sin(a);
                if (SegmentDistance(x, y, 0, 0, 0.92f * c, 0.92f * s) < 0.07f) return true;
                for (float at : {0.45f, 0.7f}) {
                    // Side branches get shorter towards the tip: 0.23 long at 0.45 and 0.18 at
                    // 0.7.
                    const float px = at * c, py = at * s, len = 0.32f - at * 0.2f;
                    for (float side : {-1.0f, 1.0f}) {
                        const float b = a + side * kPi / 4;
                        if (SegmentDistance(x, y, px, py, px + len * std::cos(b), py + len * std::sin(b)) <
                            0.05f)
                            return true;
                    }
                }
            }
            return x * x + y * y < 0.03f;
        };
    default:
        return [](float x, float y) {
            const float r = std::sqrt(x * x + y * y);
            return (r > 0.78f && r < 0.95f) || (r > 0.42f && r < 0.56f) || r < 0.18f;
        };
    }
}

// The coverage of a template's shape, RGBA. 3 × 3 samples a pixel: smooth edges without a vector
// rasteriser. Hundreds of thousands of shape tests a picture, and every scanner visit builds all
// five players, so each is drawn once per run and only copied after.
const std::vector<std::uint8_t>& ShapePixels(int presentationTemplate) {
    // The static's initialiser runs once, even with several threads, and the first call for any
    // template pays for all five.
    static const std::array<std::vector<std::uint8_t>, 5> drawn = [] {
        std::array<std::vector<std::uint8_t>, 5> all;
        for (int t = 1; t <= 5; ++t) {
            const ShapeTest inside = TestFor(t);
            auto& px = all[t - 1];
            px.resize(static_cast<std::size_t>(kSize) * kSize * 4);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    int hits = 0;
                    for (int sy = 0; sy < 3; ++sy)
                        for (int sx = 0; sx < 3; ++sx) {
                            const float u = ((x + (sx + 0.5f) / 3) / kSize) * 2 - 1;
                            // Row 0 is the top of the picture while the shapes have y up, hence
                            // the flip. The samples of a pixel sit at 1/6, 1/2 and 5/6 of its
                            // side.
                            const float v = 1 - ((y + (sy + 0.5f) / 3) / kSize) * 2;
                            hits += inside(u, v) ? 1 : 0;
                        }
                    const std::size_t i = (static_cast<std::size_t>(y) * kSize + x) * 4;
                    // White goes into the transparent pixels too, so blending between neighbours
                    // brings no dark fringe to the edges.
                    px[i] = px[i + 1] = px[i + 2] = 255;
                    // Multiplies before the integer division, which would otherwise drop all
                    // partial coverage: 4 hits of 9 give 113, and 9 give 255.
                    px[i + 3] = static_cast<std::uint8_t>(hits * 255 / 9);
                }
        }
        return all;
    }();
    // Keeps the index within the table. The returned reference is to the static, so it stays valid
    // after the call.
    const int t = presentationTemplate >= 1 && presentationTemplate <= 5 ? presentationTemplate : 1;
    return drawn[t - 1];
}

} // namespace

TemplateArt::Palette TemplateArt::PaletteOf(int presentationTemplate) {
    using C = Engine::Color;
    switch (presentationTemplate) {
    case 2:
        return {C::FromRGB(28, 35, 84), C::FromRGB(247, 197, 66), C::White()};
    case 3:
        return {C::FromRGB(214, 58, 100), C::FromRGB(255, 205, 218), C::White()};
    case 4:
        return {C::FromRGB(233, 128, 37), C::FromRGB(255, 241, 214), C::White()};
    case 5:
        return {C::FromRGB(62, 140, 214), C::FromRGB(232, 246, 255), C::White()};
    default:
        return {C::FromRGB(20, 150, 140), C::FromRGB(200, 250, 240), C::White()};
    }
}

const char* TemplateArt::NameOf(int presentationTemplate) {
    static const char* names[] = {"Circles", "Stars", "Heart", "ForkSpoon", "Snowflake"};
    return presentationTemplate >= 1 && presentationTemplate <= 5 ? names[presentationTemplate - 1]
                                                                  : "Circles";
}

Engine::TexturePtr TemplateArt::Shape(int presentationTemplate) {
    // A fresh texture each time, since a texture belongs to the renderer that uploaded it; only
    // its pixels are shared.
    auto texture =
        std::make_shared<Engine::Texture>(kSize, kSize, std::string("Shape ") + NameOf(presentationTemplate));
    texture->pixels() = ShapePixels(presentationTemplate);
    texture->MarkChanged();
    return texture;
}

Engine::SpritePtr TemplateArt::ShapeSprite(int presentationTemplate) {
    auto texture = Shape(presentationTemplate);
    return std::make_shared<Engine::Sprite>(texture, Engine::Rect{0, 0, kSize, kSize},
                                            Engine::Vector2{0.5f, 0.5f});
}

Engine::TexturePtr TemplateArt::Glow() {
    auto glow = std::make_shared<Engine::Texture>(kSize, kSize, "Aura glow");
    {
        auto& px = glow->pixels();
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // One sample at the pixel's centre is enough for a soft picture. Here v grows
                // downwards, which makes no difference because the cosine below is the same for v
                // and -v.
                const float u = (x + 0.5f) / kSize * 2 - 1, v = (y + 0.5f) / kSize * 2 - 1;
                const float r = std::sqrt(u * u + v * v);
                // A bright band near the rim fading both ways, dashed around the circle.
                const float band = std::exp(-std::pow((r - 0.82f) / 0.07f, 2.0f));
                // Varies between 0.1 and 1, so the gaps dim without going out, with 12 dashes to
                // the circle. The factor must be a whole number, or a seam would show where atan2
                // jumps from pi to -pi.
                const float dash = 0.55f + 0.45f * std::cos(std::atan2(v, u) * 12);
                const std::size_t i = (static_cast<std::size_t>(y) * kSize + x) * 4;
                px[i] = px[i + 1] = px[i + 2] = 255;
                // The clamp keeps the value within a byte, as converting a float outside that
                // range is undefined. At r = 1 the band is about 0.0013, which truncates to 0, so
                // the glow ends before the square's edge.
                px[i + 3] = static_cast<std::uint8_t>(std::clamp(band * dash, 0.0f, 1.0f) * 255);
            }
        glow->MarkChanged();
    }
    return glow;
}

} // namespace Zentrel::Scenes
