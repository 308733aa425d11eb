/*
 * Assembles widgets from objects and components: a maker creates the object, gives it a rectangle,
 * adds its graphics and then the component that drives it. `Box` and `Panel` set the rectangle,
 * `Fill` the background and `Label` the text, and the button and input makers are built from
 * these. Rounded and round sprites are drawn pixel by pixel and kept for reuse while an engine
 * runs.
 */
#include "engine/ui/UiBuilder.h"

#include "engine/core/Engine.h"
#include "engine/core/SubscriptionHolder.h"

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Engine {

namespace {

// Kept by the running engine, so that nothing of one engine's outlives it (the renderer keeps its
// own upload of each texture, so sharing would draw right, but hold memory for the process).
// Without an engine each call makes its own.
struct SpriteCache {
    std::map<int, SpritePtr> rounded;
    SpritePtr circle;
};

SpriteCache* RunningCache() {
    return Engine::RunningStateOrNull<SpriteCache>();
}

// Coverage of a disc of radius r centred at (cx, cy) over one pixel, from 4 × 4 samples.
std::uint8_t DiscCoverage(int x, int y, float cx, float cy, float r) {
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
            if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r) ++inside;
        }
    // Multiplied before dividing, since `inside / 16` in whole numbers would be 0 for a partly
    // covered pixel: 8 samples give 127, 16 give 255.
    return static_cast<std::uint8_t>(inside * 255 / 16);
}

} // namespace

Canvas* UiBuilder::MakeCanvas(const std::string& name, int sortingOrder, GameObject* parent) {
    auto* object = GameObject::Create(name, parent);
    object->AddComponent<RectTransform>();
    return object->AddComponent<Canvas>(Canvas::RenderMode::ScreenSpaceOverlay, sortingOrder);
}

// Adds a rectangle when there is none, so makers can call it again on the same object.
RectTransform* UiBuilder::RectOf(GameObject* object) {
    auto* r = object->GetComponent<RectTransform>();
    return r ? r : object->AddComponent<RectTransform>();
}

GameObject* UiBuilder::Panel(GameObject* parent, const std::string& name, float inset) {
    auto* object = GameObject::Create(name, parent);
    RectOf(object)->SetInsets(inset, inset, inset, inset);
    return object;
}

// The anchor serves as the pivot too: {1, 1} puts the box's top-right corner on the parent's, and
// as y points up, a position of {-20, -20} moves it inwards.
GameObject* UiBuilder::Box(GameObject* parent, const std::string& name, Vector2 size, Vector2 anchor,
                           Vector2 position) {
    auto* object = GameObject::Create(name, parent);
    RectOf(object)->SetAnchored(anchor, size, position);
    return object;
}

Image* UiBuilder::Fill(GameObject* object, Color color, float radius) {
    RectOf(object);
    auto* image = object->AddComponent<Image>();
    image->color = color;
    if (radius > 0) {
        // Sprites are made for whole radii from 2 to 64, which bounds how many `Fill` can add to
        // the cache; the multiplier makes up the difference. A radius of 100 uses the 64-pixel
        // sprite at 1.5625 units per pixel.
        int r = std::clamp(static_cast<int>(std::lround(radius)), 2, 64);
        image->sprite = RoundedSprite(r);
        image->type = Image::Type::Sliced;
        image->pixelsPerUnitMultiplier = radius / static_cast<float>(r);
    }
    return image;
}

Text* UiBuilder::Label(GameObject* parent, const std::string& name, const std::string& text, float size,
                       Color color, TextAnchor alignment) {
    auto* object = GameObject::Create(name, parent);
    RectOf(object)->StretchToParent();
    auto* label = object->AddComponent<Text>(text, size, color);
    label->alignment = alignment;
    // The label covers its parent, so as a pointer target it would be hit in place of the graphic
    // beneath.
    label->raycastTarget = false;
    return label;
}

Button* UiBuilder::MakeButton(GameObject* parent, const std::string& name, const std::string& label,
                              Vector2 size, Vector2 anchor, Vector2 position, Color background,
                              Color textColor) {
    auto* object = Box(parent, name, size, anchor, position);
    // Corners take a quarter of the height, up to 32: a button 100 high gets 25, one 200 high gets
    // 32.
    Fill(object, background, std::min(size.y * 0.25f, 32.0f));
    auto* text = Label(object, "Text", label, std::min(46.0f, size.y * 0.42f), textColor);
    RectOf(&text->gameObject())->SetInsets(16, 4, 16, 4);
    return object->AddComponent<Button>();
}

