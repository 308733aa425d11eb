// A discount code asked for from a product card, signed in against the demo backend, with the
// beacon scanner listening to a radio the test fills with beacons. The backend is reached
// through a recording relay, so the test sees the requests exactly as the app sent them.
#include "CatalogueFixture.h"
#include "FakeBluetoothLE.h"
#include "LoopbackServer.h"
#include "beacons/BluetoothManager.h"
#include "localisation/LocalisationManager.h"
#include "ui/panels/CouponWallet.h"

#include <httplib.h>

#include <mutex>

using Zentrel::Framework::Managers::BluetoothManager;
using ZentrelTest::FakeBluetoothLE;
using ZentrelTest::PumpUntil;

namespace {

constexpr const char* DISCOUNT_PATH = "/api/v2/discount/create";

// Drives the products panel through whole discount requests. The app talks to the relay, Forward
// passes each request on to the real demo backend, and the tests then compare three things: what
// the app sent, what the backend answered and what the panel shows. A test fills beacons and
// failDiscounts first, then calls SignedInWithProducts.
class DiscountFlowTest : public ZentrelTest::CatalogueFixture {
protected:
    // The demo backend serving `seed`, behind the relay; the app is pointed at the relay.
    void StartRelayedBackend(const nlohmann::json& seed) {
        StartBackendWith(seed);
        // The backend's address is saved before host is overwritten with the relay's. The other
        // way round, Forward would send requests back to the relay itself.
        backendHost = host;
        relay.SetResponder([this](const ZentrelTest::RecordedRequest& r) { return Forward(r); });
        host = relay.host();
    }

    ZentrelTest::Reply Forward(const ZentrelTest::RecordedRequest& r) {
        {
            // The lock ends with this block, before the network call. It also has to be released
            // before the second lock below, because std::mutex can't be taken twice by one thread.
            std::lock_guard<std::mutex> lock(mutex);
            // Answers without contacting the backend, so a forced failure issues no code and
            // leaves discountReplies empty.
            if (r.path == DISCOUNT_PATH && failDiscounts) return ZentrelTest::Reply(500, "{}");
        }
        httplib::Client client(backendHost);
        httplib::Headers headers;
        // The names are compared in lower case, so this relies on the relay recording them that
        // way. The content type is not copied here because Post takes it as its own argument.
        for (const auto& [name, value] : r.headers)
            if (name == "authorization" || name == "accept-language") headers.emplace(name, value);
        const std::string type = r.Header("content-type");
        auto res =
            r.method == "POST" ? client.Post(r.target, headers, r.body, type) : client.Get(r.target, headers);
        // An empty result means no response came back at all; the app gets a 502 and res is not
        // dereferenced.
        if (!res) return ZentrelTest::Reply(502, "");
        if (r.path == DISCOUNT_PATH) {
            std::lock_guard<std::mutex> lock(mutex);
            discountReplies.push_back(res->body);
        }
        return ZentrelTest::Reply(res->status, res->body, res->get_header_value("Content-Type"));
    }

    // The app with its scanner over the fake radio, signed in, the products panel open.
    void SignedInWithProducts(const nlohmann::json& seed) {
        StartRelayedBackend(seed);
        StartApp();
        // The engine's services own the radio and this pointer only borrows it. It is installed
        // and given its beacons before the scanner component is created.
        radio = &engine->services().Set<Engine::BluetoothLE>(std::make_unique<FakeBluetoothLE>(*engine));
        radio->beaconsInRange = beacons;
        scanner = Engine::GameObject::Create("BluetoothManager")->AddComponent<BluetoothManager>();
        SignedIn(kDemoUser, kDemoPassword);
        // Waits for one scanned device per beacon, so the choice of the nearest is made with the
        // full set known. With no beacons there is nothing to wait for.
        if (!beacons.empty()) {
            ASSERT_TRUE(PumpUntil([&] { return scanner->ScannedDevices().size() == beacons.size(); }));
        }
        Menu()->m_OpenProductsButton->Press();
        ASSERT_TRUE(PumpUntil([&] { return !Products()->m_Products.empty() && !Loading(); }));
    }

