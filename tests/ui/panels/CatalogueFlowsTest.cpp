// The catalogue screens end to end on the headless engine against the demo backend over
// loopback: products and their cards, shops and the filter of a product, coupons, the story and
// the choice of language.
#include "AmbiguousPaths.h"
#include "CatalogueFixture.h"
#include "core/MessageType.h"
#include "engine/core/MessageBus.h"
#include "engine/device/UrlOpener.h"
#include "engine/ui/ScrollRect.h"
#include "localisation/LocalisationButton.h"
#include "ui/panels/CouponWallet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace {

using Vextan::Localisation::LocalisationManager;
using Zentrel::Framework::Data::SavedData;
using Zentrel::Framework::UI::CouponWallet;
using ZentrelTest::PumpUntil;
using ZentrelTest::SettleQuiet;

// The tests on this fixture play through the catalogue screens against a demo backend whose
// catalogue is known, so the expected texts and counts are read from the same JSON the backend was
// started with. Changes to that JSON must be made before SignedInOn, which starts the backend and
// the app and signs in. Lists and pictures arrive later, so a test presses a button, pumps frames
// until a condition holds and only then reads the cards. Cards are made anew when a list is opened
// again, so pointers to them should be fetched after each opening.
class CatalogueFlowsTest : public ZentrelTest::CatalogueFixture {
protected:
    // Waits for both the first cards and the end of the loading overlay. Covers come later and
    // need AllCoversIn. A failed ASSERT leaves only this helper, and the test that called it
    // carries on.
    void OpenProducts() {
        Menu()->m_OpenProductsButton->Press();
        ASSERT_TRUE(PumpUntil([&] { return !Products()->m_Products.empty() && !Loading(); }));
    }
    // Looks a card up by product id, not by position, and gives null when no living card has that
    // id.
    Zentrel::Framework::UI::Product* Card(int productId) {
        for (auto& c : Products()->m_Products)
            if (c && c->m_Id == productId) return c.Get();
        return nullptr;
    }
    // The count must match exactly, so a test with a product that has no cover passes one less
    // than the number of products.
    bool AllCoversIn(int expected) {
        int n = 0;
        for (auto& c : Products()->m_Products)
            if (c && c->m_ProductTexture) ++n;
        return n == expected;
    }
};

// The first half compares each card with its catalogue entry. The second half presses the info,
// story and play buttons and checks what each leaves behind for the next screen.
TEST_F(CatalogueFlowsTest, ProductCardsShowTheCatalogueAndTheirButtonsLeadWhereTheySay) {
    auto seed = Seed();
    SignedInOn(seed);
    OpenProducts();
    auto* panel = Products();
    const auto& products = seed["products"];
    // This must stop the test when it fails, because the loop below uses the same index for the
    // cards and the catalogue entries.
    ASSERT_EQ(panel->m_Products.size(), products.size());
    EXPECT_TRUE(MenuShown()) << "the menu stays beneath a panel opened from its button";
    EXPECT_FALSE(panel->m_ProductTemplate->gameObject().IsActiveSelf());
    // LiveChildren skips the template, so the count equals the number of products and shows that
    // no stray card is left in the container.
    EXPECT_EQ(LiveChildren(panel->m_ProductsContainer.Get()), static_cast<int>(products.size()));
    for (std::size_t i = 0; i < products.size(); ++i) {
        auto* card = panel->m_Products[i].Get();
        const auto& p = products[i];
        EXPECT_EQ(card->m_Id, p["id"].get<int>());
        EXPECT_EQ(card->m_ProductNameLabel->text(), p["texts"]["en-GB"]["name"].get<std::string>());
        // Its own description, not a hint that every card shares.
        EXPECT_EQ(
            card->m_ProductDescriptionLabel->text(),
            Zentrel::Framework::UI::Product::CardDescription(p["texts"]["en-GB"]["info"].get<std::string>()));
        EXPECT_NE(card->m_ProductDescriptionLabel->text(), LocalisationManager::T("PRODUCT-CARD-HINT"));
        const int discount = p["discount"];
        // A discount of 10 reads "10%". With 0 the label is empty, and the object around it is
        // hidden too, so no empty badge remains on the card.
        EXPECT_EQ(card->m_ProductDiscount->text(), discount >= 1 ? std::to_string(discount) + "%" : "");
        EXPECT_EQ(card->m_ProductDiscount->gameObject().parent()->IsActiveSelf(), discount >= 1);
        EXPECT_EQ(card->m_ShopsButton->interactable, !p["storeIds"].empty());
        EXPECT_FALSE(card->m_ProductImage->gameObject().IsActiveSelf()) << "covers wait for their pictures";
    }
    ASSERT_TRUE(PumpUntil([&] { return AllCoversIn(static_cast<int>(products.size())); }));
    for (auto& card : panel->m_Products) {
        EXPECT_TRUE(card->m_ProductImage->gameObject().IsActiveSelf());
        EXPECT_EQ(card->m_ProductImage->texture, card->m_ProductTexture);
        // 480 by 320 gives a ratio of 1.5. The fitter has to take it from the picture that
        // arrived, or the cover would be stretched.
        EXPECT_FLOAT_EQ(card->m_Fitter->aspectRatio, 480.0f / 320.0f);
    }

    // Info: the bold name, an empty line, the description, and the cover.
    auto* first = panel->m_Products[0].Get();
    first->m_ProductInfoButton->Press();
    EXPECT_TRUE(panel->m_ProductInfoPanel->IsActiveSelf());
    EXPECT_EQ(panel->m_ProductInfoText->text(),
              "<b>" + products[0]["texts"]["en-GB"]["name"].get<std::string>() + "</b>\n\n" +
                  products[0]["texts"]["en-GB"]["info"].get<std::string>());
    // The info view shows the very texture the card already holds.
    EXPECT_EQ(panel->m_ProductInfoImage->texture, first->m_ProductTexture);
    panel->m_CloseProductInfoButton->Press();
    EXPECT_FALSE(panel->m_ProductInfoPanel->IsActiveSelf());

    // Story: the product is remembered and the story panel opens without the menu.
    first->m_StoryButton->Press();
    // Despite its name, StoryCouponId holds a product id, the same number the card carries.
    EXPECT_EQ(SavedData::StoryCouponId(), first->m_Id);
    EXPECT_TRUE(Story()->m_StoryPanel->IsActiveSelf());
    EXPECT_FALSE(MenuShown());
    EXPECT_FALSE(panel->m_ProductsPanel->IsActiveSelf());

    // Play: the product and its cover go to the game.
    Menu()->EnableProducts();
    // The list is opened again, so its covers have to arrive again. Without this wait the card's
    // texture and the remembered game image could both be null, and comparing them would prove
    // nothing.
    ASSERT_TRUE(PumpUntil([&] { return AllCoversIn(static_cast<int>(products.size())); }));
    // The card is looked up after the reopening, since a pointer taken before the panel was left
    // may belong to a card that is gone.
    auto* played = Card(products[1]["id"]);
    played->m_MinigameButton->Press();
    EXPECT_EQ(SavedData::MinigameCouponId(), played->m_Id);
    EXPECT_EQ(SavedData::MinigameImage(), played->m_ProductTexture);
}

