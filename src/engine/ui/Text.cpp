/*
 * Turns a string with optional markup into positioned glyph quads. Parse splits it into styled
 * spans, Build breaks lines in pixels and places glyphs and carets in canvas units, and BuildToFit
 * repeats Build at smaller sizes while the result overflows. LayoutIn caches the outcome together
 * with the inputs behind it, and Populate draws from that. PreferredWidth and PreferredHeight
 * build into a local layout, so they leave the cache alone. Indices in a layout count decoded
 * characters after markup is removed, not bytes of m_Text.
 */
#include "engine/ui/Text.h"

#include "engine/render/Utf8.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Engine {

namespace {

// Accepts the listed names, in lower case, or # followed by six or eight hex digits. Anything else
// gives nullopt, which makes Parse show the tag as plain text.
std::optional<Color> ParseColor(const std::string& v) {
    static const std::map<std::string, Color> named = {
        {"black", Color::Black()},       {"white", Color::White()},       {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},      {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}}};
    if (auto it = named.find(v); it != named.end()) return it->second;
    if (v.size() == 7 || v.size() == 9) {
        if (v[0] != '#') return std::nullopt;
        unsigned long n = 0;
        for (std::size_t i = 1; i < v.size(); ++i) {
            char ch = v[i];
            int d = ch >= '0' && ch <= '9'   ? ch - '0'
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                             : -1;
            if (d < 0) return std::nullopt;
            n = n * 16 + static_cast<unsigned long>(d);
        }
        // Six digits carry no alpha, so an opaque one is appended: #102030 becomes 0x102030FF, the
        // same layout as the eight-digit form.
        if (v.size() == 7) n = (n << 8) | 0xFF;
        return Color::FromRGB(static_cast<int>((n >> 24) & 0xFF), static_cast<int>((n >> 16) & 0xFF),
                              static_cast<int>((n >> 8) & 0xFF), static_cast<int>(n & 0xFF));
    }
    return std::nullopt;
}

} // namespace

