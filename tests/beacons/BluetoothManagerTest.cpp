// The beacon scanner on the real BlueZ back end, against a fake BlueZ on a private bus, with the
// engine's clock driven by the test.
#include "beacons/BluetoothManager.h"
#include "BusSettle.h"
#include "FakeBluez.h"
#include "engine/bluetooth/BluezBluetoothLE.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Zentrel::Framework::Managers::BluetoothManager;
using ZentrelTest::FakeBluez;
using ZentrelTest::Flushed;
using ZentrelTest::Settle;

namespace {

// Each test drives two clocks: Run moves the engine's time in steps, while Settle waits for the
// radio and the bus to answer. A test therefore advances time first and then settles on the effect
// it expects.
class BluetoothManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The listener is registered before the bus and engine exist, so warnings from their
        // set-up count too.
        logListener = Engine::Log::Listen([this](Engine::LogLevel level, const std::string& line) {
            if (level >= Engine::LogLevel::Warning) warnings.push_back(line);
        });
        std::string why;
        bus = FakeBluez::Start(true, why);
        // dbus-daemon and python3-dbusmock come with scripts/install-deps.sh: without them the
        // set-up is broken, and the suite fails rather than pass untested.
        if (!bus) FAIL() << why;
        engine = std::make_unique<Engine::Engine>();
        auto radio = std::make_unique<Engine::BluezBluetoothLE>(*engine, bus->address());
        // Kept because the next line moves ownership to the engine's services; the pointer is
        // valid only while the engine lives.
        ble = radio.get();
        engine->services().Set<Engine::BluetoothLE>(std::move(radio));
        scanner = Engine::GameObject::Create("BluetoothManager")->AddComponent<BluetoothManager>();
        engine->Step(0);
    }
    void TearDown() override {
        // The engine goes first, so that the bus outlives the radio connected to it. The listener
        // goes last, since it writes to warnings through this.
        engine.reset();
        bus.reset();
        logListener.Reset();
    }

    // Init as a sign-in does, until the radio answered.
    void SignIn() {
        scanner->Init();
        ASSERT_TRUE(Settle([&] { return scanner->IsScanning; }));
    }
    // Steps last 0.05 s, so the tests check a little before and after each deadline, never exactly
    // on it.
    void Run(double seconds) { engine->RunFor(seconds, 0.05f); }
    // Takes an absolute engine time, which must lie ahead of the current one.
    void RunTo(double time) { Run(time - Engine::Time::unscaledTime()); }
    // The count runs from the start of the test and must match exactly, so one call too many fails
    // as well.
    bool Calls(const char* method, int n) {
        return Settle([&] { return bus->Calls(method) == n; });
    }
    // Nothing more arrived than `n` calls of `method`.
    void StillCalls(const char* method, int n) {
        // Absence can't be waited for, so pending traffic is flushed before the count is read.
        ASSERT_TRUE(Flushed(*ble));
        EXPECT_EQ(bus->Calls(method), n) << method;
    }

    std::unique_ptr<FakeBluez> bus;
    std::unique_ptr<Engine::Engine> engine;
    Engine::BluezBluetoothLE* ble = nullptr;
    BluetoothManager* scanner = nullptr;
    std::vector<std::string> warnings;
    Engine::Subscription logListener;
};

