/*
 * Builds a single scrolling column of sample widgets in code and wires small click handlers to
 * them. Register hands the registry a callback that runs Build; Build creates the canvas and
 * scroll view, then adds the sections top to bottom. Most sections use Heading for a caption and
 * Row for a horizontal strip, and Checker supplies a generated texture. Handlers outlive Build, so
 * they capture references that are tested before use, or shared counters, and not the address of a
 * local. Event subscriptions are handed to holders obtained from the widgets' own objects.
 */
#include "scenes/GalleryScene.h"

#include "engine/core/Input.h"
#include "engine/core/SubscriptionHolder.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "localisation/LocalisationButton.h"
#include "localisation/LocalisationManager.h"
#include "localisation/LocalisationSimpleUI.h"
#include "localisation/UITranslate.h"
#include "ui/widgets/DebugManager.h"
#include "ui/widgets/DynamicGridFitter.h"
#include "ui/widgets/LoadingScreenManager.h"
#include "ui/widgets/PopUpMessage.h"
#include "ui/widgets/PupUpWindowManager.h"
#include "ui/widgets/TapEvents.h"
#include "ui/widgets/shrinkGrowAnim.h"

#include <memory>

namespace Zentrel::Scenes {

using Engine::Color;
using Engine::GameObject;
using Engine::TextAnchor;
using Engine::UiBuilder;
using Engine::Vector2;

namespace {

const Color kInk = Color::FromRGB(28, 32, 40);
const Color kAccent = Color::FromRGB(33, 99, 222);

// Makes a horizontal strip for side-by-side children. The height is given twice: as the box size
// and to the LayoutElement, from which the column's layout takes it, so both must stay equal. With
// forced expansion the children share out spare width, so the widths passed for buttons in a row
// are not necessarily their final widths.
GameObject* Row(GameObject* column, const std::string& name, float height, float spacing = 24) {
    auto* row = UiBuilder::Box(column, name, {960, height});
    row->AddComponent<Engine::LayoutElement>(height);
    auto* layout = row->AddComponent<Engine::HorizontalLayoutGroup>();
    layout->spacing = spacing;
    layout->childForceExpandWidth = true;
    return row;
}

// The text is shown as passed: no translation component is attached, so headings stay the same
// when the language changes.
Engine::Text* Heading(GameObject* column, const std::string& name, const std::string& text) {
    auto* label =
        UiBuilder::Label(column, name, text, 40, Color::FromRGB(96, 104, 118), TextAnchor::LowerLeft);
    label->fontStyle = Engine::FontStyle::Bold;
    return label;
}

// Fills a 64 by 64 texture with squares of 8 pixels, giving 8 squares each way, so the image pixel
// data can be judged without loading a file.
Engine::TexturePtr Checker() {
    auto tex = std::make_shared<Engine::Texture>(64, 64, "checker");
    auto& px = tex->pixels();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Integer division gives the square's column and row, and an odd sum means dark. Pixel
            // (8, 0) gives 1 + 0, dark; pixel (8, 8) gives 1 + 1, light.
            bool dark = ((x / 8) + (y / 8)) % 2;
            // Rows are stored one after another with four bytes per pixel. For x = 8, y = 1 the
            // index is (64 + 8) * 4 = 288, the first of that pixel's four channels.
            std::size_t i = (static_cast<std::size_t>(y) * 64 + x) * 4;
            px[i] = dark ? 40 : 240;
            px[i + 1] = dark ? 160 : 240;
            px[i + 2] = dark ? 120 : 240;
            px[i + 3] = 255;
        }
    // Comes after the last pixel write, as the loop changes the buffer directly and the texture is
    // told of it only here.
    tex->MarkChanged();
    return tex;
}

} // namespace

void GalleryScene::Register(Engine::SceneRegistry& registry) {
    registry.Register(Name, [](Engine::Scene& s) { Build(s); });
}

