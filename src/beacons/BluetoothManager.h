#pragma once

#include "engine/bluetooth/BluetoothLE.h"
#include "engine/core/Component.h"

#include <map>
#include <string>
#include <vector>

namespace Zentrel::Framework::Managers {

// Which Bluetooth LE devices advertise near the phone, so that a discount request can name the
// beacon of the shop the user stands in. One for the whole run; each good sign-in calls `Init`,
// and while the user stays signed in it listens again every `m_RescanInterval` seconds.
class BluetoothManager : public Engine::Component {
public:
    struct SeenDevice {
        std::string name;
        int rssi = 0;        // of the newest report
        double lastSeen = 0; // engine time (unscaled) of the newest report
    };

    // The run's scanner, or null.
    static BluetoothManager* Instance();

    bool IsScanning = false;
    bool m_ContinueScanning = false;
    float m_Timeout = 0;
    const float m_StartScanTimeout = 10;
    const float m_StartScanDelay = 0.5f;
    // Between the end of one scan window and the start of the next.
    const float m_RescanInterval = 30;
    // A device not heard for this long has left: it no longer counts.
    const double m_DeviceLifetime = 120;
    // What a device given on the command line is taken to be heard at: as close as a beacon on
    // the counter.
    static constexpr int DEVELOPMENT_RSSI = -40;

    // Brings the radio up and starts a scan window half a second later. A scan that is running
    // stops first.
    void Init();
    // Signed out: the running window stops and no further one starts until the next `Init`.
    void Stop();

    // Address → advertised name of every device heard within the last `m_DeviceLifetime`.
    std::map<std::string, std::string> ScannedDevices() const;
    // The same devices with their signal strength and time.
    std::map<std::string, SeenDevice> RecentDevices() const;

    // Development only (`zentrel --beacon`): a device that counts as heard for the whole run.
    void AddDevelopmentBeacon(const std::string& address);

    // True between a scan request and its stop request.
    bool scanWindowOpen() const { return m_WindowOpen; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::BluetoothLE* Bluetooth();
    void Initialise();
    void OnInitialised();
    void OnInitialiseFailed(const std::string& message);
    void OnAdvertising(const Engine::BluetoothScanReport& report);
    void CloseWindow();

    std::map<std::string, SeenDevice> m_Devices;
    std::vector<std::string> m_DevelopmentBeacons;
    bool m_WindowOpen = false;
    bool m_EnableAsked = false;
    int m_Generation = 0; // answers to an older `Init` are ignored
    bool m_Claimed = false;
};

} // namespace Zentrel::Framework::Managers
