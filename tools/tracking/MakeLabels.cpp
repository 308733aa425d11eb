// Draws the demo catalogue's label markers: the printed labels of five of its products, as a
// shop's packaging would carry them. Flat and softly graded colour, a simple emblem, the product's
// name in the app's own typeface, a few smaller lines, a band or frame and a window cut from the
// product's own photograph. Far less texture than a generated pattern, which is the point: the
// scanner has to find what real products look like. Same inputs, same bytes.
//
//   zentrel-make-labels --media tools/backend/seed/media --fonts assets/fonts
#include "engine/media/ImageDecoder.h"
#include "engine/render/Texture.h"

#include <CLI/CLI.hpp>
#include <SDL_ttf.h>
#include <opencv2/imgproc.hpp>
#include <turbojpeg.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Side of the square label in pixels. The drawing functions write their coordinates out for 512
// (the olive tin's frame is 10 + 492 = 502, ten short of the edge), so a new value here would not
// rescale the artwork.
constexpr int kSide = 512;

// OpenCV images here hold blue first, so Rgb(214, 178, 86) becomes {86, 178, 214}. ReadPhoto and
// Jpeg keep to the same BGR order; a colour built as a plain cv::Scalar(r, g, b) would come out
// with red and blue swapped.
cv::Scalar Rgb(int r, int g, int b) {
    return {double(b), double(g), double(r)};
}

// Text set with SDL_ttf, as the app sets it, blended onto the label in one colour.
class Typesetter {
public:
    explicit Typesetter(fs::path fonts) : m_Fonts(std::move(fonts)) {
        if (TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
    }
    // Fonts must be closed while SDL_ttf is still running, so the cache is emptied before
    // TTF_Quit. If the constructor throws, this does not run, which matches an init that never
    // succeeded.
    ~Typesetter() {
        for (auto& [key, font] : m_Open)
            TTF_CloseFont(font);
        TTF_Quit();
    }
    // The object owns the raw font pointers in m_Open; a copy would close each of them a second
    // time.
    Typesetter(const Typesetter&) = delete;
    Typesetter& operator=(const Typesetter&) = delete;

    enum class Align { Left, Centre, Right };

    // Writes `text` with its baseline box's top edge at `y`; `x` is its left edge, centre or right
    // edge. Returns the width set.
    int Write(cv::Mat& canvas, const std::string& text, int size, bool bold, cv::Scalar colour, int x, int y,
              Align align = Align::Centre) {
        TTF_Font* font = Font(size, bold);
        // Rendered in white because only the alpha is used further down; the label colour comes in
        // at the blend. The text is read as UTF-8, which the "·" separators in the labels depend
        // on.
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) throw std::runtime_error(std::string("TTF_RenderUTF8_Blended: ") + TTF_GetError());
        // Converted so that alpha is known to sit in the top eight bits of each 32-bit pixel, as
        // the shift below expects. The first surface is freed before the result is checked, so a
        // failed conversion does not leak it.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        if (!argb) throw std::runtime_error(std::string("SDL_ConvertSurfaceFormat: ") + SDL_GetError());
        const int width = argb->w;
        // With a width of 101 and x = 256, centred text starts at 256 - 50 = 206; right-aligned
        // text starts at 155 and ends just before x.
        const int left = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
        for (int row = 0; row < argb->h; ++row) {
            const int cy = y + row;
            // Rows and columns outside the canvas are skipped, so overlong text is cut at the edge
            // instead of being written past the image's memory.
            if (cy < 0 || cy >= canvas.rows) continue;
            // The pitch is a row's length in bytes and can include padding, so rows are stepped by
            // pitch / 4 pixels and not by the width.
            const auto* pixels = static_cast<const std::uint32_t*>(argb->pixels) + row * (argb->pitch / 4);
            for (int col = 0; col < width; ++col) {
                const int cx = left + col;
                if (cx < 0 || cx >= canvas.cols) continue;
                // Coverage from 0 to 1 mixes the text into what is already there: alpha 128 gives
                // about 0.502, so a background of 100 under a colour of 200 ends at 150.
                const double a = double(pixels[col] >> 24) / 255.0;
                if (a <= 0) continue;
                auto& p = canvas.at<cv::Vec3b>(cy, cx);
                for (int c = 0; c < 3; ++c)
                    p[c] = cv::saturate_cast<std::uint8_t>(p[c] * (1 - a) + colour[c] * a);
            }
        }
        SDL_FreeSurface(argb);
        return width;
    }

private:
    // Opens each size and weight once and hands the same pointer out afterwards. The pointer stays
    // owned by m_Open, so callers must not close it.
    TTF_Font* Font(int size, bool bold) {
        const auto key = std::pair{size, bold};
        if (auto it = m_Open.find(key); it != m_Open.end()) return it->second;
        const fs::path file = m_Fonts / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
        TTF_Font* font = TTF_OpenFont(file.c_str(), size);
        if (!font) throw std::runtime_error("cannot open " + file.string() + ": " + TTF_GetError());
        // Stored only after the null check, so a font that failed to open never gets into the
        // cache or reaches the destructor.
        m_Open[key] = font;
        return font;
    }

