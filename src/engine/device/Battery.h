#pragma once

#include <string>

namespace Engine {

// The device's battery charge, read from the kernel's power-supply class.
class Battery {
public:
    // 0 to 1; -1 when the device reports no battery.
    static float Level();
    // Tests point this at a folder laid out like /sys/class/power_supply.
    static void SetPowerSupplyRoot(const std::string& path);
};

} // namespace Engine
