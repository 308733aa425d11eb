// The catalogue screens end to end on the headless engine against the demo backend over
// loopback: products and their cards, shops and the filter of a product, coupons, the story and
// the choice of language.
#include "CatalogueFixture.h"
#include "core/MessageType.h"
#include "engine/core/MessageBus.h"

#include <gtest/gtest.h>

namespace {

using Vextan::Localisation::LocalisationManager;
using Zentrel::Framework::Data::SavedData;
using ZentrelTest::PumpUntil;

class CatalogueFlowsTest : public ZentrelTest::CatalogueFixture {
protected:
    void OpenProducts() {
        Menu()->m_OpenProductsButton->Press();
        ASSERT_TRUE(PumpUntil([&] { return !Products()->m_Products.empty() && !Loading(); }));
    }
    Zentrel::Framework::UI::Product* Card(int productId) {
        for (auto& c : Products()->m_Products)
            if (c && c->m_Id == productId) return c.Get();
        return nullptr;
    }
    bool AllCoversIn(int expected) {
        int n = 0;
        for (auto& c : Products()->m_Products)
            if (c && c->m_ProductTexture) ++n;
        return n == expected;
    }
};

TEST_F(CatalogueFlowsTest, ProductCardsShowTheCatalogueAndTheirButtonsLeadWhereTheySay) {
    auto seed = Seed();
    SignedInOn(seed);
    OpenProducts();
    auto* panel = Products();
    const auto& products = seed["products"];
    ASSERT_EQ(panel->m_Products.size(), products.size());
    EXPECT_TRUE(MenuShown()) << "the menu stays beneath a panel opened from its button";
    EXPECT_FALSE(panel->m_ProductTemplate->gameObject().activeSelf());
    EXPECT_EQ(LiveChildren(panel->m_ProductsContainer.Get()), static_cast<int>(products.size()));
    for (std::size_t i = 0; i < products.size(); ++i) {
        auto* card = panel->m_Products[i].Get();
        const auto& p = products[i];
        EXPECT_EQ(card->m_Id, p["id"].get<int>());
        EXPECT_EQ(card->m_ProductNameLabel->text(), p["texts"]["en-GB"]["name"].get<std::string>());
        const int discount = p["discount"];
        EXPECT_EQ(card->m_ProductDiscount->text(), discount >= 1 ? std::to_string(discount) + "%" : "");
        EXPECT_EQ(card->m_ProductDiscount->gameObject().parent()->activeSelf(), discount >= 1);
        EXPECT_EQ(card->m_ShopsButton->interactable, !p["storeIds"].empty());
        EXPECT_FALSE(card->m_ProductImage->gameObject().activeSelf()) << "covers wait for their pictures";
    }
    ASSERT_TRUE(PumpUntil([&] { return AllCoversIn(static_cast<int>(products.size())); }));
    for (auto& card : panel->m_Products) {
        EXPECT_TRUE(card->m_ProductImage->gameObject().activeSelf());
        EXPECT_EQ(card->m_ProductImage->texture, card->m_ProductTexture);
        EXPECT_FLOAT_EQ(card->m_Fitter->aspectRatio, 480.0f / 320.0f);
    }

    // Info: the bold name, an empty line, the description, and the cover.
    auto* first = panel->m_Products[0].Get();
    first->m_ProductInfoButton->Press();
    EXPECT_TRUE(panel->m_ProductInfoPanel->activeSelf());
    EXPECT_EQ(panel->m_ProductInfoText->text(),
              "<b>" + products[0]["texts"]["en-GB"]["name"].get<std::string>() + "</b>\n\n" +
                  products[0]["texts"]["en-GB"]["info"].get<std::string>());
    EXPECT_EQ(panel->m_ProductInfoImage->texture, first->m_ProductTexture);
    panel->m_CloseProductInfoButton->Press();
    EXPECT_FALSE(panel->m_ProductInfoPanel->activeSelf());

    // Story: the product is remembered and the story panel opens without the menu.
    first->m_StoryButton->Press();
    EXPECT_EQ(SavedData::StoryCouponId, first->m_Id);
    EXPECT_TRUE(Story()->m_StoryPanel->activeSelf());
    EXPECT_FALSE(MenuShown());
    EXPECT_FALSE(panel->m_ProductsPanel->activeSelf());

    // Play: the product and its cover go to the game.
    Menu()->EnableProducts();
    ASSERT_TRUE(PumpUntil([&] { return AllCoversIn(static_cast<int>(products.size())); }));
    auto* played = Card(products[1]["id"]);
    played->m_MinigameButton->Press();
    EXPECT_EQ(SavedData::MinigameCouponId, played->m_Id);
    EXPECT_EQ(SavedData::MinigameImage, played->m_ProductTexture);
}

TEST_F(CatalogueFlowsTest, ShopsOfAProductAreTheOnlyOnesShownAndBackLeadsToTheProductsAgain) {
    auto seed = Seed();
    SignedInOn(seed);
    OpenProducts();
    const auto& p = seed["products"][0];
    std::vector<int> ids = p["storeIds"].get<std::vector<int>>();
    ASSERT_FALSE(ids.empty());
    Card(p["id"])->m_ShopsButton->Press();
    EXPECT_EQ(SavedData::ChosenShops, ids);
    ASSERT_TRUE(PumpUntil([&] { return !Shops()->m_Shops.empty() && !Loading(); }));
    EXPECT_FALSE(Products()->m_ProductsPanel->activeSelf());
    std::vector<int> shown;
    for (auto* card : Shown(Shops()->m_Shops))
        shown.push_back(card->m_Id);
    EXPECT_EQ(shown, ids);
    EXPECT_EQ(Shops()->m_Shops.size(), seed["shops"].size());

    Shops()->m_ShopsCancelButton->Press();
    EXPECT_TRUE(SavedData::ChosenShops.empty());
    EXPECT_FALSE(Shops()->m_ShopsPanel->activeSelf());
    EXPECT_TRUE(Products()->m_ProductsPanel->activeSelf());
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
    EXPECT_FALSE(Shops()->m_ShopsPanel->activeSelf());
}

TEST_F(CatalogueFlowsTest, MarkupInANameShowsAsTextAndACardWithoutACoverStillWorks) {
    auto seed = Seed();
    auto& product = seed["products"][0];
    product["texts"]["en-GB"]["name"] = "<color=red>Oil</color> & <b>more";
    product["texts"]["en-GB"]["info"] = "</b>plain &lt; text";
    seed["products"][1]["cover"] = "";
    SignedInOn(seed);
    OpenProducts();
    auto* named = Card(product["id"]);
    auto* bare = Card(seed["products"][1]["id"]);
    ASSERT_TRUE(named && bare);
    EXPECT_EQ(named->m_ProductNameLabel->ShownText(), "<color=red>Oil</color> & <b>more");
    named->m_ProductInfoButton->Press();
    EXPECT_EQ(Products()->m_ProductInfoText->ShownText(),
              "<color=red>Oil</color> & <b>more\n\n</b>plain &lt; text");

    ASSERT_TRUE(PumpUntil([&] { return AllCoversIn(static_cast<int>(seed["products"].size()) - 1); }));
    Engine::Engine::Instance()->RunFor(0.5f, 1.0f / 60);
    EXPECT_EQ(bare->m_ProductTexture, nullptr);
    EXPECT_FALSE(bare->m_ProductImage->gameObject().activeSelf());
    Products()->m_CloseProductInfoButton->Press();
    bare->m_ProductInfoButton->Press();
    EXPECT_TRUE(Products()->m_ProductInfoPanel->activeSelf());
    EXPECT_FALSE(Products()->m_ProductInfoImage->gameObject().activeSelf()) << "no picture, no empty frame";
    bare->m_MinigameButton->Press();
    EXPECT_EQ(SavedData::MinigameCouponId, bare->m_Id);
    EXPECT_EQ(SavedData::MinigameImage, nullptr);
}

TEST_F(CatalogueFlowsTest, OpeningTwiceQuicklyKeepsOneCardPerProductAndShop) {
    auto seed = Seed();
    SignedInOn(seed);
    Menu()->m_OpenProductsButton->Press();
    Products()->EnablePanel(); // the first answer, when it comes, belongs to an old opening
    Engine::Engine::Instance()->Step();
    Products()->EnablePanel();
    ASSERT_TRUE(PumpUntil([&] { return !Products()->m_Products.empty() && !Loading(); }));
    Engine::Engine::Instance()->RunFor(1.0f, 1.0f / 60);
    PumpUntil([&] { return false; }, 0.5);
    EXPECT_EQ(Products()->m_Products.size(), seed["products"].size());
    EXPECT_EQ(LiveChildren(Products()->m_ProductsContainer.Get()), static_cast<int>(seed["products"].size()));

    Products()->m_ProductsCancelButton->Press();
    Menu()->m_ShopsButton->Press();
    Shops()->EnablePanel();
    ASSERT_TRUE(PumpUntil([&] { return !Shops()->m_Shops.empty() && !Loading(); }));
    PumpUntil([&] { return false; }, 0.5);
    EXPECT_EQ(Shops()->m_Shops.size(), seed["shops"].size());
    EXPECT_EQ(LiveChildren(Shops()->m_ShopsContainer.Get()), static_cast<int>(seed["shops"].size()));
}

TEST_F(CatalogueFlowsTest, AFailedListTakesTheOverlayDownAndLeadsBack) {
    SignedInOn(Seed());
    backend.reset(); // nothing answers any more
    Menu()->m_OpenProductsButton->Press();
    EXPECT_TRUE(Loading());
    ASSERT_TRUE(WaitPopUp(30));
    EXPECT_FALSE(Loading());
    EXPECT_EQ(PopUpText(), LocalisationManager::T("PRODUCTS-LOAD-FAILED"));
    EXPECT_FALSE(Products()->m_ProductsPanel->activeSelf());
    ClosePopUp();
    EXPECT_TRUE(MenuShown());

    Menu()->m_ShopsButton->Press();
    ASSERT_TRUE(WaitPopUp(30));
    EXPECT_FALSE(Loading());
    EXPECT_EQ(PopUpText(), LocalisationManager::T("SHOPS-LOAD-FAILED"));
    ClosePopUp();
    EXPECT_TRUE(Shops()->m_ShopsPanel->activeSelf()) << "its back button is the way out";
    EXPECT_TRUE(Shops()->m_Shops.empty());
    Shops()->m_ShopsCancelButton->Press();
    EXPECT_TRUE(MenuShown());
}

} // namespace