    fs::path m_Fonts;
    std::map<std::pair<int, bool>, TTF_Font*> m_Open;
};

using Align = Typesetter::Align;

// A picture of the media folder, BGR, decoded as the app decodes it.
cv::Mat ReadPhoto(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const auto decoded = Engine::ImageDecoder::Decode(bytes);
    if (!decoded) throw std::runtime_error("cannot read " + file.string() + ": " + decoded.error());
    const Engine::TexturePtr& texture = *decoded;
    // This Mat only borrows the texture's pixels and, with no step given, takes the rows as
    // tightly packed. The colour conversion writes into a Mat with its own memory, which is why
    // the result may outlive the texture.
    const cv::Mat rgba(texture->height(), texture->width(), CV_8UC4, texture->pixels().data());
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    return bgr;
}

// A vertical blend from `top` to `bottom` over the rows [y0, y1) of the canvas.
void Grade(cv::Mat& canvas, cv::Scalar top, cv::Scalar bottom, int y0 = 0, int y1 = kSide) {
    // The range is clipped to the canvas, but the blend is still measured from the caller's y0, so
    // a band that begins above the image enters it part of the way through its gradient.
    for (int y = std::max(0, y0); y < std::min(canvas.rows, y1); ++y) {
        // Dividing by one less than the row count makes the last row exactly `bottom`: for rows 0
        // to 149 the divisor is 149. The inner max keeps a band of one row from dividing by zero.
        const double t = double(y - y0) / std::max(1, y1 - y0 - 1);
        const cv::Scalar c = top * (1 - t) + bottom * t;
        canvas.row(y).setTo(c);
    }
}

// A soft light from `centre` fading out by `radius`, as a printed highlight.
void Glow(cv::Mat& canvas, cv::Point centre, double radius, cv::Scalar colour, double strength) {
    for (int y = 0; y < canvas.rows; ++y)
        for (int x = 0; x < canvas.cols; ++x) {
            // Distance as a share of the radius. Beyond 1 the strength formula would turn negative
            // and darken the label, hence the skip.
            const double d = std::hypot(x - centre.x, y - centre.y) / radius;
            if (d >= 1) continue;
            // Falls off with the square of the distance, gently near the centre and faster towards
            // the rim. At half the radius three quarters remain: a strength of 0.35 gives 0.2625
            // there.
            const double a = strength * (1 - d * d);
            auto& p = canvas.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c)
                p[c] = cv::saturate_cast<std::uint8_t>(p[c] * (1 - a) + colour[c] * a);
        }
}

