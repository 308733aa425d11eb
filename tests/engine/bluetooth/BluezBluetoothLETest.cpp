// The BlueZ back end against a fake BlueZ on a private bus.
#include "engine/bluetooth/BluezBluetoothLE.h"
#include "BusSettle.h"
#include "FakeBluez.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using Engine::BluetoothLE;
using Engine::BluetoothScanReport;
using Engine::BluezBluetoothLE;
using ZentrelTest::FakeBluez;
using ZentrelTest::Flushed;
using ZentrelTest::Settle;

namespace {

class BluezBluetoothLETest : public ::testing::Test {
protected:
    void SetUp() override {
        // Listens from before the back end exists, so warnings from its construction are caught;
        // errors count as well, since the test is "at least Warning".
        logListener = Engine::Log::Listen([this](Engine::LogLevel level, const std::string& line) {
            if (level >= Engine::LogLevel::Warning) warnings.push_back(line);
        });
    }
    void TearDown() override {
        // The back end was built on a reference to the engine, so it has to go first.
        ble.reset();
        engine.reset();
        bus.reset();
        logListener.Reset();
    }

    // A private bus, with BlueZ on it or not; the back end under test talks to it.
    void StartBus(bool withBluez) {
        std::string why;
        bus = FakeBluez::Start(withBluez, why);
        // dbus-daemon and python3-dbusmock come with scripts/install-deps.sh: without them the
        // set-up is broken, and the suite fails rather than pass untested.
        if (!bus) FAIL() << why;
        Connect(bus->address());
    }
    // An earlier back end must be reset before this is called: assigning the new engine destroys
    // the old one, which that back end would still refer to.
    void Connect(const std::string& address) {
        engine = std::make_unique<Engine::Engine>();
        ble = std::make_unique<BluezBluetoothLE>(*engine, address);
    }

    // The answer of one `Initialise`: empty when ready, else the error text.
    std::optional<std::string> Initialise() {
        // No value means not answered yet, an empty string means ready. The check right after the
        // call holds the back end to answering later, never from inside Initialise.
        std::optional<std::string> answer;
        ble->Initialise([&] { answer = ""; }, [&](const std::string& m) { answer = m; });
        EXPECT_FALSE(answer) << "answered inside the call";
        EXPECT_TRUE(Settle([&] { return answer.has_value(); }));
        return answer;
    }

    // Waits for a count of exactly 1, so this helper serves only the first scan on a bus; a second
    // scan has to call StartScan itself and wait for 2.
    void Scan() {
        ble->StartScan([this](const BluetoothScanReport& r) { reports.push_back(r); });
        ASSERT_TRUE(Settle([&] { return bus->Calls("StartDiscovery") == 1; }));
    }

    std::unique_ptr<FakeBluez> bus;
    std::unique_ptr<Engine::Engine> engine;
    std::unique_ptr<BluezBluetoothLE> ble;
    std::vector<BluetoothScanReport> reports;
    std::vector<std::string> warnings;
    Engine::Subscription logListener;
};

// Three set-ups that lack a radio for different reasons, each with a back end of its own. All must
// give the same NOT_ENABLED marker in the answer, together with their own reason.
TEST_F(BluezBluetoothLETest, WithoutBusBluezOrAdapterEveryInitialiseFailsWithOneLogLine) {
    struct Case {
        const char* name;
        int setup; // 0 no bus, 1 bus without BlueZ, 2 BlueZ without adapter
        const char* reason;
    };
    for (const Case& c :
         {Case{"no bus", 0, "no system bus"}, Case{"no BlueZ", 1, "BlueZ (org.bluez) is not running"},
          Case{"no adapter", 2, "no Bluetooth adapter"}}) {
        SCOPED_TRACE(c.name);
        // Same order as in TearDown. The warnings are cleared too, so the count of one below
        // applies to each case by itself.
        ble.reset();
        engine.reset();
        bus.reset();
        warnings.clear();
        if (c.setup == 0)
            Connect("unix:path=/nonexistent/zentrel-test-bus");
        else
            StartBus(c.setup == 2);
        // A fatal failure inside StartBus returns only from StartBus, so the test has to stop
        // itself before it uses a back end that was not built.
        if (HasFatalFailure()) return;

        for (int attempt = 0; attempt < 3; ++attempt) {
            auto answer = Initialise();
            ASSERT_TRUE(answer);
            EXPECT_NE(answer->find(BluetoothLE::NOT_ENABLED), std::string::npos) << *answer;
            EXPECT_NE(answer->find(c.reason), std::string::npos) << *answer;
        }
        ASSERT_EQ(warnings.size(), 1u) << "one line, however often a sign-in asks";
        EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << warnings[0];

        std::optional<bool> enabled;
        // The request is still answered, with false, so a caller waiting for the outcome is not
        // left hanging.
        ble->EnableBluetooth([&](bool on) { enabled = on; });
        ASSERT_TRUE(Settle([&] { return enabled.has_value(); }));
        EXPECT_FALSE(*enabled);
        ble->StartScan([](const BluetoothScanReport&) { ADD_FAILURE() << "a report without a radio"; });
        EXPECT_FALSE(ble->IsScanning());
        ASSERT_TRUE(Flushed(*ble));
    }
}

TEST_F(BluezBluetoothLETest, RadioSwitchedOffIsNotEnabledUntilSwitchedOn) {
    StartBus(true);
    if (HasFatalFailure()) return;
    // The adapter is present but switched off, which sets this apart from the "no adapter" case.
    bus->AddAdapter(false);

    auto answer = Initialise();
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->find(BluetoothLE::NOT_ENABLED), std::string::npos) << *answer;