// Cards far from the screen are switched off to save work. The test checks that this is not
// visible in the layout: the list keeps its length and the last card its place.
TEST_F(CatalogueFlowsTest, OnlyCardsNearTheScreenTakePartAndScrollingBringsTheOthers) {
    auto seed = Seed();
    SignedInOn(seed);
    OpenProducts();
    engine->Step();
    auto& cards = Products()->m_Products;
    auto* scroll = Products()->m_ProductsContainer->parent()->parent()->GetComponent<Engine::ScrollRect>();
    ASSERT_TRUE(scroll);
    auto* content = Products()->m_ProductsContainer->GetComponent<Engine::RectTransform>();
    // The height is taken while the last card is still off, and compared again at the other end of
    // the list, where the first card is off instead.
    const float fullHeight = content->size().y;
    EXPECT_TRUE(cards.front()->gameObject().IsActiveSelf());
    EXPECT_FALSE(cards.back()->gameObject().IsActiveSelf()) << "a card two screens down waits";

    scroll->SetVerticalNormalizedPosition(0); // the end of the list
    engine->Step();
    engine->Step();
    EXPECT_TRUE(cards.back()->gameObject().IsActiveSelf());
    EXPECT_FALSE(cards.front()->gameObject().IsActiveSelf());
    EXPECT_FLOAT_EQ(content->size().y, fullHeight) << "the list keeps its length while windowed";
    // The last card sits where it would with every card laid out.
    auto* last = cards.back()->gameObject().GetComponent<Engine::RectTransform>();
    const auto box = content->canvasRect(), card = last->canvasRect();
    const float step = card.height + 28; // the list's spacing
    // The distance between the top edges of the list and the last card must equal the steps of the
    // cards before it, even those switched off. With five cards 200 high, a step is 228 and the
    // last card starts 912 below the top; 200 for the card and 28 of padding make a list 1140
    // high.
    EXPECT_NEAR(box.y + box.height - (card.y + card.height), (cards.size() - 1) * step, 1.0f);
    EXPECT_NEAR(card.y - box.y, 28, 1.0f) << "the bottom padding below the last card";
}

