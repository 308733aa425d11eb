/*
 * Builds the product, shop, coupon, story and settings screens, together with the cards that fill
 * the three lists. Each build method creates a root under the canvas, adds the panel component to
 * the host, stores the widgets in the panel and returns with the root switched off. For a list the
 * panel gets the content object, a hidden template card and the function that made it, so cards
 * built later match the template. Details open in sheets laid over the list. Positions are sums of
 * fixed heights, so resizing one part means moving those below it.
 */
#include "scenes/CatalogueScreens.h"

#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "localisation/LocalisationButton.h"
#include "scenes/SceneWidgets.h"
#include "ui/widgets/ButtonRowFit.h"
#include "ui/widgets/CardWindow.h"

namespace Zentrel::Scenes {

using namespace Zentrel::Framework::UI;
using Engine::AspectRatioFitter;
using Engine::Color;
using Engine::GameObject;
using Engine::TextAnchor;
using Engine::UiBuilder;
using Engine::Vector2;

namespace {

using W = SceneWidgets;

// Used as the anchor of everything inside a card: x counts from the card's left edge and y from
// its top, so y values are negative going down.
constexpr Vector2 TopLeft{0, 1};
// The background of cards, sheets and language buttons. Inside TemplateCard the same name stands
// for the card's type and hides this constant.
constexpr Color Card = Color::White();
constexpr Color Placeholder = Color::FromRGB(226, 230, 238);
constexpr Color Sale = Color::FromRGB(214, 48, 49);
constexpr Color Shade = Color::FromRGB(15, 20, 35, 150);

// Inner width of a card in the column.
constexpr float CardInner = W::Column - 48;

// A scrolling list between the title and the back button; cards go under the returned content.
GameObject* List(GameObject* root) {
    auto* scroll = UiBuilder::MakeScrollView(root, "List", 28);
    // The equal side insets leave exactly W::Column in a parent 1080 wide, which is the width
    // CardObject gives its cards. The other two keep the list clear of the back button and the
    // title.
    UiBuilder::RectOf(&scroll->gameObject())
        ->SetInsets((1080 - W::Column) / 2, 290, (1080 - W::Column) / 2, 250);
    auto* content = scroll->gameObject().FindChild("Viewport/Content");
    // Leaves a margin below the last card, so that it can be scrolled clear of the list's edge. A
    // scroll view without this layout group is accepted and simply gets no margin.
    if (auto* layout = content->GetComponent<Engine::VerticalLayoutGroup>()) layout->padding.bottom = 28;
    return content;
}

// A text from the backend, shown as it came: no markup.
Engine::Text* Plain(GameObject* parent, const std::string& name, Vector2 size, Vector2 position,
                    float fontSize, Color color, bool bold = false,
                    TextAnchor align = TextAnchor::UpperLeft) {
    auto* box = UiBuilder::Box(parent, name, size, TopLeft, position);
    auto* text = UiBuilder::Label(box, "Text", "", fontSize, color, align);
    text->richText = false;
    // Long texts shrink to seven tenths of the wanted size at the least, so a name asked for at 44
    // goes down to 30.8.
    text->bestFit = true;
    text->minFontSize = fontSize * 0.7f;
    if (bold) text->fontStyle = Engine::FontStyle::Bold;
    return text;
}

// A framed picture that keeps its proportions: hidden until there is a picture to show.
struct Picture {
    GameObject* frame;
    Engine::RawImage* image;
    AspectRatioFitter* fitter;
};
// The frame is a coloured box with a mask, and the picture is its child. With EnvelopeParent the
// picture covers the whole frame and the mask cuts off what sticks out; with FitInParent all of it
// shows and the frame's colour fills the rest.
Picture Framed(GameObject* parent, const std::string& name, Vector2 size, Vector2 anchor, Vector2 position,
               AspectRatioFitter::AspectMode mode, float radius = 20) {
    Picture p;
    p.frame = UiBuilder::Box(parent, name + "Frame", size, anchor, position);
    UiBuilder::Fill(p.frame, Placeholder, radius);
    p.frame->AddComponent<Engine::RectMask2D>();
    auto* picture = UiBuilder::Panel(p.frame, name);
    p.image = picture->AddComponent<Engine::RawImage>();
    // Starts with the frame's own proportions: a cover of 330 by 220 begins at 1.5.
    p.fitter = picture->AddComponent<AspectRatioFitter>(mode, size.x / size.y);
    // Only the picture is switched off, so the placeholder colour of the frame keeps its place in
    // the layout. Whoever sets a picture has to switch this object on.
    picture->SetActive(false);
    return p;
}

// The picture at the head of a sheet.
Picture SheetPicture(GameObject* sheet, float height) {
    return Framed(sheet, "Picture", {W::Column - 60, height}, W::Top, {0, -40},
                  AspectRatioFitter::AspectMode::FitInParent, 24);
}

// A bold line from the backend in `box`, shown as it came and shrunk to fit.
Engine::Text* BoldPlain(GameObject* box, float fontSize, Color color) {
    auto* text = UiBuilder::Label(box, "Text", "", fontSize, color);
    text->fontStyle = Engine::FontStyle::Bold;
    text->richText = false;
    text->bestFit = true;
    return text;
}

// Used for the buttons inside cards. The defaults give the quieter colours; the card's leading
// action passes W::Primary with white lettering instead.
Engine::Button* Small(GameObject* parent, const std::string& name, const std::string& key, Vector2 size,
                      Vector2 position, Color background = W::Secondary, Color ink = W::Primary) {
    auto* button = W::KeyButton(parent, name, key, size, TopLeft, position, background, ink);
    if (auto* label = button->gameObject().GetComponentInChildren<Engine::Text>(true)) {
        // One line that shrinks: a long translation must not break inside a word.
        label->fontSize = 34;
        label->minFontSize = 20;
        label->wrap = false;
        // Narrow margins: the rounded ends leave room enough, and the row's width is tight.
        label->rectTransform().SetInsets(8, 4, 8, 4);
    }
    return button;
}

// The buttons share the row by what their labels need, in whichever language.
void FitRow(GameObject* card, std::vector<Engine::Ref<Engine::Button>> buttons, float left, float width,
            float gap) {
    // left and width describe the strip the buttons may use, measured like their x positions from
    // the card's left edge. The even widths the buttons were built with are only a starting point.
    auto* row = card->AddComponent<ButtonRowFit>();
    row->buttons = std::move(buttons);
    row->left = left;
    row->width = width;
    row->gap = gap;
}

GameObject* CardObject(GameObject* container, const std::string& name, float height) {
    auto* card = GameObject::Create(name, container);
    // The height is set on the rectangle and again as the preferred height of the layout element,
    // which is what the list's layout group goes by. BuildProducts reads it back from there.
    UiBuilder::RectOf(card)->sizeDelta = {W::Column, height};
    card->AddComponent<Engine::LayoutElement>(height);
    UiBuilder::Fill(card, Card, 28);
    return card;
}

// The card a panel copies for each entry: built once under the list, hidden.
template <typename Card>
Card* TemplateCard(Card* (*make)(GameObject*), GameObject* content, const std::string& name) {
    auto* card = make(content);
    // The maker names every card alike, for instance "Product"; the new name tells the template
    // from the live cards beside it under the same content.
    card->gameObject().SetName(name);
    card->gameObject().SetActive(false);
    return card;
}

// A sheet over the list: a shaded backdrop, a white card, a close button at its foot.
GameObject* Sheet(GameObject* root, const std::string& name, float height, Engine::Button** close) {
    auto* view = UiBuilder::Panel(root, name);
    UiBuilder::Fill(view, Shade);
    // The callers find this box again with FindChild("Sheet") and add their content to it, so its
    // name must not change.
    auto* sheet = UiBuilder::Box(view, "Sheet", {W::Column + 40, height}, W::Middle, {0, 40});
    UiBuilder::Fill(sheet, Card, 36);
    *close =
        W::Shortcut(W::KeyButton(sheet, "CloseButton", "CLOSE", {W::Column - 80, 120}, W::Bottom, {0, 40}),
                    Engine::Key::Escape);
    // The view is returned hidden, while the button comes back through close, which must not be
    // null because it is written without a test.
    view->SetActive(false);
    return view;
}

} // namespace

// The height adds up as 24 + 220 + 24 + 84 + 24 = 376: margin, cover, gap, button row, margin. The
// panel uses this function as its card factory, and BuildProducts makes the template with it.
Product* CatalogueScreens::MakeProductCard(GameObject* container) {
    constexpr float coverW = 330, coverH = 220, pad = 24;
    auto* object = CardObject(container, "Product", pad + coverH + 24 + 84 + pad);
    auto* card = object->AddComponent<Product>();
    auto cover = Framed(object, "Cover", {coverW, coverH}, TopLeft, {pad, -pad},
                        AspectRatioFitter::AspectMode::EnvelopeParent);
    card->m_ProductImage = cover.image;
    card->m_Fitter = cover.fitter;
    // A child of the frame and not of the picture, so the discount stays visible while the picture
    // is still switched off.
    auto* badge = UiBuilder::Box(cover.frame, "DiscountBadge", {120, 58}, TopLeft, {12, -12});
    UiBuilder::Fill(badge, Sale, 29);
    auto* discount = UiBuilder::Label(badge, "Text", "", 34, Color::White());
    discount->fontStyle = Engine::FontStyle::Bold;
    discount->richText = false;
    card->m_ProductDiscount = discount;
    // The text column begins 28 right of the cover, at 24 + 330 + 28 = 382, and ends 24 before the
    // card's right edge.
    const float textX = pad + coverW + 28, textW = W::Column - textX - pad;
    card->m_ProductNameLabel = Plain(object, "Name", {textW, 150}, {textX, -pad}, 44, W::Ink, true);
    // Starts at 184 from the top, 10 below the name, and is 60 high, so it ends at 244, level with
    // the bottom of the cover.
    card->m_ProductDescriptionLabel =
        Plain(object, "Description", {textW, 60}, {textX, -pad - 160}, 32, W::Muted);

    // Five buttons and four gaps fill CardInner exactly. Adding or removing a button means
    // changing both the 4 and the 5.
    const float rowY = -(pad + coverH + 24), gap = 12, buttonW = (CardInner - 4 * gap) / 5;
    // The left edge of button i, counted from 0. If CardInner were 948, each button would be 180
    // wide and they would start at 24, 216, 408, 600 and 792; the last would end at 972, which is
    // 24 + 948.
    auto x = [&](int i) { return pad + i * (buttonW + gap); };
    card->m_MinigameButton =
        Small(object, "PlayButton", "PRODUCT-PLAY", {buttonW, 84}, {x(0), rowY}, W::Primary, Color::White());
    card->m_StoryButton = Small(object, "StoryButton", "PRODUCT-STORY", {buttonW, 84}, {x(1), rowY});
    card->m_ProductInfoButton = Small(object, "InfoButton", "PRODUCT-INFO", {buttonW, 84}, {x(2), rowY});
    card->m_DiscountButton = Small(object, "DiscountButton", "PRODUCT-DISCOUNT", {buttonW, 84}, {x(3), rowY});
    card->m_ShopsButton = Small(object, "ShopsButton", "SHOPS", {buttonW, 84}, {x(4), rowY});
    // Called once all five buttons exist, with the same margin and width as the even layout above,
    // so the fitted row keeps to the same strip.
    FitRow(object,
           {card->m_MinigameButton, card->m_StoryButton, card->m_ProductInfoButton, card->m_DiscountButton,
            card->m_ShopsButton},
           pad, CardInner, gap);
    return card;
}

// Holds the scrolling list and two sheets over it, one with the product's description and one with
// its discount code. The list is the only one of the three here that gets a CardWindow.
ProductsPanel* CatalogueScreens::BuildProducts(GameObject* canvas, GameObject* host) {
    auto* root = W::Screen(canvas, "ProductsPanel");
    auto* panel = host->AddComponent<ProductsPanel>();
    panel->m_ProductsPanel = root;
    W::Title(root, "PRODUCTS", -110);
    auto* content = List(root);
    panel->m_ProductsContainer = content;
    panel->m_CardFactory = &CatalogueScreens::MakeProductCard;
    auto* tmpl = TemplateCard(&CatalogueScreens::MakeProductCard, content, "ProductTemplate");
    // A catalogue can be long: only the cards near the screen take part in layout and drawing.
    auto* window = content->AddComponent<CardWindow>();
    // The content sits directly under the scroll view's "Viewport", so its parent is the visible
    // part of the list.
    window->m_Viewport = UiBuilder::RectOf(content->parent());
    window->m_Layout = content->GetComponent<Engine::VerticalLayoutGroup>();
    // Taken from the template instead of being written out again, so it follows a change in
    // MakeProductCard. The window gets one height for all cards, so product cards must not differ
    // in height. CardObject always adds the layout element, which is why the pointer is not
    // tested.
    window->m_CardHeight = tmpl->gameObject().GetComponent<Engine::LayoutElement>()->preferredHeight;
    panel->m_CardWindow = window;
    panel->m_ProductTemplate = tmpl;
    panel->m_ProductsCancelButton = W::Back(root, "BackButton");

    Engine::Button* close = nullptr;
    auto* info = Sheet(root, "ProductInfoPanel", 1500, &close);
    auto* sheet = info->FindChild("Sheet");
    // The picture ends at 40 + 560 = 600 from the sheet's top and the text runs from 640 to 1320.
    // The close button begins at 1500 - 160 = 1340, so 20 stay free between them.
    auto picture = SheetPicture(sheet, 560);
    auto* textBox = UiBuilder::Box(sheet, "Description", {W::Column - 80, 680}, W::Top, {0, -640});
    auto* text = UiBuilder::Label(textBox, "Text", "", 40, W::Ink, TextAnchor::UpperLeft);
    text->bestFit = true;
    text->minFontSize = 28;
    panel->m_ProductInfoPanel = info;
    panel->m_CloseProductInfoButton = close;
    panel->m_ProductInfoImage = picture.image;
    panel->m_ProductInfoImageFitter = picture.fitter;
    panel->m_ProductInfoText = text;

    // Overwrites close with the second sheet's button; the first one must already be stored in the
    // panel by now, as it is above.
    auto* discount = Sheet(root, "ProductDiscountPanel", 1300, &close);
    sheet = discount->FindChild("Sheet");
    auto discountPicture = SheetPicture(sheet, 500);
    // The hint runs from 580 to 690 and the code box from 720 to 870, below a picture that ends at
    // 540.
    auto* hintBox = UiBuilder::Box(sheet, "Hint", {W::Column - 80, 110}, W::Top, {0, -580});
    W::Translated(UiBuilder::Label(hintBox, "Text", "DISCOUNT-CODE-HINT", 38, W::Muted));
    auto* codeBox = UiBuilder::Box(sheet, "Code", {W::Column - 80, 150}, W::Top, {0, -720});
    UiBuilder::Fill(codeBox, W::Secondary, 24);
    // The code comes from the backend and can be longer than the box, so it starts large and
    // shrinks to fit.
    auto* code = BoldPlain(codeBox, 72, W::Primary);
    panel->m_ProductDiscountPanel = discount;
    panel->m_CloseProductDiscountButton = close;
    panel->m_ProductDiscountImage = discountPicture.image;
    panel->m_ProductDiscountImageFitter = discountPicture.fitter;
    panel->m_ProductDiscountText = code;
    root->SetActive(false);
    return panel;
}

Shop* CatalogueScreens::MakeShopCard(GameObject* container) {
    constexpr float pad = 28;
    auto* object = CardObject(container, "Shop", 340);
    auto* card = object->AddComponent<Shop>();
    // CardInner allows for margins of 24, while this card uses 28 on both sides; the 8 taken off
    // makes up the difference.
    card->m_ShopNameLabel = Plain(object, "Name", {CardInner - 8, 64}, {pad, -pad}, 46, W::Ink, true);
    card->m_ShopCategory = Plain(object, "Category", {CardInner - 8, 48}, {pad, -pad - 72}, 34, W::Primary);
    card->m_ShopAddressLabel = Plain(object, "Address", {CardInner - 8, 56}, {pad, -pad - 126}, 36, W::Muted);
    // Three buttons and two gaps fill the width between the margins. The row starts at 340 - 28 -
    // 90 = 222 from the top and ends at 312, which leaves the margin of 28 below; the address
    // above it ends at 210.
    const float gap = 16, buttonW = (W::Column - 2 * pad - 2 * gap) / 3, rowY = -(340 - pad - 90);
    card->m_ShopMap = Small(object, "MapButton", "MAP", {buttonW, 90}, {pad, rowY});
    card->m_ShopPhone = Small(object, "PhoneButton", "CALL", {buttonW, 90}, {pad + buttonW + gap, rowY});
    card->m_ShopInfoButton = Small(object, "InfoButton", "INFO", {buttonW, 90},
                                   {pad + 2 * (buttonW + gap), rowY}, W::Primary, Color::White());
    return card;
}

// Follows the same pattern as the products, but without a CardWindow, so all shop cards stay in
// the layout however long the list is.
ShopsPanel* CatalogueScreens::BuildShops(GameObject* canvas, GameObject* host) {
    auto* root = W::Screen(canvas, "ShopsPanel");
    auto* panel = host->AddComponent<ShopsPanel>();
    panel->m_ShopsPanel = root;
    W::Title(root, "SHOPS", -110);
    auto* content = List(root);
    panel->m_ShopsContainer = content;
    panel->m_CardFactory = &CatalogueScreens::MakeShopCard;
    panel->m_ShopTemplate = TemplateCard(&CatalogueScreens::MakeShopCard, content, "ShopTemplate");
    panel->m_ShopsCancelButton = W::Back(root, "BackButton");

    Engine::Button* close = nullptr;
    auto* info = Sheet(root, "ShopInfoPanel", 1400, &close);
    auto* sheet = info->FindChild("Sheet");
    auto picture = SheetPicture(sheet, 520);
    // Below the picture, which ends at 560, the name runs from 600 to 690 and the description from
    // 710 to 1210. The close button begins at 1400 - 160 = 1240.
    auto* nameBox = UiBuilder::Box(sheet, "Name", {W::Column - 80, 90}, W::Top, {0, -600});
    auto* name = BoldPlain(nameBox, 54, W::Ink);
    auto* descriptionBox = UiBuilder::Box(sheet, "Description", {W::Column - 80, 500}, W::Top, {0, -710});
    auto* description = UiBuilder::Label(descriptionBox, "Text", "", 40, W::Ink, TextAnchor::UpperLeft);
    description->richText = false;
    description->bestFit = true;
    description->minFontSize = 28;
    panel->m_ShopInfoPanel = info;
    panel->m_ShopInfoCancelButton = close;
    panel->m_ShopImage = picture.image;
    panel->m_ShopImageFitter = picture.fitter;
    panel->m_ShopName = name;
    panel->m_ShopInfo = description;
    root->SetActive(false);
    return panel;
}

// The square cover sets the height: 264 plus two margins of 24 makes 312. The texts and buttons
// share the space to its right.
Coupon* CatalogueScreens::MakeCouponCard(GameObject* container) {
    constexpr float pad = 24, side = 264;
    auto* object = CardObject(container, "Coupon", side + 2 * pad);
    auto* card = object->AddComponent<Coupon>();
    auto cover = Framed(object, "Cover", {side, side}, TopLeft, {pad, -pad},
                        AspectRatioFitter::AspectMode::EnvelopeParent);
    // The panel's card gets both layers: this is the coloured box that Framed puts behind the
    // picture, and m_Cover is the picture itself.
    card->m_ProductImage = cover.frame->GetComponent<Engine::Image>();
    card->m_Cover = cover.image;
    card->m_CoverFitter = cover.fitter;
    const float textX = pad + side + 28, textW = W::Column - textX - pad;
    // The name and the discount share one line, 72 to 28 in a hundred. The discount is aligned to
    // the right, so it ends at the margin whatever its length.
    card->m_ProductNameLabel = Plain(object, "Name", {textW * 0.72f, 56}, {textX, -pad}, 40, W::Ink, true);
    card->m_Discount = Plain(object, "Discount", {textW * 0.28f, 56}, {textX + textW * 0.72f, -pad}, 40, Sale,
                             true, TextAnchor::UpperRight);
    card->m_Code = Plain(object, "Code", {textW, 60}, {textX, -pad - 62}, 44, W::Primary, true);
    card->m_Details = Plain(object, "Details", {textW, 44}, {textX, -pad - 128}, 30, W::Muted);
    // Two buttons with a gap of 16 fill the text column. The row starts at 24 + 264 - 84 = 204
    // from the top and ends at 288, level with the bottom of the cover; the details above it end
    // at 196.
    const float buttonW = (textW - 16) / 2, rowY = -(pad + side - 84);
    card->m_MinigameButton =
        Small(object, "PlayButton", "PRODUCT-PLAY", {buttonW, 84}, {textX, rowY}, W::Primary, Color::White());
    card->m_StoryButton =
        Small(object, "StoryButton", "PRODUCT-STORY", {buttonW, 84}, {textX + buttonW + 16, rowY});
    return card;
}

// Besides the list there is a note for when there is nothing to show. It sits under the root and
// not in the list's content, so it takes no part in the card layout.
CouponsPanel* CatalogueScreens::BuildCoupons(GameObject* canvas, GameObject* host) {
    auto* root = W::Screen(canvas, "CouponsPanel");
    auto* panel = host->AddComponent<CouponsPanel>();
    panel->m_CouponsPanel = root;
    W::Title(root, "COUPONS", -110);
    auto* content = List(root);
    panel->m_CouponsContainer = content;
    panel->m_CardFactory = &CatalogueScreens::MakeCouponCard;
    panel->m_CouponTemplate = TemplateCard(&CatalogueScreens::MakeCouponCard, content, "CouponTemplate");
    auto* none = UiBuilder::Box(root, "NoCouponsLabel", {W::Column, 300}, W::Middle, {0, 120});
    W::Translated(UiBuilder::Label(none, "Text", "NO-COUPONS", 44, W::Muted));
    // Hidden at first, so that the screen does not claim there are no coupons before the panel
    // knows.
    none->SetActive(false);
    panel->m_NoCouponsLabel = none;
    panel->m_CouponsCancelButton = W::Back(root, "BackButton");
    root->SetActive(false);
    return panel;
}

// One column from top to bottom: hint 240 to 340, picture 360 to 1060, caption 1100 to 1230, pick
// button 1270 to 1400, post button 1430 to 1570, progress 1600 to 1680. A higher element pushes
// all those below it.
StoryPanel* CatalogueScreens::BuildStory(GameObject* canvas, GameObject* host) {
    auto* root = W::Screen(canvas, "StoryPanel");
    auto* panel = host->AddComponent<StoryPanel>();
    panel->m_StoryPanel = root;
    W::Title(root, "STORY", -110);
    auto* hintBox = UiBuilder::Box(root, "Hint", {W::Column, 100}, W::Top, {0, -240});
    // The panel writes the hint: it names the photo size limit, which the backend states.
    auto* hint = UiBuilder::Label(hintBox, "Text", "", 36, W::Muted);
    // The wording and its length change with the language and the size limit, so the text may
    // shrink from 36 to 24 to stay in its box.
    hint->bestFit = true;
    hint->minFontSize = 24;
    panel->m_HintText = hint;
    // FitInParent shows the whole chosen photo without cropping, whereas the covers on the cards
    // are cut to fill their frames.
    auto preview = Framed(root, "GalleryImage", {W::Column, 700}, W::Top, {0, -360},
                          AspectRatioFitter::AspectMode::FitInParent, 28);
    panel->m_GalleryImage = preview.image;
    panel->m_Fitter = preview.fitter;
    panel->m_StoryText = W::Input(root, "CaptionField", "CAPTION", {W::Column, 130}, W::Top, {0, -1100});
    panel->m_PickImageFromGalleryButton =
        W::KeyButton(root, "PickPhotoButton", "PICK-PHOTO", {W::Column, 130}, W::Top, {0, -1270},
                     W::Secondary, W::Primary);
    panel->m_SaveStoryButton =
        W::Shortcut(W::KeyButton(root, "PostButton", "POST-STORY", {W::Column, 140}, W::Top, {0, -1430}),
                    Engine::Key::Enter);
    auto* progressBox = UiBuilder::Box(root, "UploadProgress", {W::Column, 80}, W::Top, {0, -1600});
    // Starts empty, so nothing is seen here until the panel writes the progress of an upload.
    panel->m_ProgressText = UiBuilder::Label(progressBox, "Text", "", 38, W::Primary);
    panel->m_CancelStoryButton = W::Back(root, "BackButton");

    // Where no file chooser answers: the pictures of the user's pictures folder, by name.
    Engine::Button* closeList = nullptr;
    auto* list = Sheet(root, "PictureList", 1500, &closeList);
    auto* listSheet = list->FindChild("Sheet");
    auto* listTitle = UiBuilder::Box(listSheet, "Title", {W::Column - 80, 100}, W::Top, {0, -30});
    W::Translated(UiBuilder::Label(listTitle, "Text", "STORY-PICK-FROM-FOLDER", 48, W::Ink))->fontStyle =
        Engine::FontStyle::Bold;
    auto* scroll = UiBuilder::MakeScrollView(listSheet, "Files", 16);
    // The close button takes 40 + 120 = 160 from the sheet's foot and the title 30 + 100 = 130
    // from its top. The insets of 190 and 150 keep the file list clear of both, by 30 and 20.
    UiBuilder::RectOf(&scroll->gameObject())->SetInsets(40, 190, 40, 150);
    panel->m_PictureList = list;
    panel->m_PictureListContent = scroll->gameObject().FindChild("Viewport/Content");
    panel->m_PictureListCloseButton = closeList;
    // Called by the panel for a file name, with the parent to put the button under. It captures
    // nothing, so it stays valid after this method has returned.
    panel->m_PictureButtonFactory = [](GameObject* parent, const std::string& fileName) {
        auto* button = UiBuilder::MakeButton(parent, "Picture", fileName, {W::Column - 80, 110}, W::Top, {},
                                             W::Secondary, W::Ink);
        // Repeats the button's height of 110 for the layout group, which arranges the list by
        // preferred heights.
        button->gameObject().AddComponent<Engine::LayoutElement>(110.0f);
        if (auto* label = button->gameObject().GetComponentInChildren<Engine::Text>(true)) {
            // A file's name, shown as it is.
            label->richText = false;
            // A long file name stays on one line and shrinks to 24 at the least instead of
            // breaking.
            label->wrap = false;
            label->bestFit = true;
            label->minFontSize = 24;
        }
        return button;
    };
    root->SetActive(false);
    return panel;
}

// Offers one row for each language, with a round mark on the chosen one. The panel component is
// added first because each row's LocalisationButton is given a pointer to it.
SettingsPanel* CatalogueScreens::BuildSettings(GameObject* canvas, GameObject* host) {
    auto* root = W::Screen(canvas, "SettingsPanel");
    auto* panel = host->AddComponent<SettingsPanel>();
    panel->m_SettingsPanel = root;
    W::Title(root, "SETTINGS", -110);
    W::Title(root, "LANGUAGE", -280, 48, W::Muted);
    // Builds one row and returns its mark for the panel to keep. A further language takes another
    // call, 180 lower than the last, and a member in the panel for its mark. The row is 150 high,
    // which leaves 30 between rows.
    auto language = [&](const std::string& name, const std::string& key, const std::string& culture,
                        float y) {
        auto* button = W::KeyButton(root, name, key, {W::Column, 150}, W::Top, {0, y}, Card, W::Ink);
        // Anchored to the middle of the button's right edge and moved 40 inwards. A size of 72
        // with a radius of 36 makes it round.
        auto* markBox = UiBuilder::Box(&button->gameObject(), "Selected", {72, 72}, {1, 0.5f}, {-40, 0});
        auto* mark = UiBuilder::Fill(markBox, W::Primary, 36);
        auto* tick = UiBuilder::Label(markBox, "Text", "✓", 44, Color::White());
        tick->fontStyle = Engine::FontStyle::Bold;
        // All marks start hidden, since the current language is not looked up here; the panel has
        // to switch on the matching one. What it gets is the mark's image, while the tick is a
        // child of the same box and appears with it.
        markBox->SetActive(false);
        button->gameObject().AddComponent<Vextan::Localisation::LocalisationButton>(culture, panel);
        return mark;
    };
    panel->m_SelectedEnGB = language("EnglishButton", "ENGLISH", "en-GB", -400);
    panel->m_SelectedElGR = language("GreekButton", "GREEK", "el-GR", -580);
    panel->m_CancelButton = W::Back(root, "BackButton");
    root->SetActive(false);
    return panel;
}

} // namespace Zentrel::Scenes
