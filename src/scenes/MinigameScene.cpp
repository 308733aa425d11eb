/*
 * Builds the whole minigame scene in code: managers first, then sound, the tower with its camera
 * and light, the object pools, and last the canvas with its screens. The public Build loads the
 * settings, or falls back to built-in ones, and hands them to the second Build, which creates and
 * wires the objects. Control then runs through events and button callbacks, which reach their
 * targets through an Engine::Ref or an Instance() lookup tested at the time of the call, since the
 * target may be gone by then. The order of creation matters, because later parts take pointers to
 * earlier ones. ProductMarkerTracker stands apart: it wraps a tracker factory so that a new
 * tracker knows the product pictures as markers.
 */
#include "scenes/MinigameScene.h"

#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/SubscriptionHolder.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/ImageDecoder.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/storage/Resources.h"
#include "engine/tracking/ImageTracker.h"
#include "engine/tracking/ReferenceImageLibrary.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HouseAdverts.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "localisation/LocalisationManager.h"
#include "minigame/AdsManager.h"
#include "minigame/BlockScript.h"
#include "minigame/CameraController.h"
#include "minigame/ColorController.h"
#include "minigame/ContinueGameScreen.h"
#include "minigame/GameManager.h"
#include "minigame/GameMode.h"
#include "minigame/GameplayController.h"
#include "minigame/MiniFunctionManager.h"
#include "minigame/MinigameSettings.h"
#include "minigame/PerfectEffect.h"
#include "minigame/PlayerData.h"
#include "minigame/ScoreAndCashManager.h"
#include "minigame/SkinsShopManager.h"
#include "minigame/SoundManager.h"
#include "minigame/UIManager.h"
#include "minigame/kit/BlockMesh.h"
#include "minigame/kit/CustomGridLayout.h"
#include "minigame/kit/MeshUVAdjuster.h"
#include "minigame/kit/ObjectPooler.h"
#include "minigame/kit/SelfDisable.h"
#include "scenes/SceneWidgets.h"

#include <cmath>
#include <map>
#include <random>

namespace Zentrel::Scenes {

using Engine::Color;
using Engine::GameObject;
using Engine::UiBuilder;
using Engine::Vector2;
using Engine::Vector3;
using W = SceneWidgets;
using namespace Zentrel::Minigame;

namespace {

constexpr Color Ink = Color::FromRGB(255, 255, 255);
// Alpha 110 of 255 covers about 43 percent, so as a screen's fill it dims what lies behind without
// hiding it, and as a button's fill it stays light enough to see through.
constexpr Color Shade = Color::FromRGB(20, 24, 40, 110);
constexpr Color Accent = Color::FromRGB(255, 255, 255);
constexpr Color AccentInk = Color::FromRGB(52, 64, 110);
constexpr Color Card = Color::FromRGB(255, 255, 255, 235);
// Shared by the pedestal's footprint, the start block and the size of the perfect flash, so a
// change here keeps the three in step. The pedestal's vertical position is worked out by hand for
// a height of 1 and must be changed along with it.
constexpr Vector3 StartBlockSize{3, 1, 3};

// A missing file and an undecodable one are both logged and both give null, so callers can't tell
// them apart and must accept a null texture.
Engine::TexturePtr LoadPicture(const std::string& path) {
    auto bytes = Engine::Resources::LoadBytes(path);
    if (!bytes) {
        Engine::Log::Error("Minigame picture {} is missing", path);
        return nullptr;
    }
    auto t = Engine::ImageDecoder::Decode(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    if (!t) {
        Engine::Log::Error("Minigame picture {} cannot be read: {}", path, t.error());
        return nullptr;
    }
    return *t;
}

// The name is the bare file stem; folder and extension are added here. Failure gives null after a
// log entry, an error for a missing file and a warning for an unreadable one.
Engine::AudioClipPtr LoadClip(const std::string& name) {
    auto bytes = Engine::Resources::LoadBytes("Minigame/Sounds/" + name + ".wav");
    if (!bytes) {
        Engine::Log::Error("Minigame sound {} is missing", name);
        return nullptr;
    }
    auto clip = Engine::AudioClip::Decode(std::vector<std::uint8_t>(bytes->begin(), bytes->end()), name);
    if (!clip) {
        Engine::Log::Warning("Minigame sound {} cannot be read: {}", name, clip.error());
        return nullptr;
    }
    return *clip;
}

// The sprite covers the whole texture with its pivot in the centre. Null goes in and null comes
// out, so the result of LoadPicture can be passed on without a test.
Engine::SpritePtr SpriteOf(const Engine::TexturePtr& t) {
    if (!t) return nullptr;
    return std::make_shared<Engine::Sprite>(
        t, Engine::Rect{0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())},
        Vector2{0.5f, 0.5f});
}

// A soft white ring on transparent, the flash of a perfect placement.
Engine::TexturePtr RingTexture() {
    const int n = 128;
    auto t = std::make_shared<Engine::Texture>(n, n, "PerfectRing");
    auto& px = t->pixels();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Takes the pixel's centre and maps it to the range -1 to 1. For n = 128, x = 0 gives
            // about -0.992 and x = 127 about 0.992, so the ring is symmetric about the middle.
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            // A rounded square outline, so the ring follows the block's footprint.
            float d = std::pow(std::pow(std::abs(dx), 6.0f) + std::pow(std::abs(dy), 6.0f), 1.0f / 6.0f);
            // Opacity peaks at distance 0.86 and falls to zero 0.1 to either side. At d = 0.91 it
            // is 1 - 0.05 / 0.1 = 0.5, stored as 127. The outermost pixels have d of about 0.99 or
            // more and come out fully transparent, so the texture has no hard edge.
            float a = std::clamp(1 - std::abs(d - 0.86f) / 0.1f, 0.0f, 1.0f);
            std::size_t i = (static_cast<std::size_t>(y) * n + x) * 4;
            // White is written even where alpha is zero, so that filtering between neighbouring
            // pixels doesn't pull a dark fringe into the ring's soft edge.
            px[i] = px[i + 1] = px[i + 2] = 255;
            px[i + 3] = static_cast<std::uint8_t>(a * 255);
        }
    return t;
}

// The material may be null: the pooled blocks are made that way and have to be given one before
// they are shown. Without a parent argument the object is created with no parent.
GameObject* MeshObject(const std::string& name, Engine::MaterialPtr material, GameObject* parent = nullptr) {
    auto* g = GameObject::Create(name, parent);
    auto* r =
        g->AddComponent<Engine::MeshRenderer>(TreskCasualGameKit::BlockMesh::Create(), std::move(material));
    r->castShadows = true;
    r->receiveShadows = true;
    return g;
}

// Makes two objects, an outer box that carries size and position and a "Text" child inside it. The
// child's Text is returned, so code that wants to hide or back the whole label has to go to its
// parent. With translate set, text is a dictionary key; otherwise it is shown as it stands, as
// with the "0" of the scores.
Engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size,
                    Vector2 boxSize, Vector2 anchor, Vector2 position, bool translate, Color color = Ink,
                    bool bold = false) {
    auto* box = UiBuilder::Box(parent, name, boxSize, anchor, position);
    auto* label = UiBuilder::Label(box, "Text", text, size, color, Engine::TextAnchor::MiddleCenter);
    if (bold) label->fontStyle = Engine::FontStyle::Bold;
    if (translate) W::Translated(label);
    return label;
}