// Making a thousand cards at once would hold up a frame, so they are made in batches. The test
// follows the build frame by frame, then leaves it halfway to see that an abandoned build adds
// nothing later.
TEST_F(CatalogueFlowsTest, ALongCatalogueIsBuiltOverSeveralFramesAtItsFullLengthFromTheFirst) {
    constexpr int kProducts = 1000;
    SignedInOn(Seed(), kProducts);
    auto* panel = Products();
    // The batch size is read from the panel, so the test keeps working when that setting changes.
    const auto perFrame = static_cast<std::size_t>(panel->m_CardsPerFrame);
    // With a batch as large as the list there would be no building left to watch, and the checks
    // below would fail for the wrong reason.
    ASSERT_LT(perFrame, static_cast<std::size_t>(kProducts));
    Menu()->m_OpenProductsButton->Press();
    // Only the first cards are waited for here. Waiting for more would let further batches in, and
    // the count below is meant for the very frame the list arrives in.
    ASSERT_TRUE(PumpUntil([&] { return !panel->m_Products.empty(); }, 30));
    // The frame the list arrives in: the screen's worth of cards, the overlay down, and the
    // scroll length already that of the whole list.
    EXPECT_EQ(panel->m_Products.size(), perFrame);
    EXPECT_FALSE(Loading());
    EXPECT_TRUE(panel->IsBuilding());
    engine->Step();
    auto* content = panel->m_ProductsContainer->GetComponent<Engine::RectTransform>();
    // The height is noted with only the first batches made, to be compared once the last card
    // exists. If it grew, the scroll position would jump under the user's finger.
    const float early = content->size().y;
    EXPECT_TRUE(panel->m_Products.front()->gameObject().IsActiveSelf());

    // Starts at one for the step already made above. The frame the list arrived in is not counted.
    int frames = 1;
    // The upper bound ends the loop should the build never finish, and the count check after it
    // then fails.
    while (panel->IsBuilding() && frames < 100) {
        const auto before = panel->m_Products.size();
        engine->Step();
        ++frames;
        // The sizes are unsigned, so a list that shrank between two frames would give a huge
        // difference and fail here as well.
        EXPECT_LE(panel->m_Products.size() - before, perFrame) << "frame " << frames;
    }
    // The division rounds up: with 30 cards a frame, (1000 + 29) / 30 gives 34 batches, the last
    // one not full.
    EXPECT_LE(frames, static_cast<int>((kProducts + perFrame - 1) / perFrame)) << "a batch a frame";
    ASSERT_EQ(panel->m_Products.size(), static_cast<std::size_t>(kProducts));
    engine->Step();
    EXPECT_FLOAT_EQ(content->size().y, early) << "the list does not grow while its cards are made";
    EXPECT_EQ(LiveChildren(panel->m_ProductsContainer.Get()), kProducts);
    for (int i = 0; i < kProducts; ++i) {
        // ASSERT is used inside the loop so that a shifted list stops at the first wrong card and
        // does not report up to a thousand of them.
        ASSERT_EQ(panel->m_Products[i]->m_Id, panel->m_ProductInfos[i].productId) << i;
        ASSERT_EQ(panel->m_Products[i]->gameObject().name(),
                  "Product-" + std::to_string(panel->m_ProductInfos[i].productId));
    }
    auto* scroll = panel->m_ProductsContainer->parent()->parent()->GetComponent<Engine::ScrollRect>();
    ASSERT_TRUE(scroll);
    scroll->SetVerticalNormalizedPosition(0);
    engine->Step();
    engine->Step();
    EXPECT_TRUE(panel->m_Products.back()->gameObject().IsActiveSelf());

    // Left and opened again halfway through: the old build stops and one card per product comes.
    panel->m_ProductsCancelButton->Press();
    Menu()->m_OpenProductsButton->Press();
    ASSERT_TRUE(PumpUntil([&] { return !panel->m_Products.empty() && !Loading(); }, 30));
    engine->Step();
    // The overlay is already down but the cards are still being made, so this cancel falls in the
    // middle of the build, which has to stop at once.
    panel->m_ProductsCancelButton->Press();
    EXPECT_FALSE(panel->IsBuilding());
    Menu()->m_OpenProductsButton->Press();
    ASSERT_TRUE(
        PumpUntil([&] { return panel->m_Products.size() == static_cast<std::size_t>(kProducts); }, 30));
    // The wait above ends as soon as the count is right. Cards from the abandoned build could
    // still come after that, so the count is taken again once things have settled.
    ASSERT_TRUE(SettleQuiet(0.5));
    EXPECT_EQ(panel->m_Products.size(), static_cast<std::size_t>(kProducts));
    // Counts the objects in the container itself, which would also reveal cards that no longer
    // appear in m_Products.
    EXPECT_EQ(LiveChildren(panel->m_ProductsContainer.Get()), kProducts);
}

