/*
 * Builds a flat, one-screen presentation: a camera, a canvas with header, media area and
 * description, and a separate object carrying the ARPresentationManager with its sound and video
 * components. The widgets are created first and kept in local variables, then handed to the
 * manager's fields. From there the manager fills them in, and the back button calls into it to
 * leave.
 */
#include "scenes/PresentationScene.h"

#include "ar/ARPresentationManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiBuilder.h"
#include "scenes/SceneWidgets.h"
#include "scenes/TemplateArt.h"

namespace Zentrel::Scenes {

using Engine::Color;
using Engine::GameObject;
using Engine::UiBuilder;
using Zentrel::Framework::Managers::ARPresentationManager;

void PresentationScene::Build(Engine::Scene&) {
    using W = SceneWidgets;
    auto* cameraObject = GameObject::Create("Main Camera");
    cameraObject->AddComponent<Engine::Camera>()->backgroundColor = W::Background;

    auto* canvas = &UiBuilder::MakeCanvas("Canvas")->gameObject();
    auto* screen = W::Screen(canvas, "PresentationScreen");
    // The colours are fixed to template 1, whatever product is presented.
    const auto palette = TemplateArt::PaletteOf(1);
    auto* header = UiBuilder::Box(screen, "Header", {1080, 300}, W::Top);
    UiBuilder::Fill(header, palette.main);
    auto* titleBox = UiBuilder::Box(header, "Title", {700, 140}, W::Bottom, {0, 40});
    auto* title = UiBuilder::Label(titleBox, "Text", "", 60, palette.ink);
    title->fontStyle = Engine::FontStyle::Bold;
    auto* back = W::Shortcut(
        W::KeyButton(header, "BackButton", "BACK", {200, 110}, {0, 1}, {40, -100}, Color::White(), W::Ink),
        Engine::Key::Escape);

    // Below the 300-high header the media runs from 360 to 1360, and the description starts at
    // 1400; a change to one height shifts what the others must use.
    auto* media = UiBuilder::Box(screen, "Media", {1000, 1000}, W::Top, {0, -360});
    UiBuilder::Fill(media, Color::FromRGB(18, 20, 28), 32);
    // Picture and video share this area and both start hidden, as does the notice, which is
    // created after them so that it is drawn on top.
    auto* imageObject = UiBuilder::Panel(media, "Image", 16);
    auto* image = imageObject->AddComponent<Engine::Image>();
    image->preserveAspect = true;
    auto* imageFitter = imageObject->AddComponent<Engine::AspectRatioFitter>(
        Engine::AspectRatioFitter::AspectMode::FitInParent, 1.0f);
    imageObject->SetActive(false);
    auto* videoObject = UiBuilder::Panel(media, "Video", 16);
    auto* video = videoObject->AddComponent<Engine::RawImage>();
    auto* videoFitter = videoObject->AddComponent<Engine::AspectRatioFitter>(
        Engine::AspectRatioFitter::AspectMode::FitInParent, 16.0f / 9.0f);
    videoObject->SetActive(false);
    auto* notice = UiBuilder::Box(media, "MissingNotice", {1000, 110}, W::Bottom);
    UiBuilder::Fill(notice, Color{0, 0, 0, 0.72f}, 32);
    auto* noticeText =
        UiBuilder::Label(UiBuilder::Panel(notice, "Margin", 24), "Text", "", 38, Color::White());
    notice->SetActive(false);
    auto* descriptionBox = UiBuilder::Box(screen, "Description", {W::Column, 420}, W::Top, {0, -1400});
    auto* description =
        UiBuilder::Label(descriptionBox, "Text", "", 40, W::Ink, Engine::TextAnchor::UpperLeft);

    auto* playerObject = GameObject::Create("ARPresentationManager");
    // The component exists before its fields are set, so anything it ran during AddComponent would
    // find them empty. It lives outside the canvas, so hiding widgets does not switch off the
    // player or its sound.
    auto* player = playerObject->AddComponent<ARPresentationManager>();
    player->m_Image = image;
    player->m_ImageAspectRatioFilter = imageFitter;
    player->m_Video = video;
    player->m_VideoAspectRatioFilter = videoFitter;
    player->m_Title = title;
    player->m_Description = description;
    player->m_MissingNotice = notice;
    player->m_MissingNoticeText = noticeText;
    player->m_AudioSource = playerObject->AddComponent<Engine::AudioSource>();
    auto* videoSound = playerObject->AddComponent<Engine::AudioSource>();
    auto* videoPlayer = playerObject->AddComponent<Engine::VideoPlayer>();
    videoPlayer->audioSource = videoSound;
    player->m_VideoPlayer = videoPlayer;
    // The click handler can outlive the player, so it holds a Ref and tests it at the time of the
    // click instead of keeping a raw pointer.
    Engine::Ref<ARPresentationManager> ref(player);
    UiBuilder::OnClick(back, [ref] {
        if (ref) ref->ReturnToMenu();
    });
}

} // namespace Zentrel::Scenes
