// Which shop's beacon a discount request names.
#include "beacons/ShopBeacon.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Zentrel::Framework::Beacons::ShopBeacon;
using Zentrel::Framework::Data::Shop;
using Seen = Zentrel::Framework::Managers::BluetoothManager::SeenDevice;

namespace {

// Sets just the two fields these tests need; the rest of the shop keeps its defaults.
Shop MakeShop(int id, const std::string& beacon) {
    Shop s;
    s.shopId = id;
    s.beaconId = beacon;
    return s;
}

// Letters become upper case, and colons, dashes, dots, spaces and underscores are dropped,
// including those at the ends. A text made up of separators alone leaves nothing.
TEST(ShopBeacon, AddressesAreComparedInOneSpelling) {
    EXPECT_EQ(ShopBeacon::NormaliseAddress("c8-3a-35-10-00-02"), "C83A35100002");
    EXPECT_EQ(ShopBeacon::NormaliseAddress("C8:3A:35:10:00:02"), "C83A35100002");
    EXPECT_EQ(ShopBeacon::NormaliseAddress(" c8.3a.35 10_00_02 "), "C83A35100002");
    EXPECT_EQ(ShopBeacon::NormaliseAddress("::"), "");
}

TEST(ShopBeacon, TheNearestHeardBeaconOfAKnownShopIsNamed) {
    // Shops 3 and 5 share one beacon in two spellings. The expected answer is that of shop 3, so
    // the earlier shop in the list wins.
    const std::vector<Shop> shops{MakeShop(1, "C8:3A:35:10:00:01"), MakeShop(2, "C8:3A:35:10:00:02"),
                                  MakeShop(3, "c8-3a-35-10-00-03"), MakeShop(4, ""),
                                  MakeShop(5, "C8:3A:35:10:00:03")};
    struct Case {
        const char* name;
        std::map<std::string, Seen> devices;
        std::string expected;
    };
    // Each device is given as name, signal and time heard. Signals are negative, so -50 is
    // stronger than -80. On a tie the later time wins, as with 9 against 4. The result is the
    // shop's beacon as the shop spells it, not the address as the device reported it. The last
    // case has the strongest signal of all, -20, to show that strength cannot make up for an
    // address that normalises to nothing.
    const std::vector<Case> cases{
        {"nothing heard", {}, ""},
        {"no shop's beacon", {{"00:11:22:33:44:55", {"phone", -30, 5}}}, ""},
        {"other case and separators", {{"c8:3a:35:10:00:02", {"", -70, 5}}}, "C8:3A:35:10:00:02"},
        {"the shop's own spelling is sent", {{"C8:3A:35:10:00:03", {"", -70, 5}}}, "c8-3a-35-10-00-03"},
        // Map order puts shop 1 first and shop 2 last; signal strength decides, not order.
        {"stronger listed first",
         {{"C8:3A:35:10:00:01", {"", -50, 5}}, {"C8:3A:35:10:00:02", {"", -80, 5}}},
         "C8:3A:35:10:00:01"},
        {"stronger listed last",
         {{"C8:3A:35:10:00:01", {"", -80, 5}}, {"C8:3A:35:10:00:02", {"", -50, 5}}},
         "C8:3A:35:10:00:02"},
        {"equal signal: heard last",
         {{"C8:3A:35:10:00:01", {"", -60, 9}}, {"C8:3A:35:10:00:02", {"", -60, 4}}},
         "C8:3A:35:10:00:01"},
        {"an address without digits matches no shop without beacon", {{"--", {"", -20, 5}}}, ""},
    };
    for (const auto& c : cases) {
        // Adds the case's name to a failure message, since all the cases share one check.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShopBeacon::Find(c.devices, shops), c.expected);
    }
}

TEST(ShopBeacon, EachDeviceAndEachShopComparedIsLogged) {
    std::vector<std::string> lines;
    auto id = Engine::Log::Listen([&](Engine::LogLevel, const std::string& l) { lines.push_back(l); });
    ShopBeacon::Find({}, {MakeShop(1, "A")});
    EXPECT_TRUE(lines.empty()) << "nothing heard, nothing compared";
    // The log shows the order of the work: each device is written first, then every shop it is
    // compared with. Two devices and two shops give 2 + 2 * 2 = 6 lines, with addresses in the
    // spelling they were passed in.
    ShopBeacon::Find({{"D1", {}}, {"D2", {}}}, {MakeShop(1, "A"), MakeShop(2, "B")});
    id.Reset();
    EXPECT_EQ(lines, (std::vector<std::string>{"Requesting discount device D1", "Requesting discount shop A",
                                               "Requesting discount shop B", "Requesting discount device D2",
                                               "Requesting discount shop A", "Requesting discount shop B"}));
}

} // namespace