// A plate under a label, shown only in the AR mode, where the text lies on the camera's picture
// instead of the game's own sky. Light under dark ink, dark under light ink.
void ARBacking(GameMode* mode, Engine::Text* label) {
    // Relies on the structure that Label makes, where the text's parent is the label's own box. A
    // text placed directly in a screen would get a plate as large as that screen.
    auto* box = &label->transform().parent()->gameObject();
    auto* plate = UiBuilder::Panel(box, "ARBacking");
    // Adds the three channels and splits at half of the maximum of 3. AccentInk gives (52 + 64 +
    // 110) / 255, about 0.89, and counts as dark; Ink gives 3 and counts as light.
    const bool darkInk = label->color.r + label->color.g + label->color.b < 1.5f;
    UiBuilder::Fill(plate, darkInk ? Color{1, 1, 1, 0.8f} : Color{0.04f, 0.05f, 0.1f, 0.65f}, 30);
    // The plate is created after the text, and siblings are drawn in order, so it has to move to
    // the front of the list or it would cover the words.
    plate->transform().SetAsFirstSibling();
    plate->SetActive(false);
    mode->ARAssets.push_back(plate);
}

// Builds on W::KeyButton and then overrides the label's weight and size, so the buttons made here
// look alike whatever their dimensions. The longest translation has to fit the given width at size
// 44.
Engine::Button* Pill(GameObject* parent, const std::string& name, const std::string& key, Vector2 size,
                     Vector2 anchor, Vector2 position, Color background = Accent, Color ink = AccentInk) {
    auto* b = W::KeyButton(parent, name, key, size, anchor, position, background, ink);
    if (auto* label = b->gameObject().GetComponentInChildren<Engine::Text>(true)) {
        label->fontStyle = Engine::FontStyle::Bold;
        label->fontSize = 44;
    }
    return b;
}

// The root starts inactive, so building the screens shows none of them. Which one appears is
// decided later through the UIScreens table that is filled near the end of Build.
GameObject* ScreenRoot(GameObject* canvas, const std::string& name) {
    auto* root = UiBuilder::Panel(canvas, name);
    root->SetActive(false);
    return root;
}

// Picks one product at random, with equal chances, among those that have a picture. It returns
// nothing when there is no such product or when the chosen picture fails to decode; no second
// product is tried. The texts are translated on the call, so they follow the language in use when
// the advert is picked.
std::optional<Engine::HouseAdverts::Advert> PickHouseAdvert() {
    using Zentrel::Framework::Data::SavedData;
    std::vector<std::pair<std::string, Engine::EncodedPicturePtr>> choices;
    for (auto& info : SavedData::ProductInfos()) {
        // Pictures are filed under the product id written as a decimal string. Two tests are
        // needed: the entry may be absent, or it may be there and hold a null picture.
        const auto* picture = SavedData::ProductImages().find(std::to_string(info.productId));
        if (picture && *picture) choices.emplace_back(info.name, *picture);
    }
    // This has to come before the draw: the distribution's upper bound is inclusive, hence size()
    // - 1, and for an empty list that subtraction would wrap round to a huge index. With three
    // choices the draw gives 0, 1 or 2.
    if (choices.empty()) return std::nullopt;
    std::mt19937 generator(std::random_device{}());
    const auto& [name, picture] =
        choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(generator)];
    // Only the product on show is decoded.
    auto cover = picture->Decode();
    if (!cover) return std::nullopt;
    return Engine::HouseAdverts::Advert{name, *cover,
                                        Vextan::Localisation::LocalisationManager::T("ADVERT-FROM-OUR-RANGE"),
                                        Vextan::Localisation::LocalisationManager::T("ADVERT-REWARD-IN"),
                                        Vextan::Localisation::LocalisationManager::T("MINIGAME-CLOSE")};
}

} // namespace

