/*
 * Sorts the device's charge level by two thresholds tested from the top down, so 0.5 fails the
 * first and lands on MEDIUM.
 */
#include "core/BatteryManager.h"

#include "engine/device/Battery.h"

namespace Zentrel::Framework::Managers {

BatteryManager::Status BatteryManager::GetBatteryState() {
    return StateForLevel(Engine::Battery::Level());
}

BatteryManager::Status BatteryManager::StateForLevel(float level) {
    if (level >= 0.75f) return Status::FULL;
    if (level > 0.3f) return Status::MEDIUM;
    return Status::LOW;
}

} // namespace Zentrel::Framework::Managers