// The filter travels through SavedData: the product's button stores the shop ids, the shops panel
// reads them, and the back button clears them and picks the panel to return to.
TEST_F(CatalogueFlowsTest, ShopsOfAProductAreTheOnlyOnesShownAndBackLeadsToTheProductsAgain) {
    auto seed = Seed();
    SignedInOn(seed);
    OpenProducts();
    const auto& p = seed["products"][0];
    std::vector<int> ids = p["storeIds"].get<std::vector<int>>();
    // An empty list of shops would mean no filter, and the button would be locked, so the test
    // needs a product that has at least one.
    ASSERT_FALSE(ids.empty());
    Card(p["id"])->m_ShopsButton->Press();
    EXPECT_EQ(SavedData::ChosenShops(), ids);
    ASSERT_TRUE(PumpUntil([&] { return !Shops()->m_Shops.empty() && !Loading(); }));
    EXPECT_FALSE(Products()->m_ProductsPanel->IsActiveSelf());
    std::vector<int> shown;
    for (auto* card : Shown(Shops()->m_Shops))
        shown.push_back(card->m_Id);
    EXPECT_EQ(shown, ids);
    // The filter only hides cards: a card is still made for each shop of the catalogue.
    EXPECT_EQ(Shops()->m_Shops.size(), seed["shops"].size());

    Shops()->m_ShopsCancelButton->Press();
    // The filter has to be gone after going back, or opening the shops from the menu later would
    // still show the shops of this product alone.
    EXPECT_TRUE(SavedData::ChosenShops().empty());
    EXPECT_FALSE(Shops()->m_ShopsPanel->IsActiveSelf());
    EXPECT_TRUE(Products()->m_ProductsPanel->IsActiveSelf());
    ASSERT_TRUE(
        PumpUntil([&] { return Products()->m_Products.size() == seed["products"].size() && !Loading(); }));

    // Without a filter every shop shows, and back leads to the menu.
    Products()->m_ProductsCancelButton->Press();
    EXPECT_TRUE(MenuShown());
    Menu()->m_ShopsButton->Press();
    ASSERT_TRUE(PumpUntil([&] { return !Shops()->m_Shops.empty() && !Loading(); }));
    EXPECT_EQ(Shown(Shops()->m_Shops).size(), seed["shops"].size());
    Shops()->m_ShopsCancelButton->Press();
    EXPECT_TRUE(MenuShown());
    EXPECT_FALSE(Shops()->m_ShopsPanel->IsActiveSelf());
}

// Names and descriptions come from the backend and must be drawn letter by letter. The first
// product carries tags in its texts and the second has no cover.
TEST_F(CatalogueFlowsTest, MarkupInANameShowsAsTextAndACardWithoutACoverStillWorks) {
    auto seed = Seed();
    auto& product = seed["products"][0];
    product["texts"]["en-GB"]["name"] = "<color=red>Oil</color> & <b>more";
    // A closing tag with no opening one could end the bold type that the info view puts around the
    // name, and "&lt;" must stay as four characters and not become a bracket.
    product["texts"]["en-GB"]["info"] = "</b>plain &lt; text";
    seed["products"][1]["cover"] = "";
    SignedInOn(seed);
    OpenProducts();
    auto* named = Card(product["id"]);
    auto* bare = Card(seed["products"][1]["id"]);
    ASSERT_TRUE(named && bare);
    EXPECT_EQ(named->m_ProductNameLabel->ShownText(), "<color=red>Oil</color> & <b>more");
    named->m_ProductInfoButton->Press();
    // ShownText leaves out the view's own bold tags but keeps those of the product, which shows
    // that the two are told apart.
    EXPECT_EQ(Products()->m_ProductInfoText->ShownText(),
              "<color=red>Oil</color> & <b>more\n\n</b>plain &lt; text");

    ASSERT_TRUE(PumpUntil([&] { return AllCoversIn(static_cast<int>(seed["products"].size()) - 1); }));
    // The missing cover is checked after a quiet spell, so that a picture arriving late for this
    // card would be noticed.
    ASSERT_TRUE(SettleQuiet());
    EXPECT_EQ(bare->m_ProductTexture, nullptr);
    EXPECT_FALSE(bare->m_ProductImage->gameObject().IsActiveSelf());
    Products()->m_CloseProductInfoButton->Press();
    bare->m_ProductInfoButton->Press();
    EXPECT_TRUE(Products()->m_ProductInfoPanel->IsActiveSelf());
    EXPECT_FALSE(Products()->m_ProductInfoImage->gameObject().IsActiveSelf()) << "no picture, no empty frame";
    bare->m_MinigameButton->Press();
    EXPECT_EQ(SavedData::MinigameCouponId(), bare->m_Id);
    EXPECT_EQ(SavedData::MinigameImage(), nullptr);
}