// Returns a factory, not a tracker. The work inside runs when that factory is called with a host
// object, so the products and pictures are read at that moment and not when the scene is built. An
// empty makeTracker gives an empty factory back, which callers can test for.
Minigame::GameMode::TrackerFactory MinigameScene::ProductMarkerTracker(
    std::function<Engine::ImageTracker*(Engine::GameObject& host)> makeTracker) {
    if (!makeTracker) return {};
    return [makeTracker](Engine::GameObject& host) -> Engine::ImageTracker* {
        Engine::ImageTracker* tracker = makeTracker(host);
        if (!tracker) return nullptr;
        auto library = tracker->CreateRuntimeLibrary();
        if (library && library->IsMutable()) {
            // The last matching summary wins.
            std::map<std::string, float> widths;
            // Scales the stored marker width by a hundredth, so a MarkerWidth of 10 becomes 0.1.
            // The key is the id as a string, to match the names of the pictures in the loop below.
            for (const auto& info : Zentrel::Framework::Data::SavedData::ProductInfos())
                widths[std::to_string(info.productId)] = static_cast<float>(info.MarkerWidth) * 0.01f;
            // A picture is queued when its name belongs to a known product, it isn't null and its
            // width is above zero. Pictures that fail one of these tests are skipped silently,
            // because a marker without a real size can't be used for scale.
            for (const auto& [name, picture] : Zentrel::Framework::Data::SavedData::ProductImages())
                if (auto width = widths.find(name); picture && width != widths.end() && width->second > 0)
                    library->ScheduleAddImageJob(picture, name, width->second);
        }
        tracker->SetReferenceLibrary(library);
        return tracker;
    };
}

// Entry point that gets the settings itself. Refused settings don't stop the scene: the reason is
// logged and a usable set is put together from the defaults.
void MinigameScene::Build(Engine::Scene& scene, Minigame::GameMode::TrackerFactory arTracker) {
    std::string error;
    auto settings = MinigameSettings::Load(&error);
    if (!settings) {
        Engine::Log::Error("The minigame settings were refused ({}); the built-in values are used.", error);
        settings = MinigameSettings{};
        // The other Build reads palette.colors[0] for the first sky, so the fallback must supply
        // at least one entry. These are filled in by hand on top of the default-constructed
        // settings.
        settings->palette.colors = {
            {Color{0.99f, 0.55f, 0.45f}, Color{1, 0.8f, 0.62f}, Color{0.93f, 0.42f, 0.52f}},
            {Color{0.4f, 0.76f, 0.96f}, Color{0.62f, 0.9f, 0.98f}, Color{0.29f, 0.45f, 0.86f}}};
        // One unlocked skin at no cost, so the shop has something to show and to select even
        // without a settings file.
        settings->skins = {{0, false, 0, "Minigame/Skins/skin0.png"}};
    }
    Build(scene, *settings, std::move(arTracker));
}