std::vector<Text::Span> Text::Parse() const {
    std::vector<Span> spans;
    bool boldBase = fontStyle == FontStyle::Bold;
    if (!richText) {
        spans.push_back({Utf8::Decode(m_Text), boldBase, std::nullopt});
        return spans;
    }
    // Bold is a depth and colours are a stack, so nested tags unwind properly: in <b><b>x</b>y</b>
    // the y is still bold.
    int bold = 0;
    std::vector<Color> colors;
    std::string pending;
    // Ends the current span with the style in force. It has to run before a tag changes that
    // style, or the text ahead of the tag would take the new one. Empty runs add no span.
    auto flush = [&] {
        if (pending.empty()) return;
        spans.push_back({Utf8::Decode(pending), boldBase || bold > 0,
                         colors.empty() ? std::nullopt : std::optional<Color>(colors.back())});
        pending.clear();
    };
    std::size_t i = 0;
    while (i < m_Text.size()) {
        if (m_Text[i] == '<') {
            std::size_t close = m_Text.find('>', i);
            if (close != std::string::npos) {
                std::string tag = m_Text.substr(i + 1, close - i - 1);
                // A tag that is misspelt, has a bad colour or closes something not open is not
                // consumed; its < is then added below as an ordinary character, and so is the rest
                // of it.
                bool known = true;
                if (tag == "b") {
                    flush();
                    ++bold;
                } else if (tag == "/b" && bold > 0) {
                    flush();
                    --bold;
                } else if (tag.rfind("color=", 0) == 0 && ParseColor(tag.substr(6))) {
                    flush();
                    colors.push_back(*ParseColor(tag.substr(6)));
                } else if (tag == "/color" && !colors.empty()) {
                    flush();
                    colors.pop_back();
                } else
                    known = false;
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        if (m_Text[i] == '&') {
            // These two escapes are the ones EscapeMarkup writes. Any other & stays literal.
            if (m_Text.compare(i, 4, "&lt;") == 0) {
                pending.push_back('<');
                i += 4;
                continue;
            }
            if (m_Text.compare(i, 5, "&amp;") == 0) {
                pending.push_back('&');
                i += 5;
                continue;
            }
        }
        pending.push_back(m_Text[i++]);
    }
    flush();
    return spans;
}

// Makes a value show literally inside rich text. With richText off Parse does not undo the
// escapes, so they would appear as typed.
std::string Text::EscapeMarkup(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else
            out.push_back(c);
    }
    return out;
}

std::string Text::ShownText() const {
    std::u32string all;
    for (auto& s : Parse())
        all += s.text;
    return Utf8::Encode(all);
}

float Text::DefaultScale() const {
    if (Canvas* c = rectTransform().rootCanvas()) return c->pixelScale();
    return 1;
}

void Text::Build(const Rect& rect, float scale, bool wrapLines, float size, Layout& out) const {
    out = Layout{};
    out.fontSize = size;
    if (scale <= 0) scale = 1;
    // Glyphs are made at their on-screen pixel size: size 14 at scale 1.5 uses a 21-pixel font.
    // The lower bound of 1 keeps tiny sizes valid.
    int px = std::max(1, static_cast<int>(std::lround(size * scale)));
    Font* regular = FontLibrary::Get(FontStyle::Normal, px);
    Font* boldFont = FontLibrary::Get(FontStyle::Bold, px);
    // Without a regular font the layout stays empty apart from fontSize, so the caret arrays have
    // no entries either.
    if (!regular) return;
    if (!boldFont) boldFont = regular;

    struct Item {
        char32_t c;
        Font* font;
        std::optional<Color> color;
    };
    std::vector<Item> items;
    for (auto& s : Parse())
        for (char32_t c : s.text)
            items.push_back({c, s.bold ? boldFont : regular, s.color});

    const float unit = 1.0f / scale;
    const float maxWidth = rect.width * scale; // pixels
    // Advance of one character in pixels, including kerning against the one before it. Kerning
    // applies only within one font, so a change between regular and bold adds none.
    auto advanceOf = [&](std::size_t k) {
        const Item& it = items[k];
        float a = static_cast<float>(it.font->GetGlyph(it.c).advance);
        if (k > 0 && items[k - 1].font == it.font)
            a += static_cast<float>(it.font->Kerning(items[k - 1].c, it.c));
        return a;
    };

    struct Line {
        std::size_t begin, end; // [begin, end) shown; a consumed break or space follows
        float width;
    };
    std::vector<Line> lines;
    std::size_t lineStart = 0;
    float width = 0;
    std::size_t lastSpace = std::string::npos;
    float widthAtSpace = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        char32_t c = items[k].c;
        if (c == U'\n') {
            lines.push_back({lineStart, k, width});
            lineStart = k + 1;
            width = 0;
            lastSpace = std::string::npos;
            continue;
        }
        float a = advanceOf(k);
        // The half pixel absorbs rounding. Requiring k > lineStart leaves at least one character
        // on each wrapped line, however narrow the box, and a space never starts a new line but
        // hangs past the edge.
        if (wrapLines && maxWidth > 0 && width + a > maxWidth + 0.5f && k > lineStart && c != U' ') {
            if (lastSpace != std::string::npos && lastSpace > lineStart) {
                // The line ends before the last space, the space is dropped, and the characters
                // already passed are measured again for the new line. With 10-pixel characters and
                // a width of 45, "ab cd" overflows at d: the first line is "ab" with width 20, and
                // the next restarts at c with width 10.
                lines.push_back({lineStart, lastSpace, widthAtSpace});
                lineStart = lastSpace + 1;
                width = 0;
                for (std::size_t j = lineStart; j < k; ++j)
                    width += advanceOf(j);
            } else {
                // No space to break at, so the word is split before this character and nothing is
                // dropped.
                lines.push_back({lineStart, k, width});
                lineStart = k;
                width = 0;
            }
            lastSpace = std::string::npos;
        }
        if (c == U' ') {
            lastSpace = k;
            widthAtSpace = width;
        }
        width += a;
    }
    // The last line is added even when it is empty, so there is at least one line and a trailing
    // newline gets its own.
    lines.push_back({lineStart, items.size(), width});

    float lineSkip = static_cast<float>(regular->lineSkip()) * lineSpacing;
    float fontHeight = static_cast<float>(regular->ascent() - regular->descent());
    // The last line counts with its font height instead of a full skip: 3 lines with a skip of 20
    // and a font height of 18 take 58 pixels.
    float blockHeight = (static_cast<float>(lines.size()) - 1) * lineSkip + fontHeight;
    out.lineHeight = lineSkip * unit;
    out.height = blockHeight * unit;

    // The alignment value is read as a 3 by 3 grid, row by row: 5 gives column 2 (right) and row 1
    // (middle).
    int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    float top = rect.y + rect.height;
    if (row == 1)
        top = rect.y + rect.height - (rect.height - out.height) / 2;
    else if (row == 2)
        top = rect.y + out.height;

    // One caret slot per character plus one for the position after the last.
    out.caretX.assign(items.size() + 1, rect.x);
    out.caretLine.assign(items.size() + 1, 0);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        // Trailing spaces of a wrapped line do not count for alignment.
        float shownWidth = 0;
        for (std::size_t k = line.begin; k < line.end; ++k)
            shownWidth += advanceOf(k);
        float trimmed = shownWidth;
        for (std::size_t k = line.end; k > line.begin && items[k - 1].c == U' '; --k)
            trimmed -= advanceOf(k - 1);
        out.width = std::max(out.width, trimmed * unit);
        float x = rect.x;
        if (col == 1)
            x = rect.x + (rect.width - trimmed * unit) / 2;
        else if (col == 2)
            x = rect.x + rect.width - trimmed * unit;
        float lineTop = top - static_cast<float>(li) * lineSkip * unit;
        out.lineTop.push_back(lineTop);
        float pen = 0;
        for (std::size_t k = line.begin; k < line.end; ++k) {
            out.caretX[k] = x + pen * unit;
            out.caretLine[k] = static_cast<int>(li);
            const Item& it = items[k];
            // Kerning has to shift this glyph as well as those after it, so it goes into the pen
            // before placement and is taken out of the advance afterwards. With an advance of 10
            // and kerning of -1, the glyph moves back 1 and the pen gains 9 in total.
            float a = advanceOf(k);
            if (k > line.begin && items[k - 1].font == it.font)
                pen += static_cast<float>(it.font->Kerning(items[k - 1].c, it.c));
            const Font::Glyph& g = it.font->GetGlyph(it.c);
            // A glyph without an atlas page adds no quad but still moves the pen and has a caret.
            if (g.slot.page) {
                float tw = static_cast<float>(g.slot.page->width()),
                      th = static_cast<float>(g.slot.page->height());
                // Glyph offsets run down from the line's top while y runs up, so the bottom edge
                // is the top minus offset and height. With a line top of 100, offset 4, height 12
                // and unit 1, the quad spans 84 to 96.
                Rect r{x + (pen + static_cast<float>(g.offsetX)) * unit,
                       lineTop - (static_cast<float>(g.offsetY) + static_cast<float>(g.slot.height)) * unit,
                       static_cast<float>(g.slot.width) * unit, static_cast<float>(g.slot.height) * unit};
                // A colour of -1 marks a glyph without markup colour, which Populate tests through
                // the negative alpha. The index lets BuildToFit find the glyph's line.
                out.glyphs.push_back({r, g.slot.page, g.slot.x / tw, g.slot.y / th,
                                      (g.slot.x + g.slot.width) / tw, (g.slot.y + g.slot.height) / th,
                                      it.color.value_or(Color{-1, -1, -1, -1}), k});
            }
            pen += a - (k > line.begin && items[k - 1].font == it.font
                            ? static_cast<float>(it.font->Kerning(items[k - 1].c, it.c))
                            : 0);
        }
        std::size_t after = line.end;
        if (after <= items.size()) {
            // Gives the dropped space or newline, or the end of the text, a caret at the end of
            // this line. When a word was split no character was dropped, and the next line
            // overwrites this slot with its own start.
            out.caretX[after] = x + pen * unit;
            out.caretLine[after] = static_cast<int>(li);
        }
    }
}