    // Picks out the discount calls, since the relay also records the other requests it receives.
    std::vector<ZentrelTest::RecordedRequest> DiscountRequests() {
        std::vector<ZentrelTest::RecordedRequest> out;
        for (auto& r : relay.requests())
            if (r.path == DISCOUNT_PATH) out.push_back(r);
        return out;
    }
    // Reads the code from the latest backend reply, independently of what the panel shows. Gives
    // an empty string when there is no reply yet or it has no couponCode.
    std::string IssuedCode() {
        std::lock_guard<std::mutex> lock(mutex);
        if (discountReplies.empty()) return {};
        return nlohmann::json::parse(discountReplies.back()).value("couponCode", "");
    }
    // Returns a borrowed pointer, or null when no card has that id.
    Zentrel::Framework::UI::Product* Card(int productId) {
        for (auto& card : Products()->m_Products)
            if (card && card->m_Id == productId) return card.Get();
        return nullptr;
    }
    bool DiscountShown() { return Products()->m_ProductDiscountPanel->IsActiveSelf(); }

    // Gives the address in the seed's own spelling and throws for an unknown shop, so a changed
    // seed ends the test with a clear message.
    std::string BeaconOfShop(const nlohmann::json& seed, int shopId) {
        for (auto& s : seed["shops"])
            if (s["shopId"] == shopId) return s["beaconId"];
        throw std::runtime_error("no shop " + std::to_string(shopId));
    }
    static Engine::BluetoothScanReport Beacon(const std::string& address, int rssi) {
        return Engine::BluetoothScanReport{address, "", rssi, {}};
    }

