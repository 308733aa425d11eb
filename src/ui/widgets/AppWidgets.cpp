/*
 * Builds the interface objects for four overlay canvases in code: message pop-up, button window,
 * loading overlay and on-screen log. Each builder starts from an inactive root canvas, hangs
 * boxes, labels and buttons under it, and hands references to them to a manager component on the
 * root. Switching the root on is the last step, so components wake with their references in place.
 * What is drawn over what follows from the sorting order given to each canvas. The loading overlay
 * also needs a ring image, which is computed pixel by pixel and kept in the running engine's
 * state.
 */
#include "ui/widgets/AppWidgets.h"

#include "engine/core/Engine.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "ui/widgets/DebugManager.h"
#include "ui/widgets/LoadingProgressView.h"
#include "ui/widgets/LoadingScreenManager.h"
#include "ui/widgets/PopUpBoxFitter.h"
#include "ui/widgets/PopUpBoxLabels.h"
#include "ui/widgets/PopUpMessageManager.h"
#include "ui/widgets/PupUpWindowManager.h"

#include <cmath>

namespace Zentrel::Framework::UI {

using Engine::Color;
using Engine::GameObject;
using Engine::UiBuilder;
using Engine::Vector2;

namespace {

// Used both as dark text on the white pop-up and its pale button, and as the fill of the button
// window and the loading card. A lighter value would cost contrast in all these places.
const Color kInk = Color::FromRGB(28, 32, 40);
const Color kAccent = Color::FromRGB(33, 99, 222);
const Color kQuiet = Color::FromRGB(226, 230, 236);

// Root objects start inactive so every field is set before their components wake up, in a
// scene builder or outside one.
Engine::Canvas* InactiveCanvas(const std::string& name, int order) {
    auto* object = GameObject::Create(name);
    object->SetActive(false);
    UiBuilder::RectOf(object);
    return object->AddComponent<Engine::Canvas>(Engine::Canvas::RenderMode::ScreenSpaceOverlay, order);
}

// Kept by the running engine, like the engine's own shapes.
struct SpinnerCache {
    Engine::SpritePtr sprite;
};

// Draws the ring once and returns the cached sprite on later calls. With no running engine there
// is no cache to write to, so every call draws a new texture.
Engine::SpritePtr SpinnerSprite() {
    SpinnerCache* cache = Engine::Engine::RunningStateOrNull<SpinnerCache>();
    if (cache && cache->sprite) return cache->sprite;
    const int size = 128;
    auto tex = std::make_shared<Engine::Texture>(size, size, "spinner");
    auto& px = tex->pixels();
    // For 128 pixels the centre is 64, the outer radius 62 and the inner 48: a band 14 pixels
    // wide, with 2 pixels left at the border for the soft edge.
    const float c = size / 2.0f, outer = c - 2, inner = c - 16;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The half pixel measures from the middle of each pixel, which keeps the ring
            // symmetrical about the centre.
            float dx = x + 0.5f - c, dy = y + 0.5f - c, d = std::sqrt(dx * dx + dy * dy);
            float angle = std::atan2(dy, dx); // -π..π
            // Maps the angle to 0..1 of a turn: -π gives 0, 0 gives 0.5, π gives 1.
            float t = (angle + 3.14159265f) / (2 * 3.14159265f);
            // Coverage falls from 1 to 0 over one pixel at both rims, which smooths them. At the
            // outer rim, distance 61.5 gives 1, 62 gives 0.5 and 62.5 gives 0.
            float edge = std::clamp(std::min(d - inner, outer - d) + 0.5f, 0.0f, 1.0f);
            // A ring that fades along three quarters of the turn: the head leads, the tail trails.
            float a = t < 0.25f ? 0.0f : (t - 0.25f) / 0.75f;
            std::size_t i = (static_cast<std::size_t>(y) * size + x) * 4;
            // Colour is white even where alpha is 0; the shape lives in alpha alone, so the
            // image's colour can tint it.
            px[i] = px[i + 1] = px[i + 2] = 255;
            // Rim coverage times fade: in the middle of the band at t = 0.625 the fade is 0.5,
            // which stores 127.
            px[i + 3] = static_cast<std::uint8_t>(255 * edge * a);
        }
    tex->MarkChanged();
    auto sprite =
        std::make_shared<Engine::Sprite>(tex, Engine::Rect{0, 0, size, size}, Vector2{0.5f, 0.5f}, "spinner");
    if (cache) cache->sprite = sprite;
    return sprite;
}

} // namespace