// Each opening asks the backend again. The answers to earlier openings must be dropped, or the
// list would hold every product two or three times.
TEST_F(CatalogueFlowsTest, OpeningTwiceQuicklyKeepsOneCardPerProductAndShop) {
    auto seed = Seed();
    SignedInOn(seed);
    Menu()->m_OpenProductsButton->Press();
    Products()->EnablePanel(); // the first answer, when it comes, belongs to an old opening
    Engine::Engine::Instance()->Step();
    Products()->EnablePanel();
    ASSERT_TRUE(PumpUntil([&] { return !Products()->m_Products.empty() && !Loading(); }));
    // The wait above may end with the first usable answer. The settling time gives the others a
    // chance to arrive and add cards they should not.
    ASSERT_TRUE(SettleQuiet(1.0));
    EXPECT_EQ(Products()->m_Products.size(), seed["products"].size());
    EXPECT_EQ(LiveChildren(Products()->m_ProductsContainer.Get()), static_cast<int>(seed["products"].size()));

    Products()->m_ProductsCancelButton->Press();
    Menu()->m_ShopsButton->Press();
    Shops()->EnablePanel();
    ASSERT_TRUE(PumpUntil([&] { return !Shops()->m_Shops.empty() && !Loading(); }));
    ASSERT_TRUE(SettleQuiet());
    EXPECT_EQ(Shops()->m_Shops.size(), seed["shops"].size());
    EXPECT_EQ(LiveChildren(Shops()->m_ShopsContainer.Get()), static_cast<int>(seed["shops"].size()));
    // Every card and button of the catalogue has a path of its own, for the scripts.
    EXPECT_EQ(ZentrelTest::AmbiguousWidgetPaths(engine->activeScene().FindRoot("Canvas")),
              std::vector<std::string>{});
}

// Both lists fail here, but they lead back differently: the products panel closes by itself, while
// the shops panel stays open and empty.
TEST_F(CatalogueFlowsTest, AFailedListTakesTheOverlayDownAndLeadsBack) {
    SignedInOn(Seed());
    // The backend is stopped only now because signing in needed it. The app keeps the old address
    // and finds nobody there.
    backend.reset(); // nothing answers any more
    Menu()->m_OpenProductsButton->Press();
    // The overlay must be up right after the press, before any frame has run. Otherwise the later
    // check that it came down would say little.
    EXPECT_TRUE(Loading());
    ASSERT_TRUE(WaitPopUp(30));
    EXPECT_FALSE(Loading());
    EXPECT_EQ(PopUpText(), LocalisationManager::T("PRODUCTS-LOAD-FAILED"));
    EXPECT_FALSE(Products()->m_ProductsPanel->IsActiveSelf());
    ClosePopUp();
    EXPECT_TRUE(MenuShown());

    Menu()->m_ShopsButton->Press();
    ASSERT_TRUE(WaitPopUp(30));
    EXPECT_FALSE(Loading());
    EXPECT_EQ(PopUpText(), LocalisationManager::T("SHOPS-LOAD-FAILED"));
    ClosePopUp();
    EXPECT_TRUE(Shops()->m_ShopsPanel->IsActiveSelf()) << "its back button is the way out";
    EXPECT_TRUE(Shops()->m_Shops.empty());
    Shops()->m_ShopsCancelButton->Press();
    EXPECT_TRUE(MenuShown());
}

// Links open through the engine's link service; this one only notes them, or fails.
class NotedLinks : public Engine::UrlOpener {
public:
    // Written by the jobs that open links while the test waits, so it is reached through the
    // mutex; tests read it with Opened.
    std::vector<std::string> opened;
    // The value Open reports back. The test changes it only between presses, once the earlier
    // links have been noted.
    bool works = true;
    // The link is noted even when the answer is a failure, so a test can still see what was asked
    // for.
    bool Open(const std::string& url) override {
        std::lock_guard lock(m_Mutex);
        opened.push_back(url);
        return works;
    }
    // Returns a copy made under the lock, so the caller can compare it while further links are
    // being opened.
    std::vector<std::string> Opened() {
        std::lock_guard lock(m_Mutex);
        return opened;
    }

private:
    std::mutex m_Mutex;
};