void Text::BuildToFit(const Rect& rect, float scale, Layout& out) const {
    Build(rect, scale, wrap, fontSize, out);
    if (!bestFit || rect.width <= 0 || rect.height <= 0) return;
    const auto fits = [&](const Layout& l) {
        return l.height <= rect.height + 0.5f && l.width <= rect.width + 0.5f;
    };
    // The smallest size tried is at least 1 unless fontSize itself is smaller, and never above
    // fontSize, so fitting can shrink text but not enlarge it.
    const float floor = std::min(fontSize, std::max(1.0f, minFontSize));
    float size = fontSize;
    while (!fits(out) && size > floor) {
        // Steps of a few percent: few layouts, and a size close to the largest that fits.
        size = std::max(floor, size - std::max(1.0f, size * 0.06f));
        Build(rect, scale, wrap, size, out);
    }
    // Text that is merely too wide is left whole; lines are dropped for height alone.
    if (out.height <= rect.height + 0.5f || out.lineTop.empty()) return;
    // Even the smallest size is too tall: keep the lines that fit from the top, drop the rest.
    const float lineHeight = out.lineHeight > 0 ? out.lineHeight : out.height;
    const float first = out.height - lineHeight * static_cast<float>(out.lineTop.size() - 1);
    // The first line needs its font height and each further one a full line height. For a first
    // line of 18, a line height of 20 and a box of 40, (40.5 - 18) / 20 = 1.125, so 2 lines stay
    // and the height becomes 38. The clamp keeps one line even in a box too low for it.
    int keep = 1 + static_cast<int>(std::floor((rect.height + 0.5f - first) / lineHeight));
    keep = std::clamp(keep, 1, static_cast<int>(out.lineTop.size()));
    const float top = rect.y + rect.height;
    const float shift = top - out.lineTop.front(); // the kept block starts at the top of the box
    std::vector<PlacedGlyph> kept;
    for (const PlacedGlyph& g : out.glyphs)
        if (out.caretLine[g.index] < keep) {
            PlacedGlyph moved = g;
            moved.rect.y += shift;
            kept.push_back(moved);
        }
    // Glyphs of dropped lines go, but caretX, caretLine and lineTop keep their entries for the
    // whole text.
    out.glyphs = std::move(kept);
    for (float& t : out.lineTop)
        t += shift;
    out.height = first + lineHeight * static_cast<float>(keep - 1);
}