// Stacks message, input field and button row in one column whose box is sized by its content. The
// manager, the fitter and the labels component all sit on this tree and share some of its objects,
// so replacing one means updating each of them.
GameObject* AppWidgets::CreatePopUpCanvas() {
    using namespace Vextan::PopUpUI;
    auto* canvas = InactiveCanvas("PopUpCanvas", PopUpSortingOrder);
    GameObject* root = &canvas->gameObject();

    auto* popUp = UiBuilder::Panel(root, "PopUp");
    UiBuilder::Fill(popUp, Color{0.02f, 0.03f, 0.05f, 0.6f}); // modal: covers and catches the pointer

    auto* box = UiBuilder::Box(popUp, "Box", {900, 400});
    UiBuilder::Fill(box, Color::White(), 40);
    auto* layout = box->AddComponent<Engine::VerticalLayoutGroup>();
    // The side padding leaves 900 - 56 - 56 = 788 units, the width used for the input field and
    // the button row below.
    layout->padding = {56, 56, 64, 56};
    layout->spacing = 44;
    layout->childControlHeight = true;
    box->AddComponent<Engine::ContentSizeFitter>();

    auto* background = UiBuilder::Panel(box, "Background");
    // Keeps the picture out of the column, so it lies behind the content instead of taking a slot
    // above the message.
    background->AddComponent<Engine::LayoutElement>()->ignoreLayout = true;
    auto* bg = background->AddComponent<Engine::Image>();
    bg->raycastTarget = false;
    bg->preserveAspect = true;

    // The message scrolls inside its own area, so a long one never pushes the buttons off screen.
    auto* scroll = UiBuilder::MakeScrollView(box, "MessageScroll", 0);
    auto* messageArea = scroll->gameObject().AddComponent<Engine::LayoutElement>(0.0f);
    auto* message = UiBuilder::Label(&scroll->content->gameObject(), "Message", "", 46, kInk,
                                     Engine::TextAnchor::MiddleCenter);
    message->lineSpacing = 1.1f;
    auto* messageBlock = message->gameObject().AddComponent<Engine::LayoutElement>(0.0f);
    scroll->content->gameObject().GetComponent<Engine::VerticalLayoutGroup>()->childControlHeight = true;
    auto* fitter = box->AddComponent<PopUpBoxFitter>();
    fitter->messageScroll = scroll;
    fitter->messageArea = messageArea;
    fitter->messageBlock = messageBlock;
    fitter->messageText = message;
    auto* indicator = UiBuilder::Box(&scroll->gameObject(), "ScrollIndicator", {8, 60}, {1, 1}, {28, 0});
    // With the pivot at the top edge, a change of height grows or shrinks the indicator downwards.
    UiBuilder::RectOf(indicator)->pivot = {0.5f, 1};
    UiBuilder::Fill(indicator, Color{kInk.r, kInk.g, kInk.b, 0.35f}, 4)->raycastTarget = false;
    fitter->scrollIndicator = UiBuilder::RectOf(indicator);
    auto* input = UiBuilder::MakeInput(box, "InputField", "", {788, 120});
    input->gameObject().GetComponent<Engine::Image>()->color = kQuiet;

    auto* row = UiBuilder::Box(box, "Buttons", {788, 130});
    auto* rowLayout = row->AddComponent<Engine::HorizontalLayoutGroup>();
    rowLayout->spacing = 32;
    rowLayout->childForceExpandWidth = true;
    // Two buttons of 378 and the spacing of 32 fill the row exactly: 378 + 32 + 378 = 788.
    auto* close = UiBuilder::MakeButton(row, "CloseButton", "", {378, 130}, {0.5f, 0.5f}, {}, kQuiet, kInk);
    auto* accept = UiBuilder::MakeButton(row, "AcceptButton", "", {378, 130}, {0.5f, 0.5f}, {}, kAccent);
    close->shortcut = Engine::Key::Escape;
    accept->shortcut = Engine::Key::Enter;
    // Relies on the button builder naming its label "Text"; the result is used without a null
    // check, so a renamed child would crash here.
    auto* acceptLabel = accept->gameObject().FindChild("Text")->GetComponent<Engine::Text>();
    auto* labels = root->AddComponent<PopUpBoxLabels>();
    labels->closeLabel = close->gameObject().FindChild("Text")->GetComponent<Engine::Text>();
    labels->acceptLabel = acceptLabel;

    auto* manager = root->AddComponent<PopUpMessageManager>();
    manager->popUpObject = popUp;
    manager->messageText = message;
    manager->acceptButtonText = acceptLabel;
    manager->bgImage = bg;
    manager->acceptButton = accept;
    manager->closeButton = close;
    manager->inputField = input;
    // Wakes the whole tree. Fields assigned after this line would still be unset when the
    // components awake.
    root->SetActive(true);
    return root;
}

