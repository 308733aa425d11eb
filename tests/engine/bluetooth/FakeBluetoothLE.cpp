/*
 * Queues each answer and plays it back from a pump registered with the engine, so no callback
 * fires inside the call that asked for it.
 */
#include "FakeBluetoothLE.h"

#include "engine/core/Engine.h"

namespace ZentrelTest {

FakeBluetoothLE::FakeBluetoothLE(Engine::Engine& engine) : m_Engine(engine) {
    m_Pump = engine.AddPump([this] { Pump(); });
}

FakeBluetoothLE::~FakeBluetoothLE() {
    m_Engine.RemovePump(m_Pump);
}

void FakeBluetoothLE::Initialise(ReadyCallback onReady, ErrorCallback) {
    m_Due.push_back([onReady] {
        if (onReady) onReady();
    });
}

void FakeBluetoothLE::EnableBluetooth(DoneCallback done) {
    m_Due.push_back([done] {
        if (done) done(true);
    });
}

void FakeBluetoothLE::StartScan(ReportCallback onReport) {
    m_OnReport = std::move(onReport);
    m_Scanning = true;
    ++scansStarted;
}

void FakeBluetoothLE::StopScan() {
    m_Scanning = false;
    m_OnReport = nullptr;
}

void FakeBluetoothLE::Pump() {
    // Moving the queue out first lets a callback ask for more: that answer waits for the next
    // pump.
    auto due = std::move(m_Due);
    m_Due.clear();
    for (auto& fn : due)
        fn();
    if (!m_Scanning || !m_OnReport) return;
    // A copy, because a report may call StopScan, which clears m_OnReport.
    auto report = m_OnReport;
    for (const auto& beacon : beaconsInRange)
        report(beacon);
}

} // namespace ZentrelTest