TEST_F(BluetoothManagerTest, ScansForTenSecondsHalfASecondAfterSignInThenAgainEveryHalfMinute) {
    bus->AddAdapter();
    SignIn();
    Run(0.4);
    StillCalls("StartDiscovery", 0);
    Run(0.15);
    ASSERT_TRUE(Calls("StartDiscovery", 1));
    EXPECT_TRUE(scanner->scanWindowOpen());

    // Now at 10.45 s; the window opened at 0.5 s and closes at 10.5 s.
    Run(9.9);
    StillCalls("StopDiscovery", 0);
    Run(0.1);
    ASSERT_TRUE(Calls("StopDiscovery", 1));
    EXPECT_FALSE(scanner->scanWindowOpen());

    Run(29.5);
    StillCalls("StopDiscovery", 1); // one stop per window, not one per tick
    StillCalls("StartDiscovery", 1);
    // Reaches 40.65 s, past the 40.5 s at which the 30 s pause ends.
    Run(0.6);
    ASSERT_TRUE(Calls("StartDiscovery", 2)) << "the next window, while still signed in";

    // The window would run until 50.5 s, so the second stop can only come from this call.
    scanner->Stop(); // signed out
    ASSERT_TRUE(Calls("StopDiscovery", 2));
    Run(120);
    StillCalls("StartDiscovery", 2);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(BluetoothManagerTest, DevicesCountWithTheirNewestSignalUntilTwoMinutesUnheard) {
    bus->AddAdapter();
    SignIn();
    const double t0 = Engine::Time::unscaledTime(); // windows: [0.5, 10.5], [40.5, 50.5], [80.5, ...
    RunTo(t0 + 0.55);
    ASSERT_TRUE(Calls("StartDiscovery", 1));

    bus->AddDevice("C8:3A:35:10:00:01", "Shop one");
    const std::string shop2 = bus->AddDevice("C8:3A:35:10:00:02", "Shop two");
    ASSERT_TRUE(Settle([&] { return scanner->ScannedDevices().size() == 2; }));
    EXPECT_EQ(scanner->ScannedDevices().at("C8:3A:35:10:00:01"), "Shop one");
    bus->SetRssi(shop2, -45);
    ASSERT_TRUE(Settle([&] { return scanner->RecentDevices().at("C8:3A:35:10:00:02").rssi == -45; }));
    // Shop one had no SetRssi call, so shop two's update must leave its signal alone.
    EXPECT_EQ(scanner->RecentDevices().at("C8:3A:35:10:00:01").rssi, -79);

    // Shop two is heard again in the next window; shop one never again.
    RunTo(t0 + 40.6);
    ASSERT_TRUE(Calls("StartDiscovery", 2));
    bus->SetRssi(shop2, -60);
    ASSERT_TRUE(Settle([&] { return scanner->RecentDevices().at("C8:3A:35:10:00:02").rssi == -60; }));

    // Shop one was last heard at about 0.55 s, so it expires near 120.55 s, between this check and
    // the next. The window at 80.5 s brought no signal from it and so did not renew it.
    RunTo(t0 + 120.4);
    EXPECT_EQ(scanner->ScannedDevices().size(), 2u) << "just under two minutes: still here";
    RunTo(t0 + 120.7);
    EXPECT_EQ(scanner->ScannedDevices().count("C8:3A:35:10:00:01"), 0u) << "two minutes unheard: gone";
    EXPECT_EQ(scanner->ScannedDevices().count("C8:3A:35:10:00:02"), 1u);
    // Shop two was last heard at about 40.6 s and expires near 160.6 s.
    RunTo(t0 + 161);
    EXPECT_TRUE(scanner->ScannedDevices().empty());
}

TEST_F(BluetoothManagerTest, InitDuringAScanStopsItBeforeTheNextWindow) {
    bus->AddAdapter();
    SignIn();
    Run(0.55);
    ASSERT_TRUE(Calls("StartDiscovery", 1));
    Run(3);

    SignIn(); // a second sign-in in the same run
    // No engine time has passed since the sign-in at 3.55 s, so Init itself sent this stop, not
    // the window's end.
    ASSERT_TRUE(Calls("StopDiscovery", 1));
    EXPECT_FALSE(scanner->scanWindowOpen());
    Run(0.55);
    ASSERT_TRUE(Calls("StartDiscovery", 2));
    Run(10);
    ASSERT_TRUE(Calls("StopDiscovery", 2)) << "the new window is a full one";
}

TEST_F(BluetoothManagerTest, RadioSwitchedOffAtSignInIsSwitchedOnAndScanned) {
    bus->AddAdapter(false);
    // Init is called directly, so that the power can be checked before scanning is awaited.
    scanner->Init();
    ASSERT_TRUE(Settle([&] { return bus->AdapterPowered(); }));
    ASSERT_TRUE(Settle([&] { return scanner->IsScanning; }));
    Run(0.55);
    ASSERT_TRUE(Calls("StartDiscovery", 1));
    bus->AddDevice("C8:3A:35:10:00:03", "Shop three");
    ASSERT_TRUE(Settle([&] { return scanner->ScannedDevices().count("C8:3A:35:10:00:03") == 1; }));
}

TEST_F(BluetoothManagerTest, WithoutAnAdapterSignInGoesOnQuietlyAndNothingRetries) {
    for (int signIn = 0; signIn < 3; ++signIn) {
        // SignIn would fail here, as it waits for IsScanning, which stays false without an
        // adapter.
        scanner->Init();
        ASSERT_TRUE(Flushed(*ble));
        EXPECT_FALSE(scanner->IsScanning);
        Run(60);
    }
    // One warning in total for three sign-ins, not one each.
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(scanner->ScannedDevices().empty());
}

TEST_F(BluetoothManagerTest, ADevelopmentBeaconCountsAsHeardForTheWholeRun) {
    scanner->AddDevelopmentBeacon("C8:3A:35:10:00:02");
    // Five times the two minutes after which a device heard by radio is dropped, with neither an
    // adapter nor a sign-in.
    Run(600);
    ASSERT_EQ(scanner->RecentDevices().count("C8:3A:35:10:00:02"), 1u);
    EXPECT_EQ(scanner->RecentDevices().at("C8:3A:35:10:00:02").rssi, BluetoothManager::DEVELOPMENT_RSSI);
}

} // namespace