// Creates the scene from ready settings, whose palette must hold at least one colour set. Values
// taken from s are copied into components or closures, and no callback keeps a reference to it, so
// the settings needn't outlive this call.
void MinigameScene::Build(Engine::Scene&, const MinigameSettings& s,
                          Minigame::GameMode::TrackerFactory arTracker) {
    // The game's own objects; managers first, so the others find them when they are created.
    auto* managers = GameObject::Create("GameManager");
    auto* gm = managers->AddComponent<GameManager>();
    auto* mode = managers->AddComponent<GameMode>();
    mode->trackerFactory = std::move(arTracker);
    // The products' markers are about 10 cm wide: at this scale the start block is 3 cm, so the
    // tower stands on the picture with room around it, and a 12-block tower fits the view.
    mode->ARScaleFactor = 1;
    gm->gameMode = mode;
    gm->playStoreURL = s.playStoreURL;

    auto* bridge = managers->AddComponent<MiniFunctionManager>();
    // Also used below as the texture of the start block and the pedestal. If the picture can't be
    // loaded it is null, and the error is in the log.
    bridge->m_DefaultTexture = LoadPicture("Minigame/default-block.png");
    // The scene's own listeners on the game's steps go with the managers' object.
    auto& wiring = Engine::SubscriptionHolder::On(*managers);
    // The bridge is looked up when the event fires instead of being captured, so a bridge that has
    // gone by then is simply skipped.
    wiring.Add(gm->OnGameStarted.Listen([] {
        if (auto* b = MiniFunctionManager::Instance()) b->GameStarted();
    }));
    wiring.Add(gm->OnGameOver.Listen([] {
        if (auto* b = MiniFunctionManager::Instance()) b->DisplayScore();
    }));

    auto* score = managers->AddComponent<ScoreAndCashManager>();
    score->scoreUnit = s.scoreUnit;
    score->cashUpdateFrequency = s.cashUpdateFrequency;

    managers->AddComponent<AdsManager>();
    // The desktop has no advert network: the house advert stands in, unless the engine was
    // started with another advert service (a test's fake, say).
    auto& services = Engine::Engine::Instance()->services();
    // The function itself is passed on, not its result, so a product is chosen when the advert
    // service asks for one and not while the scene is being built.
    if (!services.Has<Engine::RewardedAdverts>())
        services.Set<Engine::RewardedAdverts>(
            std::make_unique<Engine::HouseAdverts>(&PickHouseAdvert, s.advertSeconds));

    auto* soundObject = GameObject::Create("SoundManager");
    soundObject->AddComponent<Engine::AudioSource>();
    auto* sound = soundObject->AddComponent<SoundManager>();
    // The strings serve both as the file stems for LoadClip and as the names in the list. A clip
    // that fails to load still gets its entry, with a null clip.
    for (const char* name : {"perfect", "split", "UI"})
        sound->audios.push_back({name, LoadClip(name)});

    // The world: a pedestal under the start block, lit from the upper left, seen from a corner.
    auto* stack = GameObject::Create("Stack");
    // The pedestal and the start block are given this same material, so a change of its colour or
    // texture shows on both at once.
    auto startMaterial = Engine::Material::Lit(Color::White(), bridge->m_DefaultTexture);
    auto* pedestal = MeshObject("Pedestal", startMaterial, stack);
    pedestal->transform().localScale = {StartBlockSize.x, 14, StartBlockSize.z};
    // Makes the pedestal end where the start block begins. For a mesh one unit high about its
    // centre, the 14-high pedestal reaches from -14.5 to -0.5, and the start block at y = 0 has
    // its underside at -0.5. Changing the height of either means working out this offset again.
    pedestal->transform().localPosition = {0, -7.5f, 0};
    auto* startBlock = MeshObject("StartBaseBlock", startMaterial, stack);
    startBlock->transform().localScale = StartBlockSize;
    startBlock->transform().localPosition = {0, 0, 0};

    auto* cameraObject = GameObject::Create("Main Camera");
    auto rotation = Engine::Quaternion::Euler(32, 45, 0);
    const Vector3 lookAt{0, 1.5f, 0};
    cameraObject->transform().localRotation = rotation;
    // Steps back 30 units from the point looked at, against the viewing direction, so that point
    // sits in the middle of the picture. With an orthographic camera the distance doesn't alter
    // the size of things; it just has to keep the tower between the near and far planes, 0.1 and
    // 100.
    cameraObject->transform().localPosition = lookAt - (rotation * Vector3::Forward()) * 30.0f;
    auto* camera = cameraObject->AddComponent<Engine::Camera>(Engine::Camera::Projection::Orthographic);
    camera->orthographicSize = 7.5f;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 100;
    camera->SetBackgroundGradient(s.palette.colors[0].TopColor, s.palette.colors[0].BottomColor);
    mode->stack = stack;
    mode->nonARAssets = {cameraObject};
    // In AR mode, at the tower's foot: writes depth only, so the pedestal and whatever sinks
    // below the surface vanish into the camera image.
    auto* mask = GameObject::Create("MaskPlane");
    auto* maskRenderer =
        mask->AddComponent<Engine::MeshRenderer>(Engine::Mesh::Plane(), Engine::Material::DepthOnly());
    maskRenderer->castShadows = false;
    maskRenderer->receiveShadows = false;
    mask->transform().localScale = {60, 1, 60};
    mode->maskPlane = mask;
    auto* cameraController = cameraObject->AddComponent<CameraController>();
    cameraController->startBaseBlock = startBlock;
    cameraController->speed = s.cameraSpeed;
    cameraController->zoomOutFactor = s.zoomOutFactor;
    cameraController->minZoomValue = s.minZoomValue;
    cameraController->maxZoomValue = s.maxZoomValue;

    auto* lightObject = GameObject::Create("Directional Light");
    lightObject->transform().localRotation = Engine::Quaternion::LookRotation({0.5f, -1.0f, -0.6f});
    auto* light = lightObject->AddComponent<Engine::Light>();
    // The normal mode draws no shadows (the AR mode's switch turns soft ones on); the faces are
    // told apart by the light alone, which keeps a tall tower well inside a frame's time.
    light->shadows = Engine::Light::Shadows::None;
    light->intensity = 0.62f;
    light->ambient = {0.46f, 0.46f, 0.5f, 1};
    // Has no effect while shadows are off, as they are here; it is set in advance for the time
    // when the AR mode turns them on.
    light->shadowStrength = 0.55f;

    auto* colors = managers->AddComponent<ColorController>();
    colors->colorPalette = s.palette;
    colors->delta = s.colorDelta;
    colors->bgTransitionSpeed = s.bgTransitionSpeed;
    // Read after SetBackgroundGradient has run above, so the controller receives the camera's
    // background with the first palette already in it.
    colors->backgroundMat = camera->background;

    // The pools: sliding blocks, falling pieces and the perfect flash, made before any game.
    auto* gameplayObject = GameObject::Create("Gameplay");
    auto ring = RingTexture();
    auto* pooler = gameplayObject->AddComponent<TreskCasualGameKit::ObjectPooler>();
    // Copied into locals because the pool's factories are stored and may run after Build has
    // returned, when a captured reference to the settings could be dangling.
    const int makeKinematic = s.makeKinematicTime, disable = s.disableTime;
    pooler->itemsToPool = {
        {"Block",
         [] {
             auto* g = MeshObject("Block", nullptr);
             // The script is switched off at creation, so a block waiting in the pool doesn't act
             // until it is taken out and its script enabled.
             g->AddComponent<BlockScript>()->SetEnabled(false);
             return g;
         },
         24, true},
        {"leftoverBlock",
         [makeKinematic, disable] {
             auto* g = MeshObject("LeftoverBlock", nullptr);
             // Kinematic from the start, so gravity doesn't pull at a piece while it lies unused
             // in the pool. It has to be made non-kinematic before it can fall; SelfDisable gets
             // the two times from the settings.
             g->AddComponent<Engine::Rigidbody>()->isKinematic = true;
             auto* timer = g->AddComponent<TreskCasualGameKit::SelfDisable>();
             timer->makeKinematicTime = makeKinematic;
             timer->disableTime = disable;
             return g;
         },
         12, true},
        {"Perfectfx",
         [ring] {
             auto* g = GameObject::Create("PerfectFx");
             // Made inside the factory, so the flashes don't share a material and a change to one
             // leaves the others as they are. The ring texture itself is shared between them.
             auto material = Engine::Material::Unlit(Color{1, 1, 1, 0.85f}, ring);
             // Puts the flash in the transparent queue, to be drawn after the solid blocks, so
             // that its soft edge blends with them.
             material->renderQueue = Engine::Material::Transparent;
             auto* r = g->AddComponent<Engine::MeshRenderer>(Engine::Mesh::Quad(), material);
             r->castShadows = false;
             auto* fx = g->AddComponent<PerfectEffect>();
             // A quarter larger than the start block: 3 * 1.25 = 3.75. On a unit quad the ring's
             // brightest line, at 0.86 of the half width, is then about 3.2 across, just outside
             // the block's edge of 3. The third scale stays 1 because a quad is flat.
             fx->startScale = {StartBlockSize.x * 1.25f, StartBlockSize.z * 1.25f, 1};
             g->AddComponent<TreskCasualGameKit::SelfDisable>()->disableTime = 1;
             return g;
         },
         3, true},
    };
    // Added after the objects it works with, so its pointers to the stack, the colours, the camera
    // and the pool can be set at once.
    auto* gameplay = gameplayObject->AddComponent<GameplayController>();
    gameplay->stack = stack;
    gameplay->startBaseBlock = startBlock;
    gameplay->colorController = colors;
    gameplay->cameraController = cameraController;
    gameplay->objectPooler = pooler;
    gameplay->perfectDist = s.perfectDist;
    gameplay->defaultBlockSpeed = s.defaultBlockSpeed;
    gameplay->maxBlockSpeed = s.maxBlockSpeed;
    gameplay->blockSpeedDelta = s.blockSpeedDelta;
    gameplay->blockSpeedIncreaseScore = s.blockSpeedIncreaseScore;
    gameplay->blockSpeedResetScore = s.blockSpeedResetScore;
    // The pedestal follows the start block's colour and gets its own texture coordinates.
    wiring.Add(gm->GameInitialized.Listen([pedestalRef = Engine::Ref<GameObject>(pedestal)] {
        if (pedestalRef) TreskCasualGameKit::MeshUVAdjuster::AdjustUVs(pedestalRef->transform());
    }));

    // The screens.
    auto* canvas = &UiBuilder::MakeCanvas("Canvas")->gameObject();
    auto* ui = canvas->AddComponent<UIManager>();

    // Home: the whole screen starts a game; the buttons sit above it.
    auto* home = ScreenRoot(canvas, "HomeScreen");
    // Created as the screen's first child, because later siblings lie above it and take their own
    // taps. A control inserted before it would be covered and start a game when pressed.
    auto* startButton = UiBuilder::Panel(home, "StartButton");
    // Invisible, yet needed: the fill gives the panel something that a tap can hit.
    UiBuilder::Fill(startButton, Color::Clear());
    auto* start = startButton->AddComponent<Engine::Button>();
    UiBuilder::OnClick(start, [modeRef = Engine::Ref<GameMode>(mode)] {
        if (modeRef) modeRef->StartGame();
    });
    // The top of every palette's sky is light, so the texts up there are dark.
    auto* title =
        Label(home, "Title", "MINIGAME-TITLE", 96, {1000, 160}, W::Top, {0, -220}, true, AccentInk, true);
    // Starts empty and isn't registered for translation, because its text is put together from a
    // translated word and a number by the listener at the end of Build.
    auto* best = Label(home, "BestScore", "", 52, {1000, 80}, W::Top, {0, -350}, false, AccentInk);
    auto* tapToStart = Label(home, "TapToStart", "MINIGAME-TAP-TO-START", 60, {1000, 100}, W::Middle,
                             {0, -420}, true, Ink, true);
    // The label's box is handed over rather than the text, so its AR backing is shown and hidden
    // together with it. This label and the one below share the position {0, -420} and would
    // overprint each other if both were active.
    mode->startGameGraphic = &tapToStart->transform().parent()->gameObject();
    auto* noSurface = Label(home, "SurfaceNotFound", "MINIGAME-AR-NO-SURFACE", 52, {1000, 160}, W::Middle,
                            {0, -420}, true, Ink, true);
    mode->SurfaceNotFoundGraphic = &noSurface->transform().parent()->gameObject();
    for (auto* label : {title, best, tapToStart, noSurface})
        ARBacking(mode, label);
    auto* arButton = Pill(home, "ARButton", "MINIGAME-AR", {240, 110}, {1, 1}, {-30, -60}, Shade, Ink);
    UiBuilder::OnClick(arButton, [modeRef = Engine::Ref<GameMode>(mode)] {
        if (modeRef) modeRef->SwitchGameMode();
    });
    ui->ARBtn = arButton;
    auto* bar = UiBuilder::Box(home, "Buttons", {1000, 150}, W::Bottom, {0, 110});
    Pill(bar, "SkinsButton", "MINIGAME-SKINS", {300, 120}, {0, 0.5f}, {0, 0});
    Pill(bar, "HelpButton", "MINIGAME-HELP", {330, 120}, {0.5f, 0.5f}, {0, 0});
    auto* soundButton = Pill(bar, "SoundButton", "MINIGAME-SOUND-ON", {300, 120}, {1, 0.5f}, {0, 0});
    // Top left, so the AR button fits beside it at the top right.
    W::Shortcut(
        Pill(home, "BackToAppButton", "MINIGAME-BACK-TO-APP", {560, 110}, {0, 1}, {30, -60}, Shade, Ink),
        Engine::Key::Escape);
#ifdef ZENTREL_DEVELOPMENT_BUILD
    // Cash shortcuts for trying the shop; release builds have none.
    auto* plus =
        Pill(home, "DevAddCash", "MINIGAME-DEV-ADD-CASH", {320, 90}, {0, 0.5f}, {190, 0}, Shade, Ink);
    UiBuilder::OnClick(plus, [] {
        if (auto* g = GameManager::Instance()) g->IncreasePlayerCash();
    });
    auto* minus =
        Pill(home, "DevRemoveCash", "MINIGAME-DEV-REMOVE-CASH", {320, 90}, {1, 0.5f}, {-190, 0}, Shade, Ink);
    UiBuilder::OnClick(minus, [] {
        if (auto* g = GameManager::Instance()) g->DecreasePlayerCash();
    });
#endif

    // In game: the score, big, and the coins of this game.
    auto* hud = ScreenRoot(canvas, "HUD");
    // The whole screen takes the taps, so nothing behind the game (and a script's click) is hit.
    UiBuilder::Fill(UiBuilder::Panel(hud, "TapArea"), Color::Clear());
    ui->scoretext_HUD = Label(hud, "Score", "0", 170, {800, 220}, W::Top, {0, -230}, false, AccentInk, true);
    ui->cashtext_HUD = Label(hud, "Coins", "0", 56, {300, 80}, {1, 1}, {-170, -70}, false, AccentInk, true);
    auto* coinsLabel =
        Label(hud, "CoinsLabel", "MINIGAME-COINS", 34, {300, 50}, {1, 1}, {-170, -135}, true, AccentInk);
    // The HUD texts are held by the UIManager as references, so Get() is needed to give the list a
    // single element type, a plain Text pointer.
    for (auto* label : {ui->scoretext_HUD.Get(), ui->cashtext_HUD.Get(), coinsLabel})
        ARBacking(mode, label);
    // Escape pauses here and the same key resumes on the Paused screen, so pressing it repeatedly
    // switches back and forth.
    auto* pause =
        W::Shortcut(Pill(hud, "PauseButton", "MINIGAME-PAUSE", {300, 110}, {0, 1}, {180, -70}, Shade, Ink),
                    Engine::Key::Escape);

    // Paused: the running game held still, to go on with or to end.
    auto* paused = ScreenRoot(canvas, "Paused");
    UiBuilder::Fill(paused, Shade);
    Label(paused, "Heading", "MINIGAME-PAUSED", 96, {1000, 150}, W::Middle, {0, 300}, true, Ink, true);
    auto* resume = W::Shortcut(
        Pill(paused, "ResumeButton", "MINIGAME-RESUME", {620, 140}, W::Middle, {0, 60}), Engine::Key::Escape);
    auto* endGame =
        Pill(paused, "EndGameButton", "MINIGAME-END-GAME", {620, 120}, W::Middle, {0, -120}, Shade, Ink);

    // Game over.
    auto* over = ScreenRoot(canvas, "GameOver");
    auto* overCard = UiBuilder::Box(over, "Card", {860, 760}, W::Top, {0, -110});
    UiBuilder::Fill(overCard, Card, 48);
    Label(overCard, "Heading", "MINIGAME-GAME-OVER", 84, {800, 140}, W::Top, {0, -60}, true, AccentInk, true);
    // The card has two columns, anchored at a quarter and three quarters of its width, that is at
    // 215 and 645 of 860. The score takes the left one and the best score the right one.
    Label(overCard, "ScoreLabel", "MINIGAME-SCORE", 40, {380, 60}, {0.25f, 1}, {0, -250}, true, AccentInk);
    ui->scoreText_Gameover =
        Label(overCard, "Score", "0", 120, {380, 150}, {0.25f, 1}, {0, -330}, false, AccentInk, true);
    Label(overCard, "BestLabel", "MINIGAME-BEST", 40, {380, 60}, {0.75f, 1}, {0, -250}, true, AccentInk);
    ui->highScoreText_GameOver =
        Label(overCard, "HighScore", "0", 120, {380, 150}, {0.75f, 1}, {0, -330}, false, AccentInk, true);
    Label(overCard, "CoinsLabel", "MINIGAME-COINS", 40, {760, 60}, W::Top, {0, -540}, true, AccentInk);
    ui->cashText_GameOver =
        Label(overCard, "Coins", "0", 72, {760, 100}, W::Top, {0, -610}, false, AccentInk, true);
    auto* again = Pill(over, "PlayAgainButton", "MINIGAME-PLAY-AGAIN", {620, 140}, W::Bottom, {0, 250},
                       Color::FromRGB(52, 64, 110), Ink);
    UiBuilder::OnClick(again, [] {
        if (auto* g = GameManager::Instance()) g->InitGame();
    });
    W::Shortcut(
        Pill(over, "BackToAppButton", "MINIGAME-BACK-TO-APP", {620, 120}, W::Bottom, {0, 90}, Shade, Ink),
        Engine::Key::Escape);

    // Continue? A ring that empties while the offer lasts.
    auto* cont = ScreenRoot(canvas, "ContinueGame");
    auto* contScreen = cont->AddComponent<ContinueGameScreen>();
    contScreen->timeInSeconds = s.continueSeconds;
    UiBuilder::Fill(cont, Shade);
    Label(cont, "Heading", "MINIGAME-CONTINUE", 96, {1000, 150}, W::Middle, {0, 420}, true, Ink, true);
    auto* ringBox = UiBuilder::Box(cont, "Countdown", {300, 300}, W::Middle, {0, 130});
    // The disc drains over a paler one, so the dark figure reads on both.
    ringBox->AddComponent<Engine::Image>(UiBuilder::CircleSprite(), Color{1, 1, 1, 0.45f});
    auto* fill = UiBuilder::Panel(ringBox, "Fill")
                     ->AddComponent<Engine::Image>(UiBuilder::CircleSprite(), Color{1, 1, 1, 0.9f});
    // A filled image shows just a part of itself; with the vertical method the visible part ends
    // in a level line, so the disc empties like a vessel instead of being swept round.
    fill->type = Engine::Image::Type::Filled;
    fill->fillMethod = Engine::Image::FillMethod::Vertical;
    contScreen->loadingImg = fill;
    // Readable on the white that drains and on the shade it leaves.
    contScreen->secondsText =
        Label(ringBox, "Seconds", "", 150, {300, 300}, W::Middle, {0, 0}, false, AccentInk, true);
    auto* watch = Pill(cont, "WatchAdButton", "MINIGAME-WATCH-TO-CONTINUE", {860, 140}, W::Middle, {0, -140});
    auto* noThanks =
        Pill(cont, "NoThanksButton", "MINIGAME-NO-THANKS", {520, 120}, W::Middle, {0, -310}, Shade, Ink);
    Engine::Ref<ContinueGameScreen> contRef(contScreen);
    UiBuilder::OnClick(watch, [contRef] {
        if (contRef) contRef->ShowAd();
    });
    // Declining is handled as an advert that failed, after the offer has been closed, so both
    // cases end the run by one route. The early return covers the two calls together.
    UiBuilder::OnClick(noThanks, [contRef] {
        if (!contRef) return;
        contRef->CloseScreen();
        contRef->OnAdfailed();
    });
    // These subscriptions hang on the offer's own object and not on the managers, so they end
    // together with the screen whose callbacks they listen to.
    auto& contWiring = Engine::SubscriptionHolder::On(*cont);
    contWiring.Add(contScreen->successCallback.Listen([] {
        // The HUD is opened before play goes on, so the score is already on screen when the game
        // moves again.
        if (auto* u = UIManager::Instance()) u->OpenScreen(UIScreensList::HUD);
        if (auto* g = GameplayController::Instance()) g->ContinueGame();
    }));
    contWiring.Add(contScreen->failureCallback.Listen([] {
        // Cleared before the game-over event is raised, so whatever reacts to that event finds the
        // run already stopped.
        if (auto* g = GameplayController::Instance()) g->isGameRunning = false;
        if (auto* m = GameManager::Instance()) m->RaiseGameOver();
    }));

    // Skins shop.
    auto* shop = ScreenRoot(canvas, "SkinsShop");
    UiBuilder::Fill(shop, Shade);
    Label(shop, "Heading", "MINIGAME-SKINS", 84, {1000, 140}, W::Top, {0, -120}, true, Ink, true);
    ui->cashText = Label(shop, "Coins", "0", 56, {1000, 80}, W::Top, {0, -230}, false);
    auto* gridBox = UiBuilder::Box(shop, "Grid", {960, 1100}, W::Top, {0, -300});
    auto* grid = UiBuilder::Box(gridBox, "Content", {960, 1100}, {0.5f, 1});
    auto* layout = grid->AddComponent<TreskCasualGameKit::CustomGridLayout>();
    // Three cells of 280 need 840. The content is 960 wide, and less two paddings of 20 and two
    // gaps of 24 there are 872 left, so a row fits. More columns or wider cells need these numbers
    // to be worked out again.
    layout->coloumns = 3;
    layout->padding = 20;
    layout->spacing = 24;
    // On an object that is always active, so the saved selection is checked and the grid built at
    // scene start, not at the first visit of the shop.
    auto* shopManager = managers->AddComponent<SkinsShopManager>();
    shopManager->container = grid;
    shopManager->adRewardCash = s.adRewardCash;
    for (auto& skin : s.skins) {
        SkinItemData item;
        item.ID = skin.ID;
        item.isLocked = skin.isLocked;
        item.cost = skin.cost;
        // The picture is loaded once and used twice, as the skin's texture and, wrapped in a
        // sprite, as its thumbnail, which is why the texture must be set first. If loading fails
        // both are null, but the skin keeps its place in the list.
        item.texture = LoadPicture(skin.thumbnail);
        item.thumbnail = SpriteOf(item.texture);
        shopManager->skinList.skins.push_back(item);
    }
    // Builds one shop cell under the given parent and returns its ShopItem with the parts filled
    // in. The order of creation is the order of drawing: the lock's dark cover lies over the
    // thumbnail, and the cost and the green mark lie over the cover. The lock starts visible and
    // the mark hidden, so whoever uses the template has to set both to the skin's real state.
    shopManager->shopItemTemplate = [](GameObject* parent) {
        auto* cell = UiBuilder::Box(parent, "Skin", {280, 280});
        UiBuilder::Fill(cell, Card, 28);
        auto* item = cell->AddComponent<TreskCasualGameKit::ShopItem>();
        auto* thumb = UiBuilder::Panel(cell, "Thumbnail", 26);
        item->thumbNailImage = thumb->AddComponent<Engine::Image>();
        item->button = cell->AddComponent<Engine::Button>();
        auto* lock = UiBuilder::Panel(cell, "Lock", 0);
        UiBuilder::Fill(lock, Color::FromRGB(20, 24, 40, 150), 28);
        item->lockImg = lock;
        item->costText = Label(cell, "Cost", "", 52, {240, 80}, W::Middle, {0, 0}, false, Ink, true);
        auto* selected = UiBuilder::Box(cell, "Selected", {64, 64}, {1, 1}, {-16, -16});
        selected->AddComponent<Engine::Image>(UiBuilder::CircleSprite(), Color::FromRGB(74, 201, 120));
        selected->SetActive(false);
        item->selectedOverlayImg = selected;
        return item;
    };
    auto* watchForCash =
        Pill(shop, "WatchForCoinsButton", "MINIGAME-WATCH-FOR-COINS", {860, 130}, W::Bottom, {0, 250});
    Engine::Ref<SkinsShopManager> shopRef(shopManager);
    UiBuilder::OnClick(watchForCash, [shopRef] {
        if (shopRef) shopRef->WatchAdForCash();
    });
    auto* shopBack =
        W::Shortcut(Pill(shop, "BackButton", "MINIGAME-BACK", {420, 120}, W::Bottom, {0, 90}, Shade, Ink),
                    Engine::Key::Escape);

    // The purchase pop-up over the shop.
    auto* popUp = ScreenRoot(canvas, "BuyPopUp");
    UiBuilder::Fill(popUp, Color::FromRGB(10, 12, 20, 140));
    auto* popCard = UiBuilder::Box(popUp, "Card", {820, 520}, W::Middle);
    UiBuilder::Fill(popCard, Card, 40);
    ui->buyPopUpText =
        Label(popCard, "Message", "", 56, {760, 200}, W::Top, {0, -60}, false, AccentInk, true);
    auto* buy = Pill(popCard, "BuyButton", "MINIGAME-BUY", {340, 120}, {0.27f, 0}, {0, 70},
                     Color::FromRGB(52, 64, 110), Ink);
    auto* closePop = W::Shortcut(Pill(popCard, "CloseButton", "MINIGAME-CLOSE", {340, 120}, {0.73f, 0},
                                      {0, 70}, Color::FromRGB(226, 233, 248), AccentInk),
                                 Engine::Key::Escape);
    UiBuilder::OnClick(buy, [shopRef] {
        if (shopRef) shopRef->BuyItem();
    });
    UiBuilder::OnClick(closePop, [shopRef] {
        // Drops the item waiting to be bought before the pop-up closes, so a choice the player has
        // turned down isn't left over for a later BuyItem.
        if (shopRef) shopRef->selectedShopItemforBuying.Reset();
        if (auto* u = UIManager::Instance()) u->ToggleOpenCostPopUp(false);
    });

    // Help.
    auto* help = ScreenRoot(canvas, "Help");
    UiBuilder::Fill(help, Shade);
    Label(help, "Heading", "MINIGAME-HELP", 84, {1000, 140}, W::Top, {0, -160}, true, Ink, true);
    auto* helpCard = UiBuilder::Box(help, "Card", {900, 900}, W::Middle, {0, 80});
    UiBuilder::Fill(helpCard, Card, 40);
    auto* helpText = UiBuilder::Label(UiBuilder::Panel(helpCard, "Body", 50), "Text", "MINIGAME-HELP-TEXT",
                                      46, AccentInk, Engine::TextAnchor::MiddleCenter);
    W::Translated(helpText);
    auto* helpBack =
        W::Shortcut(Pill(help, "BackButton", "MINIGAME-BACK", {420, 120}, W::Bottom, {0, 140}, Shade, Ink),
                    Engine::Key::Escape);
    auto* rate = Pill(help, "RateButton", "MINIGAME-RATE", {420, 120}, W::Bottom, {0, 290});
    // Without a store address in the settings the button is hidden, as there would be no page to
    // open. Its click handler is attached either way.
    rate->gameObject().SetActive(!s.playStoreURL.empty());
    UiBuilder::OnClick(rate, [gmRef = Engine::Ref<GameManager>(gm)] {
        if (gmRef) gmRef->RateGame();
    });

    // Over every screen, in the band that none of them uses, with a backing of its own.
    auto* saveWarning = UiBuilder::Box(canvas, "SaveWarning", {1000, 150}, W::Bottom, {0, 400});
    UiBuilder::Fill(saveWarning, Color::FromRGB(150, 40, 40, 230), 24);
    W::Translated(UiBuilder::Label(UiBuilder::Panel(saveWarning, "Body", 16), "Text", "MINIGAME-SAVE-FAILED",
                                   38, Ink, Engine::TextAnchor::MiddleCenter));
    saveWarning->SetActive(false);
    ui->saveWarning = saveWarning;
    auto* rewardNotice = UiBuilder::Box(canvas, "RewardNotice", {700, 130}, W::Top, {0, -420});
    UiBuilder::Fill(rewardNotice, Color::FromRGB(46, 160, 90, 235), 65);
    W::Translated(UiBuilder::Label(rewardNotice, "Text", "ADVERT-REWARD-EARNED", 56, Ink));
    rewardNotice->SetActive(false);
    ui->rewardNotice = rewardNotice;

    // Pairs a name with the root object for the eight screens made above. A new screen needs its
    // entry here as well, or the UIManager doesn't know of it and its root stays inactive.
    ui->UIScreens = {{"HomeScreen", home},   {"HUD", hud},        {"SkinsShop", shop}, {"GameOver", over},
                     {"ContinueGame", cont}, {"BuyPopUp", popUp}, {"Help", help},      {"Paused", paused}};
    Engine::Ref<UIManager> uiRef(ui);
    // One callback for two buttons, the shop's and the help's. It leaves the choice of the target
    // screen to the UIManager instead of naming one.
    auto back = [uiRef] {
        if (uiRef) uiRef->Back();
    };
    UiBuilder::OnClick(shopBack, back);
    UiBuilder::OnClick(pause, [uiRef] {
        if (uiRef) uiRef->OpenPause();
    });
    UiBuilder::OnClick(resume, [uiRef] {
        if (uiRef) uiRef->ClosePause();
    });
    UiBuilder::OnClick(endGame, [uiRef] {
        // The pause screen is closed first, so it no longer lies over the canvas when ending the
        // game brings up what follows.
        if (uiRef) uiRef->CloseModal();
        if (auto* g = GameplayController::Instance()) g->EndGame();
    });
    UiBuilder::OnClick(helpBack, back);
    // Found by the name given to Pill above, and the result is used at once, so a button renamed
    // there must be renamed here too. The same goes for the other FindChild calls below.
    UiBuilder::OnClick(bar->FindChild("HelpButton")->GetComponent<Engine::Button>(), [uiRef] {
        if (auto* s2 = SoundManager::Instance()) s2->playSound(AudioClips::UI);
        if (uiRef) uiRef->OpenScreen(UIScreensList::Help);
    });
    UiBuilder::OnClick(bar->FindChild("SkinsButton")->GetComponent<Engine::Button>(), [shopRef] {
        if (shopRef) shopRef->OpenSkinsScreen();
    });
    UiBuilder::OnClick(soundButton, [] {
        if (auto* s2 = SoundManager::Instance()) s2->toggleSoundOnOff();
    });
    // The button's own text is handed over so that the UIManager can change the wording when sound
    // is switched on or off.
    ui->soundLabel = soundButton->gameObject().GetComponentInChildren<Engine::Text>(true);
    auto toApp = [] {
        if (auto* b = MiniFunctionManager::Instance()) b->ReturnToApp();
    };
    // The home and game-over screens both have a child of this name. The search starts at the
    // screen's own root, so the two don't get mixed up.
    UiBuilder::OnClick(home->FindChild("BackToAppButton")->GetComponent<Engine::Button>(), toApp);
    UiBuilder::OnClick(over->FindChild("BackToAppButton")->GetComponent<Engine::Button>(), toApp);

    // The home screen shows the best score of the saved record.
    Engine::Ref<Engine::Text> bestRef(best);
    // Runs whenever the game is initialised, so a record set in the last run shows on the next
    // return to the home screen. With a high score of 42 the translated word is followed by two
    // spaces and 42. The word is looked up again on the same occasion, so a change of language
    // shows from then on.
    wiring.Add(gm->GameInitialized.Listen([bestRef] {
        if (bestRef)
            bestRef->SetText(Vextan::Localisation::LocalisationManager::T("MINIGAME-BEST") + "  " +
                             std::to_string(PlayerData::Instance().highScore));
    }));
}

} // namespace Zentrel::Scenes
