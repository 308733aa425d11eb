#pragma once

#include "engine/bluetooth/BluetoothLE.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {

class Engine;

// Bluetooth LE on a Linux desktop: BlueZ over the system D-Bus. Nothing here blocks: calls go
// out asynchronously and their replies, and BlueZ's signals, are read by an engine pump, so every
// callback runs on the main thread. Without a system bus, BlueZ or an adapter, one log line says
// so and `Initialise` fails with `NOT_ENABLED`; the bus is not tried again in this run.
class BluezBluetoothLE : public BluetoothLE {
public:
    // `busAddress` empty: the system bus. Tests name a private bus that runs a fake BlueZ.
    explicit BluezBluetoothLE(Engine& engine, std::string busAddress = {});
    ~BluezBluetoothLE() override;
    BluezBluetoothLE(const BluezBluetoothLE&) = delete;
    BluezBluetoothLE& operator=(const BluezBluetoothLE&) = delete;

    void Initialise(ReadyCallback onReady, ErrorCallback onError) override;
    void EnableBluetooth(DoneCallback done) override;
    void StartScan(ReportCallback onReport) override;
    void StopScan() override;
    bool IsScanning() const override;

    // Calls `done`, from the pump, once BlueZ has handled every call sent before and what it said
    // until then has been read: all that a check that nothing more happens needs to wait for.
    void Flush(std::function<void()> done);

    // The adapter in use ("/org/bluez/hci0"), empty before one was found.
    std::string adapterPath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    Engine& m_Engine;
    int m_Pump = 0;
};

} // namespace Engine
