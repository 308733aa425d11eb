#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// One advertising report heard during a scan.
struct BluetoothScanReport {
    std::string address;                       // as the platform writes it, e.g. "C8:3A:35:10:00:02"
    std::string name;                          // empty when the device advertises none
    int rssi = 0;                              // signal strength in dBm; closer is larger (less negative)
    std::vector<std::uint8_t> advertisingData; // manufacturer-specific bytes, when advertised
};

// The Bluetooth LE central of an engine: bring the radio up, scan for advertising devices, stop.
// Every callback runs on the main thread during the frame's device pumps, never inside the call
// that asked for it. The desktop back end is `BluezBluetoothLE`; phones replace it.
class BluetoothLE {
public:
    // Part of every error text when the radio is switched off or there is none to use.
    static constexpr const char* NOT_ENABLED = "Bluetooth LE Not Enabled";

    using ReadyCallback = std::function<void()>;
    using ErrorCallback = std::function<void(const std::string& message)>;
    using DoneCallback = std::function<void(bool succeeded)>;
    using ReportCallback = std::function<void(const BluetoothScanReport& report)>;

    virtual ~BluetoothLE() = default;

    // Brings the interface up as a central (never as a peripheral). Exactly one callback runs.
    virtual void Initialise(ReadyCallback onReady, ErrorCallback onError) = 0;
    // Asks the system to switch the radio on; `done` says whether it is on now.
    virtual void EnableBluetooth(DoneCallback done) = 0;
    // Reports every advertisement heard until `StopScan`, repeats included, so signal strength
    // stays current. A second start replaces the first one's callback.
    virtual void StartScan(ReportCallback onReport) = 0;
    virtual void StopScan() = 0;
    virtual bool IsScanning() const = 0;
    // The interface's own diagnostic lines.
    virtual void WriteToLog(const std::string& text);

    static std::unique_ptr<BluetoothLE> CreateDesktop();
};

} // namespace Engine