// Returns the cached layout, rebuilding it when an input differs. The reference points at the
// member, so a later call can change its contents. A new field that affects layout must join both
// the comparison and the assignments below, or edits to it will not show.
const Text::Layout& Text::LayoutIn(const Rect& rect, float scale) {
    if (scale <= 0) scale = DefaultScale();
    auto pages = static_cast<std::uint64_t>(FontLibrary::Atlas().pageCount());
    bool same = m_CachedText == m_Text && m_CachedRect == rect && m_CachedScale == scale &&
                m_CachedSize == fontSize && m_CachedSpacing == lineSpacing && m_CachedAlign == alignment &&
                m_CachedWrap == wrap && m_CachedRich == richText && m_CachedStyle == fontStyle &&
                m_CachedFit == bestFit && m_CachedMinSize == minFontSize && m_CachedAtlasPages == pages;
    if (!same) {
        BuildToFit(rect, scale, m_Layout);
        m_CachedFit = bestFit;
        m_CachedMinSize = minFontSize;
        m_CachedText = m_Text;
        m_CachedRect = rect;
        m_CachedScale = scale;
        m_CachedSize = fontSize;
        m_CachedSpacing = lineSpacing;
        m_CachedAlign = alignment;
        m_CachedWrap = wrap;
        m_CachedRich = richText;
        m_CachedStyle = fontStyle;
        // The page count is read again because building can itself add atlas pages; storing the
        // earlier count would force another rebuild on the next call.
        m_CachedAtlasPages = static_cast<std::uint64_t>(FontLibrary::Atlas().pageCount());
    }
    return m_Layout;
}

// Measures the string as one line in the given style: markup is not parsed and newlines do not
// break. Pixel advances are divided by the scale to give canvas units, and a missing font gives 0.
float Text::MeasureWidth(const std::u32string& text, float size, FontStyle style, float scale) {
    if (scale <= 0) scale = 1;
    Font* font = FontLibrary::Get(style, std::max(1, static_cast<int>(std::lround(size * scale))));
    if (!font) return 0;
    float w = 0;
    char32_t prev = 0;
    for (char32_t c : text) {
        w += static_cast<float>(font->GetGlyph(c).advance + font->Kerning(prev, c));
        prev = c;
    }
    return w / scale;
}

float Text::PreferredWidth(float scale) {
    if (scale <= 0) scale = DefaultScale();
    Layout l;
    // With wrapping off, lines end at newlines alone, so the result is the widest of them without
    // its trailing spaces. The empty rectangle affects positions, not this width.
    Build({0, 0, 0, 0}, scale, false, fontSize, l);
    return l.width;
}

float Text::PreferredHeight(float width, float scale) {
    if (scale <= 0) scale = DefaultScale();
    Layout l;
    // Uses the full fontSize even when bestFit is on. A zero rectangle height is fine because the
    // result comes from the number of lines; a width of 0 turns wrapping off.
    Build({0, 0, width, 0}, scale, wrap, fontSize, l);
    return l.height;
}

void Text::Populate(const Context& ctx) {
    const Layout& l = LayoutIn(ctx.local, ctx.pixelScale);
    Color base = EffectiveColor(ctx.alpha);
    for (const PlacedGlyph& g : l.glyphs) {
        // Markup colour replaces the text's own colour, so tint is multiplied in here to keep
        // state tints visible on coloured spans. Its alpha is scaled by the base alpha, so
        // coloured spans fade with the rest.
        Color c = g.color.a < 0
                      ? base
                      : Color{g.color.r * tint.r, g.color.g * tint.g, g.color.b * tint.b, g.color.a * base.a};
        ctx.Quad(g.rect, c, g.page, g.u0, g.v0, g.u1, g.v1);
    }
}

} // namespace Engine
