/*
 * Checks how a battery level and a network route table become the coarse states that the managers
 * report. The device tests write small imitations of the system's own files under the temp
 * directory, in a folder named by process id so that runs side by side don't collide. They point
 * the engine's readers there, query the manager, and put the usual roots back at the end, since
 * those are set through static calls.
 */
#include "core/BatteryManager.h"
#include "core/InternetConnectionManager.h"
#include "engine/device/Battery.h"
#include "engine/device/NetworkReachability.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using Zentrel::Framework::Managers::BatteryManager;
using Zentrel::Framework::Managers::InternetConnectionManager;

TEST(BatteryManagerTest, LevelsMapToThreeStates) {
    // The levels sit on both sides of each edge: 0.75 is already FULL and 0.74 is not, 0.31 is
    // still MEDIUM and 0.3 is LOW. A negative level also falls to LOW.
    const std::pair<float, BatteryManager::Status> cases[] = {
        {1.0f, BatteryManager::Status::FULL},    {0.75f, BatteryManager::Status::FULL},
        {0.74f, BatteryManager::Status::MEDIUM}, {0.5f, BatteryManager::Status::MEDIUM},
        {0.31f, BatteryManager::Status::MEDIUM}, {0.3f, BatteryManager::Status::LOW},
        {0.1f, BatteryManager::Status::LOW},     {-1.0f, BatteryManager::Status::LOW},
    };
    for (const auto& [level, status] : cases)
        EXPECT_EQ(BatteryManager::StateForLevel(level), status) << level;
}

TEST(BatteryManagerTest, ReadsTheDeviceAndReportsLowWithoutABattery) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("zentrel-power-" + std::to_string(::getpid()));
    fs::remove_all(root);
    Engine::Battery::SetPowerSupplyRoot(root.string());
    // The folder has just been removed, so no battery can be found.
    EXPECT_EQ(BatteryManager::GetBatteryState(), BatteryManager::Status::LOW);
    fs::create_directories(root / "BAT0");
    std::ofstream(root / "BAT0" / "type") << "Battery\n";
    std::ofstream(root / "BAT0" / "capacity") << "80\n";
    EXPECT_EQ(BatteryManager::GetBatteryState(), BatteryManager::Status::FULL);
    Engine::Battery::SetPowerSupplyRoot("/sys/class/power_supply");
    fs::remove_all(root);
}

TEST(InternetConnectionManagerTest, NoRouteMeansNotAvailable) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("zentrel-net-" + std::to_string(::getpid()));
    fs::create_directories(root / "net" / "eth0");
    std::ofstream(root / "net" / "eth0" / "operstate") << "up\n";
    // A header alone is a table without routes, so an interface that is up doesn't count as a
    // connection yet.
    std::ofstream(root / "route") << "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n";
    Engine::NetworkReachability::SetRoots((root / "net").string(), (root / "route").string(),
                                          (root / "none").string());
    EXPECT_EQ(InternetConnectionManager::InternetConnectionState(), InternetConnectionManager::Status::N_A);
    // Destination and mask of zero make this the default route. The wired name eth0 is still
    // reported as Wifi.
    std::ofstream(root / "route", std::ios::app) << "eth0\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\n";
    EXPECT_EQ(InternetConnectionManager::InternetConnectionState(), InternetConnectionManager::Status::Wifi);
    Engine::NetworkReachability::ResetRoots();
    fs::remove_all(root);
}

} // namespace