// The photograph cut to fill `box` (its centre kept, nothing stretched), shown where `shape`
// draws white on a mask of the box's size.
void Window(cv::Mat& canvas, const cv::Mat& photo, cv::Rect box, cv::Point2d focus,
            const std::function<void(cv::Mat&)>& shape) {
    // The larger ratio makes the photograph cover the box in both directions, and the extra 1.3
    // leaves room to move the cut. An 800x600 photograph for a 200x126 box gets 0.25 * 1.3 = 0.325
    // and becomes 260x195. The margin also keeps the upper clamp limits below from going negative,
    // which std::clamp does not allow.
    const double scale = std::max(double(box.width) / photo.cols, double(box.height) / photo.rows) * 1.3;
    cv::Mat scaled;
    cv::resize(photo, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
    // `focus` is a point in fractions of the photograph that should land in the middle of the box.
    // The clamp stops the cut at the picture's edge: in the 260 pixel wide example a focus of 0.3
    // gives 78 - 100 = -22, so the cut starts at 0.
    const int x = std::clamp(int(focus.x * scaled.cols) - box.width / 2, 0, scaled.cols - box.width);
    const int y = std::clamp(int(focus.y * scaled.rows) - box.height / 2, 0, scaled.rows - box.height);
    // The mask has the box's size and its own origin, so shapes are drawn from (0, 0) and not in
    // label coordinates. Any non-zero mask pixel copies the photograph in full, so even a smoothed
    // shape gets a hard edge; the callers then draw a rule over it.
    cv::Mat mask(box.size(), CV_8U, cv::Scalar(0));
    shape(mask);
    scaled(cv::Rect(x, y, box.width, box.height)).copyTo(canvas(box), mask);
}

// Filled, it is two crossing rectangles plus a quarter disc in each corner; as an outline, four
// shortened lines joined by quarter arcs. The radius must not exceed half the shorter side, or the
// straight parts get a negative length.
void RoundedBox(cv::Mat& image, cv::Rect r, int radius, cv::Scalar colour, int thickness = cv::FILLED) {
    if (thickness == cv::FILLED) {
        cv::rectangle(image, cv::Rect(r.x + radius, r.y, r.width - 2 * radius, r.height), colour, cv::FILLED,
                      cv::LINE_AA);
        cv::rectangle(image, cv::Rect(r.x, r.y + radius, r.width, r.height - 2 * radius), colour, cv::FILLED,
                      cv::LINE_AA);
    } else {
        cv::line(image, {r.x + radius, r.y}, {r.x + r.width - radius, r.y}, colour, thickness, cv::LINE_AA);
        cv::line(image, {r.x + radius, r.y + r.height}, {r.x + r.width - radius, r.y + r.height}, colour,
                 thickness, cv::LINE_AA);
        cv::line(image, {r.x, r.y + radius}, {r.x, r.y + r.height - radius}, colour, thickness, cv::LINE_AA);
        cv::line(image, {r.x + r.width, r.y + radius}, {r.x + r.width, r.y + r.height - radius}, colour,
                 thickness, cv::LINE_AA);
    }
    const cv::Point corners[] = {{r.x + radius, r.y + radius},
                                 {r.x + r.width - radius, r.y + radius},
                                 {r.x + r.width - radius, r.y + r.height - radius},
                                 {r.x + radius, r.y + r.height - radius}};
    // Start angles in the order of `corners`. OpenCV's angles run clockwise on screen because y
    // grows downwards, so 180 to 270 is the top left quarter. Reordering one array without the
    // other turns the corners inside out.
    const double starts[] = {180, 270, 0, 90};
    for (int i = 0; i < 4; ++i)
        cv::ellipse(image, corners[i], {radius, radius}, 0, starts[i], starts[i] + 90, colour, thickness,
                    cv::LINE_AA);
}

// Corners lie 60 degrees apart, the first at `turn`. With 0 a corner points right; with 30, as the
// honeycomb uses it, corners fall at 90 and 270 and the cell stands on a point.
std::vector<cv::Point> Hexagon(cv::Point2d centre, double radius, double turn = 0) {
    std::vector<cv::Point> points;
    for (int i = 0; i < 6; ++i) {
        const double a = (60.0 * i + turn) * CV_PI / 180;
        points.emplace_back(cvRound(centre.x + radius * std::cos(a)),
                            cvRound(centre.y + radius * std::sin(a)));
    }
    return points;
}

// The angle is in degrees, clockwise from pointing right, so -90 points up. The blade is an
// ellipse stretched from base to tip and a third as wide as it is long: a length of 48 gives half
// axes of 24 and 8. The vein goes on last or the fill would hide it.
void Leaf(cv::Mat& canvas, cv::Point2d base, double angle, double length, cv::Scalar fill, cv::Scalar vein) {
    const double a = angle * CV_PI / 180;
    const cv::Point2d tip = base + cv::Point2d(std::cos(a), std::sin(a)) * length;
    const cv::Point centre((base + tip) * 0.5);
    cv::ellipse(canvas, centre, {cvRound(length / 2), cvRound(length / 6)}, angle, 0, 360, fill, cv::FILLED,
                cv::LINE_AA);
    cv::line(canvas, cv::Point(base), cv::Point(tip), vein, 1, cv::LINE_AA);
}

// Aegean Olive Oil: a tin's label, deep green with gold rules, an olive sprig and a view of the
// grove.
cv::Mat OliveOil(Typesetter& type, const fs::path& media) {
    // This constructor leaves the pixels uninitialised, so the full-height Grade has to come
    // first: it sets every row, and everything after it blends with or paints over that ground.
    // The other labels start the same way.
    cv::Mat l(kSide, kSide, CV_8UC3);
    Grade(l, Rgb(26, 66, 38), Rgb(64, 104, 52));
    Glow(l, {256, 170}, 260, Rgb(96, 140, 70), 0.35);
    const cv::Scalar gold = Rgb(214, 178, 86), cream = Rgb(246, 238, 214), dark = Rgb(20, 44, 26);
    cv::rectangle(l, cv::Rect(10, 10, 492, 492), gold, 8, cv::LINE_AA);
    cv::rectangle(l, cv::Rect(24, 24, 464, 464), gold, 2, cv::LINE_AA);

    type.Write(l, "A E G E A N", 24, true, gold, 256, 32);
    // The sprig: a curved twig, leaves in pairs and two olives.
    std::vector<cv::Point> twig;
    // Twenty-one points from x = 164 to 350, lifted by half a sine wave: both ends sit at y = 132
    // and the middle point at (257, 102).
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        twig.emplace_back(cvRound(164 + 186 * t), cvRound(132 - 30 * std::sin(CV_PI * t)));
    }
    cv::polylines(l, twig, false, gold, 3, cv::LINE_AA);
    const double leafAngles[][2] = {{-150, 160}, {-120, 115}, {-70, 80}, {-35, 55}, {-10, 30}};
    // A pair of leaves grows at twig points 2, 6, 10, 14 and 18, which leaves both ends bare.
    // Negative angles put one leaf above the twig and positive ones its partner below, leaning
    // further right along the twig, while the lengths shrink from 48 to 36 and from 40 to 32.
    for (int i = 0; i < 5; ++i) {
        const cv::Point2d at = twig[static_cast<std::size_t>(2 + 4 * i)];
        Leaf(l, at, leafAngles[i][0], 48 - 3 * i, Rgb(150, 186, 104), dark);
        Leaf(l, at, leafAngles[i][1], 40 - 2 * i, Rgb(120, 160, 84), dark);
    }
    // The olives come after the leaves so that they lie on top, and the small pale circle on the
    // first is its highlight.
    cv::ellipse(l, {228, 128}, {13, 17}, 20, 0, 360, Rgb(40, 30, 40), cv::FILLED, cv::LINE_AA);
    cv::ellipse(l, {250, 134}, {12, 16}, -15, 0, 360, Rgb(58, 44, 54), cv::FILLED, cv::LINE_AA);
    cv::circle(l, {224, 121}, 4, Rgb(200, 190, 190), cv::FILLED, cv::LINE_AA);
    // The year's seal on the left, a drop of oil on the right.
    cv::circle(l, {84, 94}, 46, gold, cv::FILLED, cv::LINE_AA);
    cv::circle(l, {84, 94}, 38, dark, 2, cv::LINE_AA);
    type.Write(l, "2026", 24, true, dark, 84, 70);
    type.Write(l, "HARVEST", 11, true, dark, 84, 102);
    cv::circle(l, {430, 108}, 28, cream, cv::FILLED, cv::LINE_AA);
    // The triangle's base meets the circle where it is as wide: eight pixels above the centre a
    // radius of 28 has a half width of about 26.8, and the base reaches 27 to each side. Moving or
    // resizing one part alone shows a step in the outline.
    cv::fillConvexPoly(l, std::vector<cv::Point>{{403, 100}, {430, 52}, {457, 100}}, cream, cv::LINE_AA);
    cv::ellipse(l, {420, 112}, {7, 12}, 20, 0, 360, gold, cv::FILLED, cv::LINE_AA);

    type.Write(l, "Olive Oil", 74, true, cream, 256, 148);
    type.Write(l, "EXTRA VIRGIN  ·  EARLY HARVEST", 19, true, gold, 256, 240);

    const cv::Mat grove = ReadPhoto(media / "grove.jpg");
    const cv::Rect window(44, 274, 200, 126);
    Window(l, grove, window, {0.3, 0.42}, [&](cv::Mat& m) {
        RoundedBox(m, {0, 0, window.width, window.height}, 22, cv::Scalar(255));
    });
    // Same box and radius as the mask above, drawn afterwards so that the rule covers the
    // photograph's hard edge.
    RoundedBox(l, window, 22, gold, 3);
    // The small print beside the view, as the back of a tin has it.
    const char* lines[] = {"Koroneiki olives", "Lesvos groves", "cold pressed"};
    for (int i = 0; i < 3; ++i)
        type.Write(l, lines[i], 23, true, cream, 262, 280 + 40 * i, Align::Left);

    cv::rectangle(l, cv::Rect(26, 436, 460, 50), gold, cv::FILLED);
    type.Write(l, "500 ml", 30, true, dark, 44, 442, Align::Left);
    type.Write(l, "acidity below 0.3%", 18, false, dark, 470, 452, Align::Right);
    return l;
}