// The second shop gets a map link and a phone number that must be refused, the third gets none at
// all. The buttons are locked in both cases, and the first shop shows what a working link looks
// like.
TEST_F(CatalogueFlowsTest, ShopCardsOpenTheirMapAndPhoneAndRefuseLinksThatAreNot) {
    auto seed = Seed();
    seed["shops"][1]["googleMapUrl"] = "javascript:alert(1)";
    seed["shops"][1]["phone"] = "+30 210 1234; rm -rf";
    seed["shops"][2]["googleMapUrl"] = "";
    seed["shops"][2]["phone"] = "";
    SignedInOn(seed);
    // The service is set after SignedInOn, because that call makes a new engine with services of
    // its own. The engine owns the object, and the reference is good only as long as that engine
    // lives.
    auto& links = engine->services().Set<Engine::UrlOpener>(std::make_unique<NotedLinks>());
    Menu()->m_ShopsButton->Press();
    ASSERT_TRUE(PumpUntil([&] { return !Shops()->m_Shops.empty() && !Loading(); }));
    ASSERT_EQ(Shops()->m_Shops.size(), seed["shops"].size());
    for (std::size_t i = 0; i < seed["shops"].size(); ++i) {
        auto* card = Shops()->m_Shops[i].Get();
        const auto& s = seed["shops"][i];
        EXPECT_EQ(card->m_ShopNameLabel->text(), s["texts"]["en-GB"]["name"].get<std::string>());
        EXPECT_EQ(card->m_ShopAddressLabel->text(), s["texts"]["en-GB"]["address"].get<std::string>());
        EXPECT_EQ(card->m_ShopCategory->text(), s["texts"]["en-GB"]["category"].get<std::string>());
        EXPECT_EQ(card->m_ShopMap->interactable, i != 1 && i != 2) << i;
        EXPECT_EQ(card->m_ShopPhone->interactable, i != 1 && i != 2) << i;
    }
    // Without a filter each shop card logs this line once, so the count equals the number of
    // shops. The log is not emptied before this, so a second opening earlier in the test would
    // change the count.
    EXPECT_EQ(std::count(log.begin(), log.end(), "No chosen shops"), static_cast<long>(seed["shops"].size()));

    auto* first = Shops()->m_Shops[0].Get();
    // One press after the other has opened: each link opens on its own job, so two presses in
    // one frame may open in either order.
    first->m_ShopMap->Press();
    ASSERT_TRUE(PumpUntil([&] { return links.Opened().size() == 1; }));
    first->m_ShopPhone->Press();
    Shops()->m_Shops[1]->m_ShopMap->Press(); // not interactable: nothing happens
    ASSERT_TRUE(PumpUntil([&] { return links.Opened().size() == 2; }));
    // Runs about twelve more frames, 0.2 seconds at 60 a second, so that a link opened by the
    // locked button would show up in the list.
    Engine::Engine::Instance()->RunFor(0.2f, 1.0f / 60);
    EXPECT_EQ(links.Opened(),
              (std::vector<std::string>{seed["shops"][0]["googleMapUrl"].get<std::string>(),
                                        "tel:+302103224410"})); // "+30 210 322 4410" in the seed
    EXPECT_FALSE(PopUps::currentMessage());

    links.works = false;
    first->m_ShopPhone->Press();
    // The link service answers false and the user is told. The press itself gives no result, since
    // the link is opened on another job.
    ASSERT_TRUE(WaitPopUp());
    EXPECT_EQ(PopUpText(), LocalisationManager::T("LINK-OPEN-FAILED"));
    ClosePopUp();

    // The info view: the picture fetched at sign-in, the name and the description.
    first->m_ShopInfoButton->Press();
    EXPECT_TRUE(Shops()->m_ShopInfoPanel->IsActiveSelf());
    EXPECT_EQ(Shops()->m_ShopName->text(), seed["shops"][0]["texts"]["en-GB"]["name"].get<std::string>());
    // Then what the card has no room for: the address, the phone and the working hours.
    const auto& texts = seed["shops"][0]["texts"]["en-GB"];
    // The phone number appears here as the catalogue writes it, with its spaces, while the link
    // for dialling has them removed.
    EXPECT_EQ(Shops()->m_ShopInfo->text(),
              texts["description"].get<std::string>() +
                  "\n\nAddress: " + texts["address"].get<std::string>() +
                  "\nPhone: +30 210 322 4410\nOpening hours: " + texts["workingHours"].get<std::string>());
    // Shop pictures are stored under the id written as text. Both the entry and the texture in it
    // are checked before the pointer is followed.
    auto* stored = SavedData::ShopImages().find(std::to_string(first->m_Id));
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ(Shops()->m_ShopImage->texture, *stored);
    EXPECT_TRUE(Shops()->m_ShopImage->gameObject().IsActiveSelf());
    EXPECT_FLOAT_EQ(Shops()->m_ShopImageFitter->aspectRatio, 320.0f / 200.0f);
    Shops()->m_ShopInfoCancelButton->Press();
    EXPECT_FALSE(Shops()->m_ShopInfoPanel->IsActiveSelf());

    // A shop whose picture never came shows its texts alone.
    SavedData::ShopImages().clear();
    Shops()->m_Shops[1]->m_ShopInfoButton->Press();
    EXPECT_FALSE(Shops()->m_ShopImage->gameObject().IsActiveSelf());
    EXPECT_EQ(Shops()->m_ShopName->text(), seed["shops"][1]["texts"]["en-GB"]["name"].get<std::string>());
}

TEST(ShopLinks, OnlyWebMapsAndPlainNumbersAreOpened) {
    using Zentrel::Framework::UI::Shop;
    // The scheme may be in capitals, but it has to be http or https, and a space or line break
    // anywhere in the link refuses it.
    for (auto [url, ok] :
         std::vector<std::pair<std::string, bool>>{{"https://www.openstreetmap.org/?m=1", true},
                                                   {"HTTP://maps.example.com/x", true},
                                                   {"javascript:alert(1)", false},
                                                   {"file:///etc/passwd", false},
                                                   {"https://a.example/ b", false},
                                                   {"https://a.example/\nb", false},
                                                   {"", false}})
        EXPECT_EQ(Shop::IsWebLink(url), ok) << url;
    // Digits may be mixed with a plus, spaces, brackets and dashes. "+- ()" uses only those signs
    // and still fails, because at least one digit is needed.
    for (auto [phone, ok] : std::vector<std::pair<std::string, bool>>{{"+30 210 322 4410", true},
                                                                      {"(0030) 2310-555-218", true},
                                                                      {"210;reboot", false},
                                                                      {"+30 210 322 4410 ext", false},
                                                                      {"*21#", false},
                                                                      {"+- ()", false}})
        EXPECT_EQ(Shop::IsDialable(phone), ok) << phone;
}

