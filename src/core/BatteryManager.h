#pragma once

namespace Zentrel::Framework::Managers {

// The battery's state in three steps.
class BatteryManager {
public:
    enum class Status { FULL = 0, MEDIUM = 1, LOW = 2 };

    static Status GetBatteryState();
    // 0.75 and above is FULL, above 0.3 MEDIUM, 0.3 and below LOW (also -1, not reported).
    static Status StateForLevel(float level);
};

} // namespace Zentrel::Framework::Managers
