/*
 * Builds the scanner screen and wires it to the objects that run it. One tracker, made by the
 * caller's factory, is shared by the camera background, the marker highlight, the controller and
 * the images manager. The five players are likewise shared by controller and manager, and all use
 * one screen target and one reset button. Creation order matters twice: later widgets on a canvas
 * are drawn over earlier ones, and players must exist before the manager that refers to them.
 * State-dependent widgets start hidden, and their pointers go to the component that shows them.
 */
#include "scenes/ScannerScene.h"

#include "ar/ARImagesManager.h"
#include "ar/ARPresentationManagerNew.h"
#include "ar/MarkerHighlight.h"
#include "ar/PresentationScreenTarget.h"
#include "ar/TrackedAugmentedImagesController.h"
#include "ar/TrackedImageAnchor.h"
#include "engine/render/Camera.h"
#include "engine/tracking/CameraBackground.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/UiBuilder.h"
#include "scenes/PresentationPlayerBuilder.h"
#include "scenes/SceneWidgets.h"
#include "ui/widgets/AppWidgets.h"

namespace Zentrel::Scenes {

using namespace Zentrel::Framework::Managers;
using Engine::Color;
using Engine::GameObject;
using Engine::UiBuilder;
using Engine::Vector2;

namespace {

using W = SceneWidgets;

const Color kShade{0.04f, 0.05f, 0.08f, 0.62f};
const Color kFrame = Color::White();

// The scanning frame's four corner brackets.
void Brackets(GameObject* frame, float size) {
    // For the 780 frame each arm is 140.4 long and 14 thick. The signs turn the offsets inwards:
    // corner {1, 1} gives sx = sy = -1, so the horizontal arm is shifted by {-70.2, -7} and the
    // vertical one by {-7, -70.2}.
    const float length = size * 0.18f, thickness = 14;
    const Vector2 corners[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    int i = 0;
    for (Vector2 c : corners) {
        const std::string name = "Corner" + std::to_string(i++);
        const float sx = c.x == 0 ? 1.0f : -1.0f, sy = c.y == 0 ? 1.0f : -1.0f;
        auto* h =
            UiBuilder::Box(frame, name + "H", {length, thickness}, c, {sx * length / 2, sy * thickness / 2});
        UiBuilder::Fill(h, kFrame, thickness / 2);
        auto* v =
            UiBuilder::Box(frame, name + "V", {thickness, length}, c, {sx * thickness / 2, sy * length / 2});
        UiBuilder::Fill(v, kFrame, thickness / 2);
    }
}

// Switches the label's own object off and returns the same label, so it can wrap the call that
// creates one.
Engine::Text* Hidden(Engine::Text* text) {
    text->gameObject().SetActive(false);
    return text;
}

} // namespace

void ScannerScene::Build(Engine::Scene&, const TrackerFactory& makeTracker) {
    // The tracker and the controller that turns its reports into downloads and player moves.
    auto* session = GameObject::Create("AR Session Origin");
    // Calling an empty std::function would throw, so it is tested first. An empty factory and one
    // that returns null end the same way: the rest of the scene is built and receives a null
    // tracker.
    Engine::ImageTracker* tracker = makeTracker ? makeTracker(*session) : nullptr;
    if (tracker) {
        // Nothing may be found before the library is assigned.
        tracker->SetEnabled(false);
        // Set while the tracker is still off, so that the first marker it creates already gets its
        // anchor component.
        tracker->onTrackedImageCreated = [](GameObject& marker) {
            marker.AddComponent<TrackedImageAnchor>();
        };
    }

    // The scene's camera, at the real camera's place, with the camera image as its background;
    // tracked markers are placed in its space.
    auto* arCamera = GameObject::Create("AR Camera", session);
    auto* camera = arCamera->AddComponent<Engine::Camera>();
    camera->backgroundColor = Color::FromRGB(12, 14, 20);
    camera->nearClipPlane = 0.01f;
    camera->farClipPlane = 50;
    auto* background = arCamera->AddComponent<Engine::CameraBackground>();
    background->tracker = tracker;
    background->camera = camera;
    // Where a presentation flies to: in front of the camera and moving with it, at the distance
    // where the card fills most of the screen between the two bars.
    auto* screenTarget = GameObject::Create("ScreenTarget", arCamera);
    // The bottom bar (360) is taller than the top one (250), so the free area's middle lies 55
    // canvas units above the screen's centre, and the target is raised a little to suit. Its
    // distance of 4 must stay between the near and far planes, 0.01 and 50.
    screenTarget->transform().localPosition = {0, 0.08f, 4.0f};
    screenTarget->AddComponent<PresentationScreenTarget>()->m_Camera = camera;

    auto* canvas = &UiBuilder::MakeCanvas("Canvas")->gameObject();
    // Dots on the corners of the marker being followed, drawn under the bars.
    auto* highlightArea = UiBuilder::Panel(canvas, "MarkerHighlight");
    // The area fills the canvas and the dots are its children, so the highlight can place them
    // anywhere on the screen. Neither circle takes taps, and each dot stays hidden until there is
    // a corner to show.
    auto* highlight = highlightArea->AddComponent<MarkerHighlight>();
    highlight->m_Tracker = tracker;
    highlight->m_Area = UiBuilder::RectOf(highlightArea);
    for (int i = 0; i < 4; ++i) {
        auto* dot = UiBuilder::Box(highlightArea, "Corner" + std::to_string(i), {52, 52}, W::Middle);
        auto* ring = dot->AddComponent<Engine::Image>(UiBuilder::CircleSprite(), Color::White());
        ring->raycastTarget = false;
        auto* core = UiBuilder::Box(dot, "Core", {30, 30}, W::Middle);
        core->AddComponent<Engine::Image>(UiBuilder::CircleSprite(), W::Primary)->raycastTarget = false;
        highlight->m_Corners[i] = UiBuilder::RectOf(dot);
        dot->SetActive(false);
    }
    auto* topBar = UiBuilder::Box(canvas, "TopBar", {1080, 250}, W::Top);
    UiBuilder::Fill(topBar, kShade);
    // On a canvas 1080 wide the back button ends at 240 and the creator button starts at 1080 - 40
    // - 300 = 740. A centred title 360 wide covers 360 to 720, so widening it by more than 40
    // would touch the creator button.
    auto* title = W::Title(topBar, "SCAN-TITLE", -118, 44, Color::White());
    // Between the two buttons, clear of each; a longer translation shrinks to fit there.
    UiBuilder::RectOf(title)->sizeDelta = {360, 72};
    auto* titleText = title->GetComponentInChildren<Engine::Text>(true);
    titleText->raycastTarget = false;
    auto* infoButton = W::KeyButton(topBar, "InfoButton", "SCAN-CREATOR", {300, 110}, {1, 0.5f}, {-40, -30},
                                    Color::White(), W::Ink);
    auto* bottomBar = UiBuilder::Box(canvas, "BottomBar", {1080, 360}, W::Bottom);
    UiBuilder::Fill(bottomBar, kShade);

    // What the user sees while nothing has been detected yet.
    auto* scanUI = UiBuilder::Panel(canvas, "ScanUI");
    auto* frame = UiBuilder::Box(scanUI, "Frame", {780, 780}, W::Middle, {0, 40});
    Brackets(frame, 780);
    auto* hints = UiBuilder::Box(scanUI, "Hints", {W::Column, 300}, W::Bottom, {0, 30});
    auto* pointBox = UiBuilder::Box(hints, "PointCamera", {W::Column, 150}, W::Top);
    auto* point = W::Translated(UiBuilder::Label(pointBox, "Text", "SCAN-POINT-CAMERA", 46, Color::White()));
    point->fontStyle = Engine::FontStyle::Bold;
    auto* steadyBox = UiBuilder::Box(hints, "Steady", {W::Column, 110}, W::Bottom, {0, 20});
    W::Translated(UiBuilder::Label(steadyBox, "Text", "SCAN-HINT", 38, Color::FromRGB(205, 212, 226)));
    scanUI->SetActive(false);
    // Takes the same place as the scanning frame but lies outside ScanUI, so it can be shown while
    // that is hidden.
    auto* unavailableBox = UiBuilder::Box(canvas, "Unavailable", {W::Column, 300}, W::Middle, {0, 40});
    auto* unavailable = Hidden(UiBuilder::Label(unavailableBox, "Text", "", 50, Color::White()));
    unavailable->fontStyle = Engine::FontStyle::Bold;

    // Ready: the play hint, or why there is nothing to play, in the bottom bar.
    auto* readyBox = UiBuilder::Box(canvas, "Ready", {W::Column, 300}, W::Bottom, {0, 30});
    // Both labels share one box, and the box has the same place as the scan hints. Each label is
    // therefore hidden by itself while the box stays active; showing two of these texts at once
    // would print them over each other.
    auto* playHint =
        Hidden(W::Translated(UiBuilder::Label(readyBox, "PlayHint", "PLAY-HINT", 50, Color::White())));
    playHint->fontStyle = Engine::FontStyle::Bold;
    auto* readyMessage = Hidden(UiBuilder::Label(readyBox, "ReadyMessage", "", 46, Color::White()));

    // The creator panel over everything but the way back.
    auto* infoPanel = UiBuilder::Panel(canvas, "InfoPanel");
    UiBuilder::Fill(infoPanel, Color{0.03f, 0.04f, 0.07f, 0.7f});
    // The card's 1480 units are fully used: the picture ends at 620, the name runs from 660 to 760
    // and the description from 780 to 1140, exactly where the upper button begins (1480 - 210 -
    // 130). Any taller row needs a taller card.
    auto* card = UiBuilder::Box(infoPanel, "Card", {W::Column, 1480}, W::Middle);
    UiBuilder::Fill(card, Color::White(), 36);
    auto* pictureFrame = UiBuilder::Box(card, "Picture", {560, 560}, W::Top, {0, -60});
    auto* pictureObject = UiBuilder::Panel(pictureFrame, "Image");
    auto* picture = pictureObject->AddComponent<Engine::Image>();
    picture->preserveAspect = true;
    auto* pictureFitter = pictureObject->AddComponent<Engine::AspectRatioFitter>(
        Engine::AspectRatioFitter::AspectMode::FitInParent, 1.0f);
    pictureObject->SetActive(false);
    auto* nameBox = UiBuilder::Box(card, "Name", {W::Column - 100, 100}, W::Top, {0, -660});
    auto* name = UiBuilder::Label(nameBox, "Text", "", 54, W::Ink);
    name->fontStyle = Engine::FontStyle::Bold;
    auto* descriptionBox = UiBuilder::Box(card, "Description", {W::Column - 100, 360}, W::Top, {0, -780});
    auto* description =
        UiBuilder::Label(descriptionBox, "Text", "", 38, W::Muted, Engine::TextAnchor::UpperCenter);
    auto* watch = W::KeyButton(card, "WatchOnScreenButton", "PRESENTATION-WATCH-ON-SCREEN",
                               {W::Column - 100, 130}, W::Bottom, {0, 210});
    auto* closeInfo = W::Shortcut(W::KeyButton(card, "CloseInfoButton", "CLOSE", {W::Column - 100, 130},
                                               W::Bottom, {0, 50}, W::Secondary, W::Primary),
                                  Engine::Key::Escape);
    infoPanel->SetActive(false);

    // Above the loading overlay, so the way back stays open during a long download.
    auto* returnCanvas =
        &UiBuilder::MakeCanvas("ReturnCanvas", Zentrel::Framework::UI::AppWidgets::LoadingSortingOrder + 5)
             ->gameObject();
    // The button needs a canvas of its own because the sorting order applies to a whole canvas.
    auto* returnButton = W::Shortcut(W::KeyButton(returnCanvas, "ReturnButton", "BACK", {200, 110}, {0, 1},
                                                  {40, -100}, Color::White(), W::Ink),
                                     Engine::Key::Escape);

    // Ends a running presentation; shown only while one flies or plays, over the bottom bar.
    auto* resetButton = W::KeyButton(canvas, "ResetButton", "PRESENTATION-RESET", {520, 130}, W::Bottom,
                                     {0, 110}, Color::White(), W::Ink);
    // This one button is handed to all five players below, so its visibility is shared between
    // them.
    resetButton->gameObject().SetActive(false);

    // One player per presentation template, hidden until its product is ready.
    auto* players = GameObject::Create("Players");
    // Slot i holds the player of template i + 1, since templates count from 1. The manager does
    // not exist yet, so null is passed and the last loop fills it in.
    ARPresentationManagerNew* player[5];
    for (int i = 0; i < 5; ++i) {
        player[i] = PresentationPlayerBuilder::Build(players, i + 1, screenTarget, resetButton, nullptr);
        player[i]->m_HideWhilePresenting = {highlightArea};
        player[i]->gameObject().SetActive(false);
    }

    auto* controller = session->AddComponent<TrackedAugmentedImagesController>();
    // The five fields follow the order of the player array, and the manager's five below must
    // follow the same one. If the two lists disagreed, controller and manager would address
    // different players for the same template.
    controller->m_TrackedImageManager = tracker;
    controller->m_ARPresentationCircles = player[0];
    controller->m_ARPresentationStar = player[1];
    controller->m_ARPresentationHeart = player[2];
    controller->m_ARPresentationForkspoon = player[3];
    controller->m_ARPresentationSnowflake = player[4];

    auto* manager = GameObject::Create("ARImagesManager")->AddComponent<ARImagesManager>();
    manager->m_TrackedImageManager = tracker;
    manager->m_ArPresentationManagerCircles = player[0];
    manager->m_ArPresentationManagerStars = player[1];
    manager->m_ArPresentationManagerHeart = player[2];
    manager->m_ArPresentationManagerForkSpoon = player[3];
    manager->m_ArPresentationManagerSnowflake = player[4];
    // The manager only receives these widgets here; no click handler is attached to the buttons in
    // this scene's own code.
    manager->m_ReturnButton = returnButton;
    manager->m_ScanUI = scanUI;
    manager->m_InfoButton = infoButton;
    manager->m_CloseInfoButton = closeInfo;
    manager->m_WatchOnScreenButton = watch;
    manager->m_InfoPanel = infoPanel;
    manager->m_InfoName = name;
    manager->m_InfoDescription = description;
    manager->m_InfoImage = picture;
    manager->m_InfoImageAspectRatio = pictureFitter;
    manager->m_PlayHint = playHint;
    manager->m_ScanUnavailable = unavailable;
    manager->m_ReadyMessage = readyMessage;
    // Closes the circle between manager and players. The array holds plain pointers and ends with
    // this method, while the players live on under their parent object.
    for (auto* p : player)
        p->m_ARImagesManager = manager;
}

} // namespace Zentrel::Scenes