TextInput* UiBuilder::MakeInput(GameObject* parent, const std::string& name, const std::string& placeholder,
                                Vector2 size, Vector2 anchor, Vector2 position, TextInput::ContentType type) {
    auto* object = Box(parent, name, size, anchor, position);
    auto* frame = Fill(object, Color::White(), 18);
    (void)frame;
    float fontSize = std::min(44.0f, size.y * 0.4f);
    auto* hint = Label(object, "Placeholder", placeholder, fontSize, Color{0.55f, 0.57f, 0.6f, 1},
                       TextAnchor::MiddleLeft);
    RectOf(&hint->gameObject())->SetInsets(28, 6, 28, 6);
    auto* text = Label(object, "Text", "", fontSize, Color{0.1f, 0.1f, 0.12f, 1}, TextAnchor::MiddleLeft);
    RectOf(&text->gameObject())->SetInsets(28, 6, 28, 6);
    auto* input = object->AddComponent<TextInput>();
    // Two labels exist by now, so the field is told which one takes the typing. Both share insets
    // and font size, so typed text appears where the hint stood.
    input->textComponent = text;
    input->placeholder = hint;
    input->contentType = type;
    // Same as the normal tint, so hovering does not change the frame.
    input->colors.highlighted = Color::White();
    return input;
}

ScrollRect* UiBuilder::MakeScrollView(GameObject* parent, const std::string& name, float spacing) {
    auto* object = Panel(parent, name);
    auto* hitArea = object->AddComponent<Image>();
    hitArea->color = Color::Clear(); // catches drags between the rows
    auto* viewport = Panel(object, "Viewport");
    viewport->AddComponent<RectMask2D>();
    auto* content = GameObject::Create("Content", viewport);
    auto* rt = RectOf(content);
    // Pinned to the viewport's top edge at full width. With the pivot at the top, added height
    // grows downwards and the first row stays put.
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, 0};
    auto* layout = content->AddComponent<VerticalLayoutGroup>();
    layout->spacing = spacing;
    content->AddComponent<ContentSizeFitter>();
    auto* scroll = object->AddComponent<ScrollRect>();
    scroll->content = rt;
    scroll->viewport = RectOf(viewport);
    return scroll;
}

void UiBuilder::OnClick(Button* button, std::function<void()> action) {
    if (!button) return;
    // The subscription goes to a holder on the button's own object, so the caller has nothing to
    // keep.
    SubscriptionHolder::On(button->gameObject()).Add(button->onClick.Listen(std::move(action)));
}

SpritePtr UiBuilder::RoundedSprite(int radius) {
    SpriteCache* cache = RunningCache();
    if (cache)
        if (auto it = cache->rounded.find(radius); it != cache->rounded.end()) return it->second;
    // Two corners plus two middle pixels to stretch: radius 8 gives 18, with columns 0 to 7 and 10
    // to 17 for the corners.
    int size = radius * 2 + 2;
    auto tex = std::make_shared<Texture>(size, size, "rounded");
    auto& px = tex->pixels();
    float c0 = static_cast<float>(radius), c1 = static_cast<float>(size - radius);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Corner pixels measure from their corner's centre. In the middle band the centre
            // follows the pixel, which leaves just the distance to the edge, so the straight sides
            // come out opaque.
            float cx = x < radius ? c0 : x >= size - radius ? c1 : x + 0.5f;
            float cy = y < radius ? c0 : y >= size - radius ? c1 : y + 0.5f;
            std::uint8_t a = DiscCoverage(x, y, cx, cy, static_cast<float>(radius));
            std::size_t i = (static_cast<std::size_t>(y) * size + x) * 4;
            px[i] = px[i + 1] = px[i + 2] = 255;
            px[i + 3] = a;
        }
    tex->MarkChanged();
    auto sprite = std::make_shared<Sprite>(
        tex, Rect{0, 0, static_cast<float>(size), static_cast<float>(size)}, Vector2{0.5f, 0.5f}, "rounded");
    sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom =
        static_cast<float>(radius);
    // A cached sprite is shared, so changing it later alters the widgets already using that
    // radius.
    if (cache) cache->rounded[radius] = sprite;
    return sprite;
}

SpritePtr UiBuilder::CircleSprite() {
    SpriteCache* cache = RunningCache();
    if (cache && cache->circle) return cache->circle;
    const int size = 128;
    auto tex = std::make_shared<Texture>(size, size, "circle");
    auto& px = tex->pixels();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::size_t i = (static_cast<std::size_t>(y) * size + x) * 4;
            px[i] = px[i + 1] = px[i + 2] = 255;
            // A radius of 63 in a texture of 128 leaves one clear pixel at the border, so the soft
            // rim is not cut off.
            px[i + 3] = DiscCoverage(x, y, size / 2.0f, size / 2.0f, size / 2.0f - 1);
        }
    tex->MarkChanged();
    auto sprite = std::make_shared<Sprite>(tex, Rect{0, 0, size, size}, Vector2{0.5f, 0.5f}, "circle");
    if (cache) cache->circle = sprite;
    return sprite;
}

} // namespace Engine