// Coupons come from the codes kept on the device. The test starts with none, then keeps two, and
// follows the card that still has its product to the story and to the game.
TEST_F(CatalogueFlowsTest, CouponsShowTheCacheOrSaySoAndCardsWithoutAProductStayOff) {
    SignedInOn(Seed());
    Menu()->m_OpenCouponsButton->Press();
    EXPECT_TRUE(Coupons()->m_NoCouponsLabel->IsActiveSelf());
    EXPECT_TRUE(Coupons()->m_Coupons.empty());
    EXPECT_EQ(LiveChildren(Coupons()->m_CouponsContainer.Get()), 0);
    Coupons()->m_CouponsCancelButton->Press();
    EXPECT_TRUE(MenuShown());

    // Kept codes, newest first: one for a product the catalogue still lists, and an older one
    // for a product it no longer does.
    const auto listed = SavedData::ProductInfos().at(0);
    const int product = listed.productId;
    Zentrel::Framework::Data::ProductInfo gone;
    gone.productId = 9999;
    gone.name = "Old offer";
    // This one is kept first, so it is the older and takes the second place in the list.
    CouponWallet::Keep(gone, "", "OLD-1");
    auto renamed = listed;
    // The kept name differs from the catalogue's on purpose. The card must show the name the
    // catalogue has now, but the discount of 10 that was kept with the code.
    renamed.name = "Olive oil, as named in the other language";
    renamed.discount = 10;
    CouponWallet::Keep(renamed, "Plaka", "Z1-S2-ABC");
    Menu()->m_OpenCouponsButton->Press();
    // A second opening right after the first must replace the cards and not add two more.
    Coupons()->EnablePanel();
    EXPECT_FALSE(Coupons()->m_NoCouponsLabel->IsActiveSelf());
    ASSERT_EQ(Coupons()->m_Coupons.size(), 2u);
    engine->Step();
    EXPECT_EQ(LiveChildren(Coupons()->m_CouponsContainer.Get()), 2);
    auto* tied = Coupons()->m_Coupons[0].Get();
    auto* untied = Coupons()->m_Coupons[1].Get();
    EXPECT_EQ(tied->gameObject().name(), "Coupon-1");
    EXPECT_EQ(untied->gameObject().name(), "Coupon-2");
    EXPECT_EQ(tied->m_ProductNameLabel->text(), listed.name);
    // With no product in the catalogue to ask, the card falls back on the name kept with the code.
    EXPECT_EQ(untied->m_ProductNameLabel->text(), "Old offer");
    EXPECT_EQ(tied->m_Discount->text(), "10%");
    EXPECT_EQ(untied->m_Discount->text(), "");
    EXPECT_EQ(tied->m_Code->text(), "Z1-S2-ABC");
    // Only the beginning is compared: the shop's name and the dot after it. What follows on the
    // line is left open.
    EXPECT_EQ(tied->m_Details->text().rfind("Plaka \u00B7 ", 0), 0u);
    // This coupon was kept with an empty shop name, and the card then says that it is good in any
    // shop.
    EXPECT_EQ(untied->m_Details->text().rfind(LocalisationManager::T("COUPON-ANY-SHOP"), 0), 0u);
    EXPECT_TRUE(tied->m_StoryButton->interactable && tied->m_MinigameButton->interactable);
    // The story and the game both need the product, so neither button may work. The || makes the
    // check fail if even one of them does.
    EXPECT_FALSE(untied->m_StoryButton->interactable || untied->m_MinigameButton->interactable);

    tied->m_StoryButton->Press();
    EXPECT_EQ(SavedData::StoryCouponId(), product);
    EXPECT_TRUE(Story()->m_StoryPanel->IsActiveSelf());
    EXPECT_FALSE(Coupons()->m_CouponsPanel->IsActiveSelf());

    // The play button starts that product's game with its cover on the blocks.
    Menu()->EnableMainMenu();
    Menu()->m_OpenCouponsButton->Press();
    // The panel was opened again, so the card is fetched anew before its cover is waited for.
    tied = Coupons()->m_Coupons[0].Get();
    ASSERT_TRUE(PumpUntil([&] { return tied->m_CoverTexture != nullptr; }));
    std::vector<std::string> scenes;
    // The subscription lasts as long as this variable. It is declared after the list it writes to,
    // so it ends before that list does.
    auto watch = Engine::MessageBus::Instance().Subscribe<std::string>(
        Vextan::Framework::MessageType::ChangeScene,
        [&](const std::string& name) { scenes.push_back(name); });
    tied->m_MinigameButton->Press();
    EXPECT_EQ(SavedData::MinigameCouponId(), product);
    EXPECT_EQ(SavedData::MinigameImage(), tied->m_CoverTexture);
    // Comparing the whole list also shows that the press asked for the change of scene just once.
    EXPECT_EQ(scenes, std::vector<std::string>{"Minigame-Pilebrick-New"});
}