GameObject* AppWidgets::CreateButtonWindowCanvas() {
    using namespace Vextan::PopUpUI;
    auto* canvas = InactiveCanvas("PopUpWindowCanvas", WindowSortingOrder);
    GameObject* root = &canvas->gameObject();
    auto* window = UiBuilder::Box(root, "Window", {440, 100}, {0, 0});
    UiBuilder::RectOf(window)->pivot = {0, 1}; // opens below and to the right of the pointer
    UiBuilder::Fill(window, kInk, 24);
    auto* layout = window->AddComponent<Engine::VerticalLayoutGroup>();
    layout->padding = {12, 12, 12, 12};
    layout->spacing = 6;
    window->AddComponent<Engine::ContentSizeFitter>();

    auto* manager = root->AddComponent<PupUpWindowManager>();
    manager->popUpObject = window;
    // The window is its own button container, so its layout group stacks the buttons and its size
    // fitter follows their number.
    manager->buttonsContainer = window;
    // Makes one button per call and captures nothing, so it stays valid after this function
    // returns. The name takes the current child count: the first button in an empty container is
    // "WindowButton0". Its width of 416 is the window's 440 less 12 of padding on either side.
    manager->buttonTemplate = [](GameObject& container) {
        auto index = container.children().size();
        auto* b = UiBuilder::Box(&container, "WindowButton" + std::to_string(index), {416, 96});
        UiBuilder::Fill(b, Color{1, 1, 1, 0.06f}, 16);
        auto* label = UiBuilder::Label(b, "Text", "", 40, Color::White(), Engine::TextAnchor::MiddleLeft);
        UiBuilder::RectOf(&label->gameObject())->SetInsets(28, 0, 20, 0);
        auto* button = b->AddComponent<PopUpWindowButton>();
        button->labelText = label;
        return button;
    };
    root->SetActive(true);
    return root;
}

