/*
 * Feeds the battery and network readers small text files laid out as Linux does, in a temporary
 * directory in place of the system's own. A test points a reader at that tree, writes files and
 * asks again; the answers follow the files, so nothing is kept between calls. The roots are
 * settings of the whole process, which is why they are put back after each test.
 */
#include "engine/device/Battery.h"
#include "engine/device/NetworkReachability.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class FakeSysfs : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs and neighbouring tests out of each other's
        // files.
        root = fs::temp_directory_path() / ("zentrel-sysfs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        Engine::Battery::SetPowerSupplyRoot("/sys/class/power_supply");
        Engine::NetworkReachability::ResetRoots();
        fs::remove_all(root);
    }
    // Replaces the whole file and makes missing directories. The stream is a temporary, so it is
    // closed, and the text on disk, before the function returns.
    void Write(const fs::path& relative, const std::string& text) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
    fs::path root;
};

TEST_F(FakeSysfs, BatteryLevelComesFromBatteriesOnly) {
    Engine::Battery::SetPowerSupplyRoot((root / "power").string());
    // The directory does not exist yet; that reads as -1, the same as having no battery.
    EXPECT_EQ(Engine::Battery::Level(), -1.0f);
    Write("power/AC/type", "Mains\n");
    Write("power/AC/capacity", "100\n");
    EXPECT_EQ(Engine::Battery::Level(), -1.0f);
    Write("power/BAT0/type", "Battery\n");
    Write("power/BAT0/capacity", "42\n");
    EXPECT_FLOAT_EQ(Engine::Battery::Level(), 0.42f);
    Write("power/BAT1/type", "Battery\n");
    // A bay without a battery must not count: averaging its 0 with 42 would give 0.21.
    Write("power/BAT1/present", "0\n");
    Write("power/BAT1/capacity", "0\n");
    EXPECT_FLOAT_EQ(Engine::Battery::Level(), 0.42f);
}

TEST_F(FakeSysfs, ReachabilityNeedsAnUpInterfaceWithADefaultRoute) {
    Engine::NetworkReachability::SetRoots((root / "net").string(), (root / "route").string(),
                                          (root / "ipv6_route").string());
    const std::string header =
        "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
    Write("net/lo/operstate", "unknown\n");
    Write("net/lo/type", "772\n");
    Write("net/eth0/operstate", "up\n");
    Write("net/wwan0/operstate", "up\n");
    Write("net/wwan0/uevent", "DEVTYPE=wwan\n");
    // Both interfaces are up, but the only route leads to one particular network, so there is no
    // way out.
    Write("route", header + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n");
    EXPECT_EQ(Engine::NetworkReachability::Status(), Engine::Reachability::NotReachable);

    // Destination and mask of all zeros make this the default route, and DEVTYPE marks its
    // interface as mobile.
    Write("route", header + "wwan0\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
    EXPECT_EQ(Engine::NetworkReachability::Status(), Engine::Reachability::ReachableViaCarrierDataNetwork);

    // Both have a default route now. The local network wins although its metric is 100 against 0,
    // so the metric does not decide.
    Write("route", header + "wwan0\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n" +
                       "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");
    EXPECT_EQ(Engine::NetworkReachability::Status(), Engine::Reachability::ReachableViaLocalAreaNetwork);

    // The routes are still listed; an interface that is down voids them.
    Write("net/eth0/operstate", "down\n");
    Write("net/wwan0/operstate", "down\n");
    EXPECT_EQ(Engine::NetworkReachability::Status(), Engine::Reachability::NotReachable);

    // Empties the IPv4 table, so the next answer can only come from IPv6, whose table has no
    // header and names the interface last.
    Write("route", header);
    Write("net/eth0/operstate", "up\n");
    Write("ipv6_route",
          std::string(32, '0') + " 00 " + std::string(32, '0') +
              " 00 fe800000000000000000000000000001 00000400 00000001 00000000 00000003 eth0\n");
    EXPECT_EQ(Engine::NetworkReachability::Status(), Engine::Reachability::ReachableViaLocalAreaNetwork);
}

} // namespace