    std::optional<bool> enabled;
    ble->EnableBluetooth([&](bool on) { enabled = on; });
    ASSERT_TRUE(Settle([&] { return enabled.has_value(); }));
    EXPECT_TRUE(*enabled);
    // Read from the bus side, so the back end's own word that the radio is on is not taken as
    // proof.
    EXPECT_TRUE(bus->AdapterPowered()) << "the power-on request is a write of Adapter1.Powered";

    EXPECT_EQ(Initialise(), std::optional<std::string>(""));
    // A radio that is merely switched off is reported to the caller but not logged, unlike the
    // three set-ups above.
    EXPECT_TRUE(warnings.empty());
}

TEST_F(BluezBluetoothLETest, ScanReportsDevicesAsTheyAppearAndAsTheirSignalChanges) {
    StartBus(true);
    if (HasFatalFailure()) return;
    bus->AddAdapter();
    ASSERT_EQ(Initialise(), std::optional<std::string>(""));
    Scan();
    EXPECT_EQ(bus->LastDiscoveryFilter(), "DuplicateData=true\nTransport=le\n");
    EXPECT_TRUE(ble->IsScanning());

    const std::string shop = bus->AddDevice("C8:3A:35:10:00:02", "Shop two");
    ASSERT_TRUE(Settle([&] { return reports.size() == 1; }));
    EXPECT_EQ(reports[0].address, "C8:3A:35:10:00:02");
    EXPECT_EQ(reports[0].name, "Shop two");
    EXPECT_EQ(reports[0].rssi, -79);

    // Only the signal strength changes on the bus, so the name in the second report has to come
    // from what the back end already knew.
    bus->SetRssi(shop, -48);
    ASSERT_TRUE(Settle([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports[1].address, "C8:3A:35:10:00:02");
    EXPECT_EQ(reports[1].name, "Shop two") << "a change of signal keeps the name";
    EXPECT_EQ(reports[1].rssi, -48);

    // A device without a name is still reported, with an empty one, and can be told by its
    // address.
    bus->AddDevice("00:11:22:33:44:55", "");
    ASSERT_TRUE(Settle([&] { return reports.size() == 3; }));
    EXPECT_EQ(reports[2].address, "00:11:22:33:44:55");
    EXPECT_EQ(reports[2].name, "");

    ble->StopScan();
    // The scan counts as over as soon as StopScan returns; the bus sees StopDiscovery only later,
    // hence the wait.
    EXPECT_FALSE(ble->IsScanning());
    ASSERT_TRUE(Settle([&] { return bus->Calls("StopDiscovery") == 1; }));
    bus->SetRssi(shop, -40);
    ASSERT_TRUE(Flushed(*ble));
    EXPECT_EQ(reports.size(), 3u) << "nothing is reported once the scan stopped";
    EXPECT_TRUE(warnings.empty());
}

TEST_F(BluezBluetoothLETest, AdapterSwitchedOffDuringAScanEndsItAndTheNextScanStartsAfresh) {
    StartBus(true);
    if (HasFatalFailure()) return;
    bus->AddAdapter();
    ASSERT_EQ(Initialise(), std::optional<std::string>(""));
    Scan();
    // Nobody calls StopScan here: the back end has to notice the loss of power from the bus and
    // end the scan itself.
    bus->SetAdapterPowered(false);
    ASSERT_TRUE(Settle([&] { return !ble->IsScanning(); }));

    bus->SetAdapterPowered(true);
    ASSERT_TRUE(Flushed(*ble));
    // The scan starts without another Initialise. The discovery count must reach 2, which shows
    // that a new request went out and the ended scan was not simply taken as still running.
    ble->StartScan([this](const BluetoothScanReport& r) { reports.push_back(r); });
    ASSERT_TRUE(Settle([&] { return bus->Calls("StartDiscovery") == 2; }));
    bus->AddDevice("C8:3A:35:10:00:01", "Shop one");
    ASSERT_TRUE(Settle([&] { return reports.size() == 1; }));
}

} // namespace
