#pragma once

#include "engine/bluetooth/BluetoothLE.h"

#include <string>
#include <vector>

namespace Engine {
class Engine;
}

namespace ZentrelTest {

// A radio that is always on, in a room where the test puts beacons: while a scan runs, every
// beacon in range advertises once a frame. Answers come at the next frame, as on a device.
class FakeBluetoothLE : public Engine::BluetoothLE {
public:
    explicit FakeBluetoothLE(Engine::Engine& engine);
    ~FakeBluetoothLE() override;

    void Initialise(ReadyCallback onReady, ErrorCallback onError) override;
    void EnableBluetooth(DoneCallback done) override;
    void StartScan(ReportCallback onReport) override;
    void StopScan() override;
    bool IsScanning() const override { return m_Scanning; }

    std::vector<Engine::BluetoothScanReport> beaconsInRange;
    int scansStarted = 0;

private:
    void Pump();

    Engine::Engine& m_Engine;
    int m_Pump = 0;
    bool m_Scanning = false;
    ReportCallback m_OnReport;
    std::vector<std::function<void()>> m_Due;
};

} // namespace ZentrelTest