    ZentrelTest::LoopbackServer relay;
    std::string backendHost;
    // Guards discountReplies and the reading of failDiscounts in Forward.
    std::mutex mutex;
    bool failDiscounts = false;
    std::vector<std::string> discountReplies;
    // Handed to the radio in SignedInWithProducts, so it must be filled before that call.
    std::vector<Engine::BluetoothScanReport> beacons;
    FakeBluetoothLE* radio = nullptr;
    BluetoothManager* scanner = nullptr;
};

TEST_F(DiscountFlowTest, TheNearestShopBeaconIsNamedAndTheIssuedCodeShownOncePerPress) {
    auto seed = Seed();
    const std::string shop2 = BeaconOfShop(seed, 2);
    // Shop 2's beacon as a phone may write it, right here; shop 1's further off.
    std::string spelled = shop2;
    // Turns an address like "AA:BB" into "aa-bb". The cast is needed because std::tolower is
    // undefined for negative char values.
    for (char& c : spelled)
        c = c == ':' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Signal strength is negative and stronger towards zero, so -52 is nearer than -88. The nearer
    // beacon comes second in the list, so taking the first one would fail the test.
    beacons = {Beacon(BeaconOfShop(seed, 1), -88), Beacon(spelled, -52)};
    SignedInWithProducts(seed);

    auto* card = Card(1);
    ASSERT_NE(card, nullptr);
    card->m_DiscountButton->Press();
    card->m_DiscountButton->Press(); // a second press while the first request runs
    engine->Step();
    card->DiscountCode(); // and one that goes round the locked button
    EXPECT_FALSE(card->m_DiscountButton->interactable);
    EXPECT_TRUE(Loading());
    ASSERT_TRUE(PumpUntil([&] { return DiscountShown(); }));
    EXPECT_FALSE(Loading());
    EXPECT_TRUE(card->m_DiscountButton->interactable);

    auto requests = DiscountRequests();
    // Three attempts, two presses and one direct call, must leave a single request.
    ASSERT_EQ(requests.size(), 1u);
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // BeaconId is expected in the seed's spelling, although the radio reported it in lower case
    // with dashes.
    EXPECT_EQ(requests[0].FormFields(), (Fields{{"ProductId", "1"}, {"BeaconId", shop2}}));
    const std::string code = IssuedCode();
    // Searching backwards from position 0 can only match at the start, so this is a prefix test:
    // product 1, shop 2.
    EXPECT_EQ(code.rfind("Z1-S2-", 0), 0u) << code << ": the backend tied it to shop 2";
    EXPECT_EQ(Products()->m_ProductDiscountText->text(), code);
    EXPECT_EQ(Products()->m_ProductDiscountImage->texture, card->m_ProductTexture);
}

TEST_F(DiscountFlowTest, WithoutABeaconTheRequestCarriesOnlyTheProductAndACoverlessCardStillShowsItsCode) {
    auto seed = Seed();
    seed["products"][0]["cover"] = "";            // a product without a cover picture
    beacons = {Beacon("00:11:22:33:44:55", -40)}; // a phone, not a shop
    SignedInWithProducts(seed);
    // The id is read from the seed because the first product need not have id 1.
    const int id = seed["products"][0]["id"];
    auto* card = Card(id);
    ASSERT_NE(card, nullptr);

    card->m_DiscountButton->Press();
    ASSERT_TRUE(PumpUntil([&] { return DiscountShown(); }));
    EXPECT_EQ(card->m_ProductTexture, nullptr);
    auto requests = DiscountRequests();
    ASSERT_EQ(requests.size(), 1u);
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // The scanner has already listed the phone by now, so the missing BeaconId shows that it was
    // passed over, not that it was still unseen.
    EXPECT_EQ(requests[0].FormFields(), (Fields{{"ProductId", std::to_string(id)}}));
    const std::string code = IssuedCode();
    EXPECT_EQ(code.rfind("Z" + std::to_string(id) + "-G-", 0), 0u) << code;
    EXPECT_EQ(Products()->m_ProductDiscountText->text(), code);
}

TEST_F(DiscountFlowTest, AFailedRequestIsShownAndTheButtonComesBackWhenClosed) {
    failDiscounts = true;
    SignedInWithProducts(Seed());
    auto* card = Products()->m_Products[0].Get();
    card->m_DiscountButton->Press();
    ASSERT_TRUE(WaitPopUp());
    EXPECT_EQ(PopUpText(), Vextan::Localisation::LocalisationManager::T("DISCOUNT-FAILED"));
    EXPECT_FALSE(Loading());
    EXPECT_FALSE(DiscountShown());
    // After a failure the button stays locked while the pop-up is open; closing the pop-up unlocks
    // it.
    EXPECT_FALSE(card->m_DiscountButton->interactable);
    ClosePopUp();
    EXPECT_TRUE(card->m_DiscountButton->interactable);
}

TEST_F(DiscountFlowTest, AReceivedCodeIsListedAfterTheSheetClosesAndARestartAndForgottenOnSignOut) {
    auto seed = Seed();
    beacons = {Beacon(BeaconOfShop(seed, 2), -50)};
    SignedInWithProducts(seed);
    Card(1)->m_DiscountButton->Press();
    ASSERT_TRUE(PumpUntil([&] { return DiscountShown(); }));
    const std::string code = IssuedCode();
    Products()->m_CloseProductDiscountButton->Press();
    Products()->m_ProductsCancelButton->Press();

    std::string shop2;
    for (auto& s : seed["shops"])
        if (s["shopId"] == 2) shop2 = s["texts"]["en-GB"]["name"];
    const auto& product = SeedProduct(seed, 1);
    // Opens the coupons panel, checks its single entry and closes it again, so the same check can
    // run before and after the restart.
    auto expectListed = [&] {
        Menu()->m_OpenCouponsButton->Press();
        EXPECT_FALSE(Coupons()->m_NoCouponsLabel->IsActiveSelf());
        ASSERT_EQ(Coupons()->m_Coupons.size(), 1u);
        auto* listed = Coupons()->m_Coupons[0].Get();
        EXPECT_EQ(listed->m_Code->text(), code);
        EXPECT_EQ(listed->m_Id, 1);
        EXPECT_EQ(listed->m_ProductNameLabel->text(), product["texts"]["en-GB"]["name"].get<std::string>());
        // A seed discount of 20 has to read "20%".
        EXPECT_EQ(listed->m_Discount->text(), std::to_string(product["discount"].get<int>()) + "%");
        // Only the beginning is compared, the shop's name and a middle dot; the rest of the text
        // is left open.
        EXPECT_EQ(listed->m_Details->text().rfind(shop2 + " \u00B7 ", 0), 0u) << listed->m_Details->text();
        EXPECT_TRUE(listed->m_MinigameButton->interactable);
        Coupons()->m_CouponsCancelButton->Press();
    };
    expectListed();

    // A new run on the same device signs in by itself and still holds the code.
    StartApp();
    // Waits for the pop-up as well as the menu, so that it can be closed before the coupons button
    // is pressed.
    ASSERT_TRUE(PumpUntil([&] { return MenuShown() && PopUps::currentMessage() != nullptr; }, 30));
    ClosePopUp();
    expectListed();

    // The same code asked for again is not listed twice.
    Zentrel::Framework::UI::CouponWallet::Keep(Zentrel::Framework::Data::SavedData::ProductInfos().at(0),
                                               shop2, code);
    EXPECT_EQ(Zentrel::Framework::UI::CouponWallet::Held().size(), 1u);

    Menu()->ExitApp(false);
    // Looks for the code in the stored file itself, not just in the list on screen.
    EXPECT_EQ(PreferenceFile().find(code), std::string::npos);
    // The same user signs in again, so an empty list shows that the code does not come back with
    // the account.
    SignedIn(kDemoUser, kDemoPassword);
    Menu()->m_OpenCouponsButton->Press();
    EXPECT_TRUE(Coupons()->m_NoCouponsLabel->IsActiveSelf());
    EXPECT_TRUE(Coupons()->m_Coupons.empty());
}

} // namespace
