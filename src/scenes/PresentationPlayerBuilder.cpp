/*
 * Assembles the object tree of one presentation player and hands its parts to the
 * ARPresentationManagerNew on the root through public fields. The parts are layered along z in
 * player units: glow behind, cover at zero, presentation card in front and sparks nearest the
 * viewer. Cover and card are world-space canvases shrunk to those units, while glow and sparks are
 * textured quads. Build only creates, places and wires; the card, sparks and media are left hidden
 * for the player to show.
 */
#include "scenes/PresentationPlayerBuilder.h"

#include "ar/ARImagesManager.h"
#include "ar/AutoRotate.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiBuilder.h"
#include "scenes/SceneWidgets.h"
#include "scenes/TemplateArt.h"

#include <cmath>

namespace Zentrel::Scenes {

using namespace Zentrel::Framework::Managers;
using Engine::Color;
using Engine::GameObject;
using Engine::UiBuilder;
using Engine::Vector2;
using Engine::Vector3;

namespace {

using W = SceneWidgets;

// Canvas units per player unit: a canvas 1000 wide spans the marker (two units) at rest.
constexpr float kCanvasScale = 0.002f;

// Children are laid out in canvas units and the whole canvas is then shrunk, so a size of {1000,
// 1440} becomes 2 by 2.88 player units. A lower z is nearer the viewer.
Engine::Canvas* WorldCanvas(GameObject* parent, const std::string& name, Vector2 size, float z) {
    auto* object = GameObject::Create(name, parent);
    auto* canvas = object->AddComponent<Engine::Canvas>(Engine::Canvas::RenderMode::WorldSpace);
    canvas->worldPixelScale = 1.5f;
    UiBuilder::RectOf(object)->sizeDelta = size;
    object->transform().localPosition = {0, 0, z};
    object->transform().localScale = {kCanvasScale, kCanvasScale, kCanvasScale};
    return canvas;
}

// Shapes are decoration, so raycastTarget is off and they cannot take a tap meant for the start
// button.
Engine::Image* ShapeAt(GameObject* parent, const std::string& name, int presentationTemplate, float size,
                       Vector2 anchor, Vector2 position, Color color) {
    auto* box = UiBuilder::Box(parent, name, {size, size}, anchor, position);
    auto* image = box->AddComponent<Engine::Image>(TemplateArt::ShapeSprite(presentationTemplate), color);
    image->raycastTarget = false;
    return image;
}

// The size becomes the object's own scale, so anything parented to the quad is scaled with it. The
// transparent queue lets the texture's soft edges blend with what lies behind.
GameObject* Quad(GameObject* parent, const std::string& name, Engine::TexturePtr texture, Color color,
                 float size, Vector3 position) {
    auto* object = GameObject::Create(name, parent);
    auto material = Engine::Material::Unlit(color, std::move(texture));
    material->renderQueue = Engine::Material::Transparent;
    object->AddComponent<Engine::MeshRenderer>(Engine::Mesh::Quad(), material);
    object->transform().localPosition = position;
    object->transform().localScale = {size, size, size};
    return object;
}

} // namespace

// The root is left active, and the caller hides it if needed. The screen target, reset button and
// manager are only stored here, so the manager may be null and filled in later, as ScannerScene
// does. The template number selects name, palette and shape and is also stored in the player,
// which keeps look and number in step.
ARPresentationManagerNew* PresentationPlayerBuilder::Build(GameObject* parent, int presentationTemplate,
                                                           GameObject* screenTarget,
                                                           Engine::Button* resetButton,
                                                           ARImagesManager* manager) {
    const auto palette = TemplateArt::PaletteOf(presentationTemplate);
    auto* root = GameObject::Create(TemplateArt::NameOf(presentationTemplate), parent);
    auto* player = root->AddComponent<ARPresentationManagerNew>();
    player->m_PresentationTemplate = presentationTemplate;
    player->m_ARImagesManager = manager;
    player->m_ScreenTarget = screenTarget;
    player->m_ResetButton = resetButton;

    // Behind the cover: the aura that marks the product while the presentation is away.
    auto* aura = Quad(root, "Aura", TemplateArt::Glow(), palette.main, 3.1f, {0, 0, 0.02f});
    auto* spin = aura->AddComponent<AutoRotate>();
    spin->m_RotateAxis = AutoRotate::Axis::Forward;
    spin->m_Speed = 30;
    player->m_AuraEffect = aura;

    // Sparks of the template's shape circling the marker, switched on when the player is shown;
    // they stay on the marker with the aura.
    auto* sparks = GameObject::Create("Sparks", aura);
    // Dividing by 3.1 cancels the scale inherited from the aura. The offset becomes -0.07 player
    // units, so from the aura's 0.02 the sparks land at z = -0.05, in front of the card at -0.03,
    // and their sizes and radius below are plain player units. A new aura size must be repeated in
    // both lines.
    sparks->transform().localPosition = {0, 0, -0.07f / 3.1f};
    sparks->transform().localScale = Vector3::One() * (1 / 3.1f);
    // As a child of the aura this also inherits its spin of 30, so -40 leaves a net -10 about the
    // shared axis.
    auto* orbit = sparks->AddComponent<AutoRotate>();
    orbit->m_RotateAxis = AutoRotate::Axis::Forward;
    orbit->m_Speed = -40;
    const auto sparkShape = TemplateArt::Shape(presentationTemplate);
    for (int i = 0; i < 6; ++i) {
        // Six steps of 60 degrees on a circle of radius 1.38, outside the marker's sides at 1;
        // spark 1 stands at about {0.69, 1.20}.
        const float a = static_cast<float>(i) * 3.14159265f / 3;
        auto* spark =
            Quad(sparks, "Spark" + std::to_string(i), sparkShape, i % 2 ? palette.accent : palette.main,
                 i % 2 ? 0.28f : 0.36f, {1.38f * std::cos(a), 1.38f * std::sin(a), 0});
        auto* twirl = spark->AddComponent<AutoRotate>();
        twirl->m_RotateAxis = AutoRotate::Axis::Forward;
        twirl->m_Speed = 90;
    }
    sparks->SetActive(false);
    player->m_ARFXParticle = sparks;

    // The cover on the marker, with the start button; it fades out as the presentation begins.
    auto* cover = &WorldCanvas(root, "Cover", {1000, 1000}, 0)->gameObject();
    // The group sits on the canvas object itself, so one alpha fades the card, its shapes and the
    // start button together.
    player->m_ARPresentationCanvasGroup = cover->AddComponent<Engine::CanvasGroup>();
    auto* coverCard = UiBuilder::Panel(cover, "Card");
    UiBuilder::Fill(coverCard, Color{palette.main.r, palette.main.g, palette.main.b, 0.86f}, 90);
    ShapeAt(coverCard, "Emblem", presentationTemplate, 640, W::Middle, {0, 70},
            Color{palette.accent.r, palette.accent.g, palette.accent.b, 0.35f});
    const Vector2 corners[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        const Vector2 c = corners[i];
        ShapeAt(coverCard, "Corner" + std::to_string(i), presentationTemplate, 150, c,
                {c.x == 0 ? 115.0f : -115.0f, c.y == 0 ? 115.0f : -115.0f}, palette.accent);
    }
    player->m_StartButton = W::KeyButton(coverCard, "StartButton", "PRESENTATION-START", {520, 170},
                                         W::Bottom, {0, 150}, palette.accent, palette.main);

    // The presentation card: title, the picture or video, and the description.
    auto* panel = &WorldCanvas(root, "Presentation", {1000, 1440}, -0.03f)->gameObject();
    auto* card = UiBuilder::Panel(panel, "Card");
    UiBuilder::Fill(card, Color{1, 1, 1, 0.97f}, 56);
    auto* header = UiBuilder::Box(card, "Header", {1000, 230}, W::Top);
    UiBuilder::Fill(header, palette.main, 56);
    // At 60 high, this square strip covers the 56 rounding of the header's lower corners, so only
    // its top looks rounded.
    auto* headerBase = UiBuilder::Box(header, "Base", {1000, 60}, W::Bottom);
    UiBuilder::Fill(headerBase, palette.main);
    ShapeAt(header, "ShapeLeft", presentationTemplate, 96, {0, 0.5f}, {70, 0}, palette.accent);
    ShapeAt(header, "ShapeRight", presentationTemplate, 96, {1, 0.5f}, {-70, 0}, palette.accent);
    auto* titleBox = UiBuilder::Box(header, "Title", {680, 180}, W::Middle);
    auto* title = UiBuilder::Label(titleBox, "Text", "", 54, palette.ink);
    title->fontStyle = Engine::FontStyle::Bold;
    player->m_Title = title;

    // The rows are fitted by hand within 1440: the media ends at 270 + 740 = 1010, the description
    // runs from 1040 to 1330, and the footer starts at 1440 - 30 - 70 = 1340. A taller row means
    // moving the ones below it.
    auto* media = UiBuilder::Box(card, "Media", {920, 740}, W::Top, {0, -270});
    UiBuilder::Fill(media, Color::FromRGB(18, 20, 28), 28);
    // Picture and video occupy the same inset area, so both start inactive. The ratios 1 and 16:9
    // are only starting values for the fitters, which the player also receives.
    auto* imageObject = UiBuilder::Panel(media, "Image", 12);
    auto* image = imageObject->AddComponent<Engine::Image>();
    image->preserveAspect = true;
    player->m_Image = image;
    player->m_ImageAspectRatioFilter = imageObject->AddComponent<Engine::AspectRatioFitter>(
        Engine::AspectRatioFitter::AspectMode::FitInParent, 1.0f);
    imageObject->SetActive(false);
    auto* videoObject = UiBuilder::Panel(media, "Video", 12);
    player->m_Video = videoObject->AddComponent<Engine::RawImage>();
    player->m_VideoAspectRatioFilter = videoObject->AddComponent<Engine::AspectRatioFitter>(
        Engine::AspectRatioFitter::AspectMode::FitInParent, 16.0f / 9.0f);
    videoObject->SetActive(false);
    auto* notice = UiBuilder::Box(media, "MissingNotice", {920, 100}, W::Bottom);
    UiBuilder::Fill(notice, Color{0, 0, 0, 0.72f}, 28);
    player->m_MissingNoticeText =
        UiBuilder::Label(UiBuilder::Panel(notice, "Margin", 24), "Text", "", 34, Color::White());
    notice->SetActive(false);
    player->m_MissingNotice = notice;

    auto* descriptionBox = UiBuilder::Box(card, "Description", {880, 290}, W::Top, {0, -1040});
    player->m_Description =
        UiBuilder::Label(descriptionBox, "Text", "", 38, W::Ink, Engine::TextAnchor::UpperLeft);
    auto* footer = UiBuilder::Box(card, "Footer", {600, 70}, W::Bottom, {0, 30});
    // Anchors run from 0.1 to 0.9, which puts the marks 120 apart on the 600-wide footer;
    // m_PageMarks keeps them in left-to-right order.
    for (int i = 0; i < 5; ++i)
        player->m_PageMarks.emplace_back(ShapeAt(footer, "Shape" + std::to_string(i), presentationTemplate,
                                                 54, {0.1f + i * 0.2f, 0.5f}, {}, palette.main));
    panel->SetActive(false);
    player->m_NewUIPanel = panel;

    // Players of media live on the root, which stays active while widgets come and go.
    player->m_AudioSource = root->AddComponent<Engine::AudioSource>();
    // The video gets a sound source of its own, so it does not share playback state with
    // m_AudioSource.
    auto* videoSound = root->AddComponent<Engine::AudioSource>();
    auto* video = root->AddComponent<Engine::VideoPlayer>();
    video->audioSource = videoSound;
    player->m_VideoPlayer = video;
    return player;
}

} // namespace Zentrel::Scenes
