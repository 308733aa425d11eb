#pragma once

#include "engine/render/FontLibrary.h"
#include "engine/ui/Graphic.h"

#include <string>
#include <vector>

namespace Engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A label in DejaVu Sans. Rich text understands <b>…</b> and <color=#rrggbb|name>…</color>;
// other tags show as written, and "&lt;" and "&amp;" show as "<" and "&". Lines wrap at spaces (words longer
// than a line break anywhere) unless `wrap` is off; "\n" always breaks. With `bestFit` a text too long for
// its rectangle shrinks, down to `minFontSize`, until it fits; what still does not fit at that size is left
// out line by line, so the text never runs over the widgets beside it.
class Text : public Graphic {
public:
    Text() = default;
    explicit Text(std::string value, float size = 40, Color c = Color::Black())
        : fontSize(size), m_Text(std::move(value)) {
        color = c;
    }

    const std::string& text() const { return m_Text; }
    void SetText(std::string value) {
        if (value == m_Text) return;
        m_Text = std::move(value);
        ++m_TextVersion;
    }
    // Goes up whenever the text changes, so a layout knows to measure it again.
    std::uint32_t textVersion() const { return m_TextVersion; }

    float fontSize = 40; // canvas units
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1;
    bool bestFit = false;
    float minFontSize = 20; // canvas units, the smallest `bestFit` goes

    struct PlacedGlyph {
        Rect rect; // own space
        const Texture* page;
        float u0, v0, u1, v1;
        Color color;
        std::size_t index; // code point index in the shown text (markup removed)
    };
    struct Layout {
        std::vector<PlacedGlyph> glyphs;
        std::vector<float> caretX; // x before each code point, and one past the last
        std::vector<int> caretLine;
        std::vector<float> lineTop; // own space, per line
        float lineHeight = 0;
        float width = 0, height = 0; // of the laid-out block
        float fontSize = 0;          // the size it was laid out at (smaller than asked with best fit)
    };

    // The layout in a rectangle at a pixel scale (canvas units to pixels).
    const Layout& LayoutIn(const Rect& rect, float pixelScale);
    float PreferredWidth(float pixelScale = 0);
    float PreferredHeight(float width, float pixelScale = 0);
    // Width of plain code points in one line, in canvas units.
    static float MeasureWidth(const std::u32string& text, float fontSize, FontStyle style, float pixelScale);
    // `value` shown literally inside rich text: outside text (a name from a server) put into a
    // rich-text format cannot open or close a tag.
    static std::string EscapeMarkup(const std::string& value);
    // Plain text without markup, as shown.
    std::string ShownText() const;

    void Populate(const Context& context) override;

private:
    struct Span {
        std::u32string text;
        bool bold;
        std::optional<Color> color;
    };
    std::vector<Span> Parse() const;
    void Build(const Rect& rect, float pixelScale, bool wrapLines, float size, Layout& out) const;
    void BuildToFit(const Rect& rect, float pixelScale, Layout& out) const;
    float DefaultScale() const;

    std::string m_Text;
    std::uint32_t m_TextVersion = 0;
    Layout m_Layout;
    std::string m_CachedText;
    Rect m_CachedRect{-1, -1, -1, -1};
    float m_CachedScale = -1, m_CachedSize = -1, m_CachedSpacing = -1;
    TextAnchor m_CachedAlign{};
    bool m_CachedWrap = false, m_CachedRich = false, m_CachedFit = false;
    float m_CachedMinSize = -1;
    FontStyle m_CachedStyle{};
    Color m_CachedColor{};
    std::uint64_t m_CachedAtlasPages = 0;
};

} // namespace Engine
