/*
 * Builds the advert card as a canvas of its own and leaves the timing and the answer to the
 * HouseAdvertCard component on its root. Show asks the source for an advert only when no card is
 * up, and makes a canvas in either case, because the answer always comes from that component. No
 * pointer to the card is kept: FindCard searches the running engine for it each time.
 */
#include "engine/ui/HouseAdverts.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HouseAdvertCard.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiBuilder.h"

namespace Engine {

namespace {
// Above the app's screens and pop-ups, below the scene fader.
constexpr int CardSortingOrder = 80;

// Cards already marked for destruction are passed over, so a new advert can be shown as soon as
// the last one has answered, even if its object still exists.
GameObject* FindCard() {
    auto* engine = Engine::Instance();
    if (!engine) return nullptr;
    for (auto* card : engine->FindObjectsOfType<HouseAdvertCard>())
        if (!card->IsMarkedForDestroy() && !card->gameObject().IsMarkedForDestroy())
            return &card->gameObject();
    return nullptr;
}
} // namespace

HouseAdverts::~HouseAdverts() = default;

GameObject* HouseAdverts::card() const {
    return FindCard();
}

void HouseAdverts::Show(std::function<void(bool rewarded)> done) {
    std::optional<Advert> advert;
    // One card at a time: a second request while one shows is answered false, like no advert.
    if (!FindCard() && m_Source) advert = m_Source();

    auto* canvas = UiBuilder::MakeCanvas(CardName, CardSortingOrder);
    GameObject* root = &canvas->gameObject();
    auto* card = root->AddComponent<HouseAdvertCard>();
    card->done = std::move(done);
    card->secondsLeft = m_Seconds;
    // An advert without a cover picture counts as no advert.
    card->hasAdvert = advert.has_value() && advert->cover;
    if (!card->hasAdvert) {
        root->SetName(std::string(CardName) + "Unavailable");
        return; // answers on its first frame, so never inside this call
    }

    auto* backdrop = UiBuilder::Panel(root, "Backdrop");
    UiBuilder::Fill(backdrop, Color::FromRGB(16, 20, 32, 245));
    auto* frame = UiBuilder::Box(root, "Card", {900, 1400});
    UiBuilder::Fill(frame, Color::White(), 36);
    UiBuilder::Label(UiBuilder::Box(frame, "Heading", {820, 80}, {0.5f, 1}, {0, -50}), "Text",
                     advert->heading, 40, Color::FromRGB(94, 104, 125));
    auto* coverBox = UiBuilder::Box(frame, "Cover", {820, 820}, {0.5f, 1}, {0, -150});
    auto* cover = coverBox->AddComponent<RawImage>(advert->cover);
    (void)cover;
    UiBuilder::Label(UiBuilder::Box(frame, "ProductName", {820, 120}, {0.5f, 1}, {0, -990}), "Text",
                     advert->productName, 60, Color::FromRGB(27, 36, 56));
    card->countdownText = advert->countdownText;
    // Created empty; the card's Update fills in the text, so both countdownText and this label
    // have to be set on the card.
    card->countdownLabel =
        UiBuilder::Label(UiBuilder::Box(frame, "Countdown", {820, 80}, {0.5f, 0}, {0, 170}), "Text", "", 40,
                         Color::FromRGB(33, 99, 222));
    auto* close = UiBuilder::MakeButton(frame, "CloseButton", advert->closeLabel, {420, 110}, {0.5f, 0},
                                        {0, 40}, Color::FromRGB(226, 233, 248), Color::FromRGB(27, 36, 56));
    // The click handler holds a Ref and tests it, since the countdown may have removed the card
    // before a click is handled.
    Ref<HouseAdvertCard> cardRef(card);
    UiBuilder::OnClick(close, [cardRef] {
        if (cardRef) cardRef->Close();
    });
}

} // namespace Engine