// The products stay open beneath the settings, so the switch has to reach labels that already
// exist. The mark, the saved choice and the dictionary are checked together, since they must not
// drift apart.
TEST_F(CatalogueFlowsTest, LanguageButtonsTranslateTheOpenScreensAndTheMarkFollowsTheDictionary) {
    SignedInOn(Seed());
    OpenProducts();
    auto* playLabel =
        Products()->m_Products[0]->m_MinigameButton->gameObject().GetComponentInChildren<Engine::Text>(true);
    EXPECT_EQ(playLabel->text(), "Play");
    Menu()->m_SettingsButton->Press();
    auto* s = Settings();
    // The mark sits inside its language's button, so the button is found by going up from the
    // mark.
    auto* english = s->m_SelectedEnGB->gameObject().GetComponentInParent<Engine::Button>();
    auto* greek = s->m_SelectedElGR->gameObject().GetComponentInParent<Engine::Button>();
    auto marks = [&] {
        return std::pair{s->m_SelectedEnGB->gameObject().IsActiveSelf(),
                         s->m_SelectedElGR->gameObject().IsActiveSelf()};
    };
    EXPECT_EQ(marks(), std::pair(true, false));

    greek->Press();
    EXPECT_EQ(marks(), std::pair(false, true));
    EXPECT_EQ(Engine::PreferenceStore::GetString("locale"), "el-GR");
    EXPECT_EQ(playLabel->text(), "Παίξε") << "a screen opened before the switch follows it";
    // The card's buttons share their row by their labels: in Greek none shrinks to a few pixels
    // while a short one keeps room it does not need.
    Engine::Engine::Instance()->Step(1.0f / 60);
    for (auto* button :
         {Products()->m_Products[0]->m_MinigameButton.Get(), Products()->m_Products[0]->m_StoryButton.Get(),
          Products()->m_Products[0]->m_ProductInfoButton.Get(),
          Products()->m_Products[0]->m_DiscountButton.Get(),
          Products()->m_Products[0]->m_ShopsButton.Get()}) {
        auto* label = button->gameObject().GetComponentInChildren<Engine::Text>(true);
        // Asks the label which font size it ends up with inside the rectangle it was given, which
        // is where a button that is too narrow shows.
        const float size = label->LayoutIn(label->rectTransform().rect(), 1).fontSize;
        EXPECT_GE(size, 26.0f) << label->text(); // 34 asked; alone, "Καταστήματα" fell to 20
    }
    EXPECT_EQ(s->m_CancelButton->gameObject().GetComponentInChildren<Engine::Text>(true)->text(), "Πίσω");

    // A language whose dictionary does not load changes nothing.
    greek->gameObject().GetComponent<Vextan::Localisation::LocalisationButton>()->m_LocalisationCode =
        "fr-FR";
    // The button now stands for a language that cannot be loaded. Greek was in use, so the mark,
    // the saved choice and the current language must all stay Greek.
    greek->Press();
    EXPECT_EQ(marks(), std::pair(false, true));
    EXPECT_EQ(Engine::PreferenceStore::GetString("locale"), "el-GR");
    EXPECT_EQ(LocalisationManager::CurrectLanguageCulture(), "el-GR");

    english->Press();
    EXPECT_EQ(marks(), std::pair(true, false));
    EXPECT_EQ(playLabel->text(), "Play");

    // Signing out keeps the language the user chose, and the mark with it.
    Menu()->ExitApp(false);
    EXPECT_EQ(Engine::PreferenceStore::GetString("locale"), "en-GB");
    // The settings are opened again after signing out, so the mark is worked out anew and not left
    // over from before.
    s->EnablePanel();
    EXPECT_EQ(marks(), std::pair(true, false));
}

// A card's preview of the description: the first paragraph, cut after a whole word.
TEST(ProductCardDescription, KeepsTheFirstParagraphAndCutsAfterAWholeWord) {
    using Zentrel::Framework::UI::Product;
    // The ellipsis is not counted in the limit: ten letters are kept and the sign follows. The
    // Greek text has 15 characters in 27 bytes, and its first ten, "αβγ δεζ ηθ", are cut back to
    // two whole words. A text cut at a line break gets no ellipsis.
    const std::tuple<std::string, std::size_t, std::string> cases[] = {
        {"Short enough.", 20, "Short enough."},
        {"First paragraph.\nSecond one.", 20, "First paragraph."},
        {"one two three four", 10, "one two…"},  // "one two th" cut back to a whole word
        {"αβγ δεζ ηθι κλμ", 10, "αβγ δεζ…"},     // counted in characters, not bytes
        {"abcdefghijklmnop", 10, "abcdefghij…"}, // one long word is cut where it must be
        {"", 10, ""}};
    for (const auto& [info, limit, preview] : cases)
        EXPECT_EQ(Product::CardDescription(info, limit), preview) << info;
}

} // namespace