// Thyme Honey: a jar's label, amber ground, a cream oval with the name, a bee over a honeycomb
// and a round view of the hives.
cv::Mat ThymeHoney(Typesetter& type, const fs::path& media) {
    cv::Mat l(kSide, kSide, CV_8UC3);
    Grade(l, Rgb(236, 160, 34), Rgb(176, 96, 18));
    Glow(l, {180, 120}, 300, Rgb(255, 214, 120), 0.4);
    const cv::Scalar brown = Rgb(74, 40, 14), cream = Rgb(252, 242, 214), amber = Rgb(224, 146, 30);

    // Three cells of comb and a bee over them, in the top left corner.
    for (const auto& c : {cv::Point2d(70, 70), cv::Point2d(110, 93), cv::Point2d(70, 116)}) {
        // A dark cell with a smaller light one on the same centre; the difference in radius, 24 -
        // 17, leaves the comb's wall.
        cv::fillConvexPoly(l, Hexagon(c, 24, 30), brown, cv::LINE_AA);
        cv::fillConvexPoly(l, Hexagon(c, 17, 30), Rgb(250, 196, 70), cv::LINE_AA);
    }
    // Wings first, then the body over their roots, then the stripes across the body. Another order
    // would bury the stripes or lay the wings over the body.
    cv::ellipse(l, {150, 62}, {14, 9}, -35, 0, 360, cream, cv::FILLED, cv::LINE_AA);
    cv::ellipse(l, {164, 58}, {12, 8}, -75, 0, 360, cream, cv::FILLED, cv::LINE_AA);
    cv::ellipse(l, {152, 78}, {18, 11}, 25, 0, 360, brown, cv::FILLED, cv::LINE_AA);
    cv::line(l, {148, 68}, {142, 87}, Rgb(250, 196, 70), 3, cv::LINE_AA);
    cv::line(l, {157, 71}, {151, 90}, Rgb(250, 196, 70), 3, cv::LINE_AA);
    cv::circle(l, {170, 86}, 6, brown, cv::FILLED, cv::LINE_AA);
    type.Write(l, "Psiloritis  ·  Crete", 20, true, brown, 486, 60, Align::Right);
    type.Write(l, "wild mountain thyme", 18, false, brown, 486, 88, Align::Right);

    // The oval spans x 32 to 480 and y 144 to 380, and the three texts below are placed inside it.
    // Its lower edge has risen to about y = 345 at x = 416, which leaves space for the round
    // window there.
    cv::ellipse(l, {256, 262}, {224, 118}, 0, 0, 360, cream, cv::FILLED, cv::LINE_AA);
    cv::ellipse(l, {256, 262}, {224, 118}, 0, 0, 360, brown, 5, cv::LINE_AA);
    cv::ellipse(l, {256, 262}, {210, 105}, 0, 0, 360, amber, 2, cv::LINE_AA);
    type.Write(l, "THYME", 34, true, amber, 256, 170);
    type.Write(l, "Honey", 92, true, brown, 256, 196);
    type.Write(l, "raw  ·  unheated  ·  thick", 18, false, brown, 256, 308);

    const cv::Mat hive = ReadPhoto(media / "hive.jpg");
    const cv::Rect window(356, 372, 120, 120);
    // The mask's centre (60, 60) plus the window's origin (356, 372) is (416, 432), the centre of
    // the ring drawn next. That ring, radius 59 and 4 thick, covers roughly 57 to 61 and so hides
    // the photograph's edge at 58. Move the window and the ring has to move with it.
    Window(l, hive, window, {0.6, 0.4}, [](cv::Mat& m) {
        cv::circle(m, {60, 60}, 58, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
    });
    cv::circle(l, {416, 432}, 59, brown, 4, cv::LINE_AA);
    type.Write(l, "450 g", 46, true, cream, 40, 400, Align::Left);
    type.Write(l, "crystallises naturally", 17, false, cream, 42, 458, Align::Left);
    return l;
}

// Chios Mastic: a small tin's lid, cream with a sea-blue band, a medallion of three resin tears
// and a strip of the harvest.
cv::Mat ChiosMastic(Typesetter& type, const fs::path& media) {
    cv::Mat l(kSide, kSide, CV_8UC3);
    const cv::Scalar blue = Rgb(22, 88, 124), cream = Rgb(246, 242, 226), resin = Rgb(236, 214, 140);
    Grade(l, Rgb(250, 248, 236), Rgb(226, 222, 200));
    // A second gradient over rows 0 to 149 replaces the cream there and makes the blue band, so it
    // has to follow the full-height one.
    Grade(l, Rgb(16, 70, 104), Rgb(34, 110, 146), 0, 150);
    type.Write(l, "CHIOS", 56, true, cream, 256, 28);
    type.Write(l, "the south of the island", 17, false, cream, 256, 98);

    // The medallion reaches from y = 122 to 246 and so straddles the band's lower edge at 150,
    // which is why the band is painted before it.
    cv::circle(l, {256, 184}, 62, cream, cv::FILLED, cv::LINE_AA);
    cv::circle(l, {256, 184}, 62, blue, 5, cv::LINE_AA);
    cv::circle(l, {256, 184}, 52, blue, 1, cv::LINE_AA);
    // Three tears of resin, each a drop with a point at the top.
    const struct {
        cv::Point at;
        int size;
        // Degrees clockwise from upright, so a positive tilt leans the tear to the right.
        double tilt;
    } tears[] = {{{232, 196}, 16, -18}, {{276, 190}, 19, 12}, {{254, 160}, 13, 4}};
    for (const auto& t : tears) {
        cv::ellipse(l, t.at, {t.size, int(t.size * 1.1)}, t.tilt, 0, 360, resin, cv::FILLED, cv::LINE_AA);
        // Tilt 0 has to point up, hence the 90 degrees taken off. The tip lies 2.1 sizes from the
        // centre: for the tear at (276, 190) with size 19 and tilt 12 that is 39.9 pixels, which
        // puts it at (284, 151).
        const double a = (t.tilt - 90) * CV_PI / 180;
        const cv::Point tip(cvRound(t.at.x + 2.1 * t.size * std::cos(a)),
                            cvRound(t.at.y + 2.1 * t.size * std::sin(a)));
        // The triangle's base runs between the two ends of the ellipse's tilted cross axis, its
        // full width, so the point grows out of the round part without a notch.
        const double side = (t.tilt) * CV_PI / 180;
        const cv::Point left(cvRound(t.at.x - t.size * std::cos(side)),
                             cvRound(t.at.y - t.size * std::sin(side)));
        const cv::Point right(cvRound(t.at.x + t.size * std::cos(side)),
                              cvRound(t.at.y + t.size * std::sin(side)));
        cv::fillConvexPoly(l, std::vector<cv::Point>{left, tip, right}, resin, cv::LINE_AA);
        // Whole-number division: size 16 moves the highlight 5 up and 5 left and gives it a radius
        // of 4.
        cv::circle(l, t.at + cv::Point(-t.size / 3, -t.size / 3), t.size / 4, cream, cv::FILLED, cv::LINE_AA);
    }

    type.Write(l, "Mastic", 84, true, blue, 256, 250);
    type.Write(l, "NATURAL RESIN OF THE LENTISK TREE", 16, true, Rgb(90, 90, 70), 256, 348);

    const cv::Mat mastic = ReadPhoto(media / "mastic.jpg");
    const cv::Rect window(60, 376, 250, 76);
    Window(l, mastic, window, {0.35, 0.5}, [](cv::Mat& m) { m.setTo(255); });
    cv::rectangle(l, window, blue, 3);
    type.Write(l, "25 g", 44, true, blue, 452, 380, Align::Right);
    type.Write(l, "large tears", 17, false, blue, 452, 432, Align::Right);

    // Reaches the bottom edge exactly, 470 + 42 = 512; the line of text below is set on it.
    cv::rectangle(l, cv::Rect(0, 470, kSide, 42), blue, cv::FILLED);
    type.Write(l, "hand-gathered  ·  chew or grind", 18, false, cream, 256, 480);
    return l;
}

// Kozani Saffron: a tiny jar's label, deep violet shading to plum, a crocus with its red threads,
// gold lettering and a square of the flowers.
cv::Mat KozaniSaffron(Typesetter& type, const fs::path& media) {
    cv::Mat l(kSide, kSide, CV_8UC3);
    Grade(l, Rgb(58, 18, 84), Rgb(118, 30, 92));
    Glow(l, {256, 140}, 220, Rgb(150, 80, 170), 0.35);
    const cv::Scalar gold = Rgb(240, 196, 80), lilac = Rgb(196, 160, 232), red = Rgb(220, 44, 24);
    cv::rectangle(l, cv::Rect(16, 16, 480, 480), red, 3, cv::LINE_AA);
    // Diamonds centred on the frame's four corners (16 + 480 = 496) and drawn over it to cover the
    // joins. Reaching 14 pixels out, they stop 2 short of coordinate 0.
    for (const auto& c : {cv::Point(16, 16), cv::Point(496, 16), cv::Point(16, 496), cv::Point(496, 496)})
        cv::fillConvexPoly(l,
                           std::vector<cv::Point>{c + cv::Point(0, -14), c + cv::Point(14, 0),
                                                  c + cv::Point(0, 14), c + cv::Point(-14, 0)},
                           gold, cv::LINE_AA);

    // The crocus: six petals about a yellow heart, three red threads out of it, a stem.
    const cv::Point heart(256, 140);
    cv::line(l, heart + cv::Point(0, 20), heart + cv::Point(-4, 62), Rgb(110, 170, 80), 5, cv::LINE_AA);
    for (int i = 0; i < 6; ++i) {
        // Six angles fanned evenly about straight up, 26 degrees apart: -155, -129, -103, -77, -51
        // and -25. The two outermost petals are the shorter ones.
        const double angle = -90 + (i - 2.5) * 26;
        const double a = angle * CV_PI / 180;
        const int length = i == 0 || i == 5 ? 46 : 58;
        // The centre is put 0.55 of the length out, with a half axis of length / 2 + 4, so the
        // inner end just passes the heart: 31.9 against 33 for a long petal. The heart drawn
        // afterwards covers where they meet.
        const cv::Point centre(cvRound(heart.x + 0.55 * length * std::cos(a)),
                               cvRound(heart.y + 0.55 * length * std::sin(a)));
        cv::ellipse(l, centre, {length / 2 + 4, 14}, angle, 0, 360, i % 2 ? lilac : Rgb(170, 126, 214),
                    cv::FILLED, cv::LINE_AA);
    }
    cv::circle(l, heart, 11, Rgb(250, 214, 60), cv::FILLED, cv::LINE_AA);
    // Drawn last so the threads rise over the heart and petals. The middle one, dx = 2, is 12
    // pixels taller than its neighbours, which the test on dx picks out; changing that number in
    // the list needs the same change in the test.
    for (const int dx : {-20, 2, 24})
        cv::line(l, heart, heart + cv::Point(dx, -64 - (dx == 2 ? 12 : 0)), red, 4, cv::LINE_AA);

    type.Write(l, "K O Z A N I", 32, true, lilac, 256, 214);
    type.Write(l, "Saffron", 86, true, gold, 256, 250);
    type.Write(l, "WHOLE THREADS  ·  PICKED AT DAWN", 17, true, lilac, 256, 354);

    const cv::Mat saffron = ReadPhoto(media / "saffron.jpg");
    const cv::Rect window(44, 388, 150, 88);
    Window(l, saffron, window, {0.5, 0.35}, [](cv::Mat& m) { m.setTo(255); });
    cv::rectangle(l, window, gold, 3);
    type.Write(l, "1 g", 62, true, gold, 468, 384, Align::Right);
    type.Write(l, "Krokos, October", 18, false, lilac, 468, 458, Align::Right);
    return l;
}

// Sea Salt Flakes: a box's front, white to pale sea blue, a navy frame, a sun over waves and a
// strip of the salt pans.
cv::Mat SeaSalt(Typesetter& type, const fs::path& media) {
    cv::Mat l(kSide, kSide, CV_8UC3);
    Grade(l, Rgb(252, 252, 248), Rgb(188, 220, 236));
    const cv::Scalar navy = Rgb(18, 40, 92), sea = Rgb(40, 120, 178), sun = Rgb(242, 170, 40);
    cv::rectangle(l, cv::Rect(8, 8, 496, 496), navy, 10);

    // The sun's lower edge is at y = 112 and the first wave swings between 97 and 111, so the
    // waves must be drawn after it to pass in front.
    cv::circle(l, {300, 78}, 34, sun, cv::FILLED, cv::LINE_AA);
    for (int w = 0; w < 3; ++w) {
        std::vector<cv::Point> wave;
        // Steps of 4 land exactly on 362. The waves lie 16 pixels apart and swing 7 each way;
        // dividing by 17 gives a swell about 107 pixels long, so two fit across, and 1.1 radians
        // per wave keeps the crests from lining up.
        for (int x = 150; x <= 362; x += 4)
            wave.emplace_back(x, cvRound(104 + 16 * w + 7 * std::sin((x - 150) / 17.0 + w * 1.1)));
        cv::polylines(l, wave, false, w == 1 ? sea : navy, 6, cv::LINE_AA);
    }

    type.Write(l, "SEA SALT", 70, true, navy, 256, 156);
    type.Write(l, "Flakes", 50, false, sea, 256, 234);
    type.Write(l, "HAND HARVESTED IN CHIOS", 18, true, navy, 256, 306);

    const cv::Mat salt = ReadPhoto(media / "salt.jpg");
    const cv::Rect window(60, 338, 392, 86);
    Window(l, salt, window, {0.3, 0.5}, [](cv::Mat& m) { m.setTo(255); });
    cv::rectangle(l, window, navy, 3);

    cv::rectangle(l, cv::Rect(18, 440, 476, 56), navy, cv::FILLED);
    type.Write(l, "150 g", 34, true, Rgb(252, 252, 248), 40, 446, Align::Left);
    type.Write(l, "crumble over food", 18, false, Rgb(200, 222, 240), 472, 458, Align::Right);
    return l;
}

// Encodes at quality 90 with the colour channels at half resolution each way (4:2:0). A change to
// either setting alters the bytes of every marker.
std::vector<std::uint8_t> Jpeg(const cv::Mat& bgr) {
    tjhandle handle = tjInitCompress();
    if (!handle) throw std::runtime_error("tjInitCompress failed");
    // Null and zero ask TurboJPEG to allocate the output itself, so it has to be released with
    // tjFree and not with delete or free.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // The row length in bytes is passed explicitly, so an image whose rows are padded would still
    // encode correctly.
    const int status = tjCompress2(handle, bgr.data, bgr.cols, static_cast<int>(bgr.step), bgr.rows, TJPF_BGR,
                                   &out, &size, TJSAMP_420, 90, TJFLAG_ACCURATEDCT);
    std::vector<std::uint8_t> bytes;
    if (status == 0) bytes.assign(out, out + size);
    // The message belongs to the handle, so it is copied before tjDestroy. The throw waits until
    // buffer and handle are released.
    const std::string error = status == 0 ? "" : tjGetErrorStr2(handle);
    tjFree(out);
    tjDestroy(handle);
    if (status != 0) throw std::runtime_error("JPEG encoding failed: " + error);
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Draw the demo catalogue's label markers into its media folder"};
    std::string media, fonts;
    cli.add_option("--media", media, "The catalogue's media folder: photographs in, marker-N.jpg out")
        ->required()
        ->check(CLI::ExistingDirectory);
    cli.add_option("--fonts", fonts, "The app's fonts folder (DejaVuSans.ttf, DejaVuSans-Bold.ttf)")
        ->required()
        ->check(CLI::ExistingDirectory);
    // On bad arguments or --help this macro returns from main with CLI11's own exit code, before
    // any font or photograph is touched.
    CLI11_PARSE(cli, argc, argv);

    try {
        // Lives inside the try block, so fonts are closed and SDL_ttf is shut down before the
        // handler reports an error. All labels share it and with it the opened fonts.
        Typesetter type(fonts);
        // The number becomes part of the file name, as in marker-6.jpg, and the gaps are kept: a
        // product's number must not follow from its place in this list.
        const std::pair<int, cv::Mat (*)(Typesetter&, const fs::path&)> labels[] = {
            {1, OliveOil}, {2, ThymeHoney}, {6, ChiosMastic}, {7, KozaniSaffron}, {8, SeaSalt}};
        for (const auto& [number, draw] : labels) {
            // Drawn and encoded in full before the file is opened, so a missing photograph or font
            // leaves that label's earlier marker as it was. Labels finished before the failure
            // stay written.
            const auto bytes = Jpeg(draw(type, media));
            const fs::path file = fs::path(media) / ("marker-" + std::to_string(number) + ".jpg");
            // The temporary stream closes at the end of this statement, so the data is flushed
            // before the size is printed.
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            std::cout << file.string() << ": " << bytes.size() << " bytes\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "zentrel-make-labels: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