// The order of creation is the order on screen, because the sections are children of one vertical
// layout. To move a section, move its block. The scene parameter is unnamed because the objects
// are made through UiBuilder and GameObject instead.
void GalleryScene::Build(Engine::Scene&) {
    using namespace Vextan::Localisation;
    using namespace Vextan::PopUpUI;
    using namespace Zentrel::Framework::UI;

    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    GameObject* root = &canvas->gameObject();
    UiBuilder::Fill(UiBuilder::Panel(root, "Background"), Color::FromRGB(241, 243, 247));

    auto* scroll = UiBuilder::MakeScrollView(root, "Scroll", 22);
    UiBuilder::RectOf(&scroll->gameObject())->SetInsets(0, 0, 0, 0);
    GameObject* column = &scroll->content->gameObject();
    auto* layout = column->GetComponent<Engine::VerticalLayoutGroup>();
    layout->padding = {60, 60, 80, 80};
    // The column sets its children's heights from their layout values, which is why fixed-size
    // boxes below also get a LayoutElement.
    layout->childControlHeight = true;

    // The translation key is passed as the label's text, since UITranslate is added without
    // arguments. The subtitle below takes the other route: its label starts empty and the key goes
    // to the component inside a tag.
    auto* title = UiBuilder::Label(column, "Title", "GALLERY-TITLE", 72, kInk, TextAnchor::MiddleLeft);
    title->fontStyle = Engine::FontStyle::Bold;
    title->gameObject().AddComponent<UITranslate>();
    auto* subtitle =
        UiBuilder::Label(column, "Subtitle", "", 40, Color::FromRGB(80, 88, 100), TextAnchor::UpperLeft);
    subtitle->gameObject().AddComponent<LocalisationSimpleUI>(
        std::make_shared<LocalisationTextTag>("gallery-subtitle"));

    auto* languages = Row(column, "Languages", 120);
    // Each language is captioned in its own script and not translated, so it can be recognised
    // whichever language is active.
    auto* english = UiBuilder::MakeButton(languages, "English", "English", {300, 120});
    english->gameObject().AddComponent<LocalisationButton>("en-GB");
    auto* greek = UiBuilder::MakeButton(languages, "Greek", "Ελληνικά", {300, 120});
    greek->gameObject().AddComponent<LocalisationButton>("el-GR");

    Heading(column, "WidgetHeading", "App widgets");
    auto* appRow = Row(column, "AppWidgets", 120, 18);
    auto* popUp = UiBuilder::MakeButton(appRow, "PopUpButton", "Pop-up", {220, 120});
    // The text is looked up inside the handler, at each click, so it is not fixed to the language
    // that was active during Build.
    UiBuilder::OnClick(popUp, [] {
        std::make_shared<PopUpMessage>(Vextan::Localisation::LocalisationManager::T("MENU-HINT"))
            ->ShowMessage();
    });
    auto* dialogue = UiBuilder::MakeButton(appRow, "DialogueButton", "Input", {220, 120});
    // The callback receives the entered text and opens a second pop-up with it: entering Ann gives
    // "Hello, Ann!", and an empty entry gives "Hello, !".
    UiBuilder::OnClick(dialogue, [] {
        std::make_shared<PopUpMessage>(
            "Your name?",
            [](const std::string& name) {
                std::make_shared<PopUpMessage>("Hello, " + name + "!")->ShowMessage();
            },
            Engine::TextInput::ContentType::Standard)
            ->ShowMessage();
    });
    auto* loading = UiBuilder::MakeButton(appRow, "LoadingButton", "Loading", {220, 120});
    Engine::Ref<Engine::Button> loadingRef = loading;
    UiBuilder::OnClick(loading, [loadingRef] {
        LoadingScreenManager::ShowLoading();
        // The hide call is scheduled through the button itself with a delay of 2, so the handler
        // returns at once while the loading screen stays up.
        if (loadingRef) loadingRef->Invoke([] { LoadingScreenManager::HideLoading(); }, 2);
    });
    auto* log = UiBuilder::MakeButton(appRow, "LogButton", "Log", {220, 120});
    // Held through a shared pointer because the handler runs after Build has returned and captures
    // by value; the count lives as long as the handler does.
    auto lines = std::make_shared<int>(0);
    UiBuilder::OnClick(log, [lines] {
        // Without a DebugManager the click does nothing, and the line number does not advance
        // either. Otherwise each click logs a line, whether it shows or hides the log.
        if (!DebugManager::Instance()) return;
        DebugManager::Instance()->SetVisible(!DebugManager::Instance()->visible());
        DebugManager::Log("Gallery line " + std::to_string(++*lines));
    });

    Heading(column, "TextHeading", "Text");
    UiBuilder::Label(
        column, "RichText",
        "Plain, <b>bold</b> and <color=#2163de>coloured</color> text that wraps inside its rectangle. "
        "Ελληνικά: <b>Καλημέρα</b>, ΑΒΓΔ αβγδ άέήίόύώ.",
        44, kInk, TextAnchor::UpperLeft);

    Heading(column, "ButtonHeading", "Buttons");
    auto* buttons = Row(column, "Buttons", 130);
    auto* counter = UiBuilder::MakeButton(buttons, "CountButton", "Pressed 0", {300, 130});
    auto count = std::make_shared<int>(0);
    // Relies on MakeButton naming its caption object "Text"; the lookup result is used directly,
    // so a renamed child must be renamed here too.
    Engine::Ref<Engine::Text> counterLabel =
        counter->gameObject().FindChild("Text")->GetComponent<Engine::Text>();
    UiBuilder::OnClick(counter, [count, counterLabel] {
        // The count is raised before it is printed, so the first press turns "Pressed 0" into
        // "Pressed 1".
        if (counterLabel) counterLabel->SetText("Pressed " + std::to_string(++*count));
    });
    auto* disabled = UiBuilder::MakeButton(buttons, "DisabledButton", "Disabled", {300, 130});
    disabled->interactable = false;

    Heading(column, "InputHeading", "Text inputs");
    auto* user = UiBuilder::MakeInput(column, "UserInput", "USERNAME", {960, 120});
    // The placeholder carries the key, so it is the placeholder's object that gets UITranslate,
    // not the input's, whose text belongs to the user.
    user->placeholder->gameObject().AddComponent<UITranslate>();
    user->gameObject().AddComponent<Engine::LayoutElement>(120);
    auto* password = UiBuilder::MakeInput(column, "PasswordInput", "PASSWORD", {960, 120}, {0.5f, 0.5f}, {},
                                          Engine::TextInput::ContentType::Password);
    password->placeholder->gameObject().AddComponent<UITranslate>();
    password->gameObject().AddComponent<Engine::LayoutElement>(120);
    password->SetText("secret");
    auto* mail = UiBuilder::MakeInput(column, "EmailInput", "EMAIL", {960, 120}, {0.5f, 0.5f}, {},
                                      Engine::TextInput::ContentType::EmailAddress);
    mail->placeholder->gameObject().AddComponent<UITranslate>();
    mail->gameObject().AddComponent<Engine::LayoutElement>(120);
    auto* echo =
        UiBuilder::Label(column, "Echo", "", 36, Color::FromRGB(96, 104, 118), TextAnchor::MiddleLeft);
    Engine::Ref<Engine::Text> echoRef = echo;
    // Add takes over the subscription, which as a local would end with Build. The echo label is a
    // separate object from the input, hence the test before writing to it.
    Engine::SubscriptionHolder::On(user->gameObject())
        .Add(user->onValueChanged.Listen([echoRef](const std::string& v) {
            if (echoRef) echoRef->SetText("Typed: " + v);
        }));

    Heading(column, "ImageHeading", "Images");
    auto* images = Row(column, "Images", 200);
    UiBuilder::Fill(UiBuilder::Box(images, "Sliced", {200, 200}), kAccent, 48);
    auto* filledBox = UiBuilder::Box(images, "Filled", {200, 200});
    auto* filled = UiBuilder::Fill(filledBox, Color::FromRGB(232, 120, 40), 0);
    // The type is switched to Filled so that fillAmount applies, here showing 60 percent of the
    // image.
    filled->type = Engine::Image::Type::Filled;
    filled->fillAmount = 0.6f;
    auto* circle = UiBuilder::Box(images, "Circle", {200, 200});
    circle->AddComponent<Engine::Image>(UiBuilder::CircleSprite(), Color::FromRGB(40, 170, 110))
        ->preserveAspect = true;
    UiBuilder::Box(images, "Raw", {200, 200})->AddComponent<Engine::RawImage>(Checker());

    Heading(column, "FitterHeading", "Aspect ratio fitter (16:9) and grid fitter (3 columns)");
    auto* aspect = UiBuilder::Box(column, "Aspect", {960, 100});
    aspect->AddComponent<Engine::AspectRatioFitter>(
        Engine::AspectRatioFitter::AspectMode::WidthControlsHeight, 16.0f / 9.0f);
    UiBuilder::Fill(aspect, Color::FromRGB(52, 58, 70), 24);
    UiBuilder::Label(aspect, "Caption", "16 : 9", 56, Color::White());
    // The height the fitter derives from the width, repeated for the column's layout: 960 * 9 / 16
    // = 540. Change it together with the ratio above.
    aspect->AddComponent<Engine::LayoutElement>(960 * 9.0f / 16.0f);

    auto* grid = UiBuilder::Box(column, "Grid", {960, 400});
    auto* gridLayout = grid->AddComponent<Engine::GridLayoutGroup>();
    gridLayout->constraint = Engine::GridLayoutGroup::Constraint::FixedColumnCount;
    gridLayout->constraintCount = 3;
    gridLayout->spacing = {20, 20};
    // The 3 repeats constraintCount above; keep the two equal.
    grid->AddComponent<DynamicGridFitter>(0.6f, 3);
    for (int i = 0; i < 6; ++i) {
        auto* cell = UiBuilder::Box(grid, "Cell" + std::to_string(i), {100, 100});
        // The tint runs from (60, 110, 200) to (210, 110, 100) over the six cells. Red would pass
        // 255 from i = 7, so more cells need smaller steps.
        UiBuilder::Fill(cell, Color::FromRGB(60 + i * 30, 110, 200 - i * 20), 20);
        UiBuilder::Label(cell, "Text", std::to_string(i + 1), 48, Color::White());
    }

    Heading(column, "GroupHeading", "Canvas group at half alpha, not interactable");
    auto* group = Row(column, "Group", 120);
    // Alpha and interactability are set on the row and not on the button, unlike the disabled
    // button above, which switches off its own flag.
    auto* canvasGroup = group->AddComponent<Engine::CanvasGroup>();
    canvasGroup->alpha = 0.5f;
    canvasGroup->interactable = false;
    UiBuilder::MakeButton(group, "GroupButton", "In a group", {300, 120});

    auto* tapArea = UiBuilder::Box(column, "TapArea", {960, 140});
    tapArea->AddComponent<Engine::LayoutElement>(140);
    UiBuilder::Fill(tapArea, Color::White(), 24);
    auto* tapLabel =
        UiBuilder::Label(tapArea, "Text", "Tap or double-tap here; right-click for a menu", 38, kInk);
    auto* taps = tapArea->AddComponent<TapEvents>();
    Engine::Ref<Engine::Text> tapRef = tapLabel;
    // One holder keeps both tap subscriptions, tied to the tap area that raises the events.
    auto& tapWiring = Engine::SubscriptionHolder::On(*tapArea);
    tapWiring.Add(taps->OnSingleTap.Listen([tapRef] {
        if (tapRef) tapRef->SetText("Single tap");
    }));
    tapWiring.Add(taps->OnDoubleTap.Listen([tapRef] {
        if (tapRef) tapRef->SetText("Double tap");
    }));

    auto* swayBox = UiBuilder::Box(column, "Sway", {960, 100});
    swayBox->AddComponent<Engine::LayoutElement>(100);
    auto* swayLabel = UiBuilder::Label(swayBox, "Text", "↔ swaying", 44, kAccent);
    swayLabel->gameObject().AddComponent<shrinkGrowAnim>(40.0f);

    // A right-button press anywhere opens the context menu at the pointer; the window's own
    // release handling runs the entry under the pointer.
    auto* opener = GameObject::Create("MenuOpener", root);
    // Being local to Build, this type cannot use Build's local variables, so its handlers reach
    // only statics and globals. Update polls the button state and returns early unless the press
    // is reported.
    struct MenuOpener : Engine::Component {
        void Update() override {
            if (!Engine::Input::Current().WasMouseButtonPressed(1)) return;
            // ShowWindow receives a pointer to this list, and an entry may run after Update has
            // returned, so the list is static. It is built once, at the first right-button press.
            // The last entry has an empty action.
            static const std::vector<PopUpButtonInfo> entries = {
                {"Show a pop-up", [] { std::make_shared<PopUpMessage>("From the menu")->ShowMessage(); }},
                {"Toggle the log",
                 [] {
                     if (DebugManager::Instance())
                         DebugManager::Instance()->SetVisible(!DebugManager::Instance()->visible());
                 }},
                {"Nothing", {}}};
            PupUpWindowManager::ShowWindow(&entries, {Engine::Input::Current().mousePosition.x,
                                                      Engine::Input::Current().mousePosition.y});
        }
    };
    opener->AddComponent<MenuOpener>();
}

} // namespace Zentrel::Scenes