GameObject* AppWidgets::CreateLoadingCanvas() {
    auto* canvas = InactiveCanvas("LoadingCanvas", LoadingSortingOrder);
    GameObject* root = &canvas->gameObject();
    auto* overlay = UiBuilder::Panel(root, "LoadingOverlay");
    UiBuilder::Fill(overlay, Color{0.03f, 0.04f, 0.07f, 0.78f});

    // Spinner, bar and figures sit on a card of their own, so nothing of the form behind runs
    // through them.
    auto* block = UiBuilder::Box(overlay, "Block", {520, 360});
    UiBuilder::Fill(block, kInk, 40);
    // Turns about its centre; the view lifts it when the figures show below it.
    auto* spinner = UiBuilder::Box(block, "Spinner", {150, 150});
    auto* ring = spinner->AddComponent<Engine::Image>(SpinnerSprite(), Color::White());
    ring->raycastTarget = false;

    auto* progress = UiBuilder::Box(block, "Progress", {440, 100}, {0.5f, 0}, {0, 36});
    auto* track = UiBuilder::Box(progress, "Track", {440, 16}, {0.5f, 1});
    UiBuilder::Fill(track, Color{1, 1, 1, 0.22f}, 8);
    auto* bar = UiBuilder::Panel(track, "Bar");
    auto* fill = bar->AddComponent<Engine::Image>();
    fill->color = Color::White();
    // Progress shows through fillAmount, from 0 to 1, while the bar's rectangle keeps the full
    // size of the track.
    fill->type = Engine::Image::Type::Filled;
    fill->fillAmount = 0;
    auto* figures =
        UiBuilder::Label(progress, "Figures", "", 36, Color{1, 1, 1, 0.9f}, Engine::TextAnchor::LowerCenter);
    UiBuilder::RectOf(&figures->gameObject())->SetInsets(0, 0, 0, 30);

    auto* view = overlay->AddComponent<LoadingProgressView>();
    view->spinner = spinner;
    view->progressGroup = progress;
    view->progressBar = fill;
    view->progressTrack = track;
    view->progressText = figures;

    // The manager sits on the root and is given the overlay below it, so hiding the overlay leaves
    // the manager itself active.
    auto* manager = root->AddComponent<LoadingScreenManager>();
    manager->m_LoadingCanvas = overlay;
    root->SetActive(true);
    return root;
}

GameObject* AppWidgets::CreateDebugCanvas() {
    auto* canvas = InactiveCanvas("DebugCanvas", DebugSortingOrder);
    GameObject* root = &canvas->gameObject();
    auto* background = UiBuilder::Panel(root, "Background");
    // Insets the panel by 1056 of 1920 units, leaving the log 864, or 45 percent.
    UiBuilder::RectOf(background)->SetInsets(0, 1920 * 0.55f, 0, 0);
    auto* bg = UiBuilder::Fill(background, Color{0, 0, 0, 0.78f});
    auto* scroll = UiBuilder::MakeScrollView(background, "ScrollView", 0);
    // The inset of 300 keeps the text clear of the debug picture, which takes 24 of margin and 256
    // of its own, 280 in total.
    UiBuilder::RectOf(&scroll->gameObject())->SetInsets(24, 24, 300, 24);
    auto* content = scroll->content->gameObject().GetComponent<Engine::VerticalLayoutGroup>();
    content->childControlHeight = true;
    auto* text = UiBuilder::Label(&scroll->content->gameObject(), "DebugText", "", 30,
                                  Color{0.75f, 1, 0.75f, 1}, Engine::TextAnchor::UpperLeft);
    auto* picture = UiBuilder::Box(background, "DebugTexture", {256, 256}, {1, 1}, {-24, -24});
    auto* raw = picture->AddComponent<Engine::RawImage>();
    raw->raycastTarget = false;

    auto* manager = root->AddComponent<DebugManager>();
    manager->m_Background = bg;
    manager->m_ScrollRect = scroll;
    manager->m_DebugTexture = raw;
    manager->m_DebugText = text;
    root->SetActive(true);
    return root;
}

// Call order does not decide the stacking; the sorting orders do. Nothing checks for existing
// canvases, so a second call would build a second set.
void AppWidgets::CreateAppWidgets() {
    CreateLoadingCanvas();
    CreatePopUpCanvas();
    CreateButtonWindowCanvas();
    CreateDebugCanvas();
}

} // namespace Zentrel::Framework::UI
