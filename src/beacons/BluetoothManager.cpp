/*
 * Runs a timed cycle of Bluetooth LE scan windows and remembers when each device was last heard.
 * `Init` asks for the radio, its success answer arms `m_Timeout`, and `Update` counts that down to
 * open and close windows in turn. Scan reports land in `m_Devices`, from which `RecentDevices` and
 * `ScannedDevices` pick the fresh entries. Raising `m_Generation` voids the answers to earlier
 * initialisations.
 */
#include "beacons/BluetoothManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Time.h"

#include <exception>

namespace Zentrel::Framework::Managers {

BluetoothManager* BluetoothManager::Instance() {
    return Engine::SingleInstance<BluetoothManager>::Current();
}

void BluetoothManager::Awake() {
    // A copy that loses the claim keeps `m_Claimed` false, so its `OnDestroy` leaves the radio
    // alone.
    if (!Engine::SingleInstance<BluetoothManager>::Claim(this)) return;
    m_Claimed = true;
    Engine::DontDestroyOnLoad(&gameObject());
}

void BluetoothManager::OnDestroy() {
    if (!m_Claimed) return;
    if (m_WindowOpen)
        if (auto* bt = Bluetooth()) bt->StopScan();
    m_WindowOpen = false;
    ++m_Generation;
}

// A failed service lookup throws; here it becomes a warning and null, so callers test the pointer
// instead of catching.
Engine::BluetoothLE* BluetoothManager::Bluetooth() {
    try {
        return &services().Get<Engine::BluetoothLE>();
    } catch (const std::exception& e) {
        Engine::Log::Warning("Bluetooth LE: no interface ({0}).", e.what());
        return nullptr;
    }
}

void BluetoothManager::Init() {
    auto* bt = Bluetooth();
    if (!bt) return;
    bt->WriteToLog("Start");
    // Has to come before the state is reset, so that a scan from the previous sign-in is stopped
    // before the radio is initialised again.
    CloseWindow();
    IsScanning = false;
    m_ContinueScanning = false;
    m_Timeout = 0;
    m_EnableAsked = false;
    Initialise();
}

void BluetoothManager::Initialise() {
    auto* bt = Bluetooth();
    if (!bt) return;
    // Raised before the callbacks capture it, so of several overlapping calls only the newest
    // one's answers still match.
    const int generation = ++m_Generation;
    Engine::Ref<BluetoothManager> self = this;
    bt->Initialise(
        [self, generation] {
            if (self && generation == self->m_Generation) self->OnInitialised();
        },
        [self, generation](const std::string& message) {
            if (self && generation == self->m_Generation) self->OnInitialiseFailed(message);
        });
}

void BluetoothManager::OnInitialised() {
    IsScanning = true;
    m_ContinueScanning = true;
    // A positive timeout is what sets `Update` going; at zero the cycle rests.
    m_Timeout = m_StartScanDelay;
}

void BluetoothManager::OnInitialiseFailed(const std::string& message) {
    IsScanning = false;
    if (message.find(Engine::BluetoothLE::NOT_ENABLED) == std::string::npos || m_EnableAsked) return;
    // Asked once per sign-in: a radio that will not come on (or is not there) is left alone.
    m_EnableAsked = true;
    auto* bt = Bluetooth();
    if (!bt) return;
    Engine::Ref<BluetoothManager> self = this;
    const int generation = m_Generation;
    bt->EnableBluetooth([self, generation](bool on) {
        // `m_EnableAsked` stays set through this second attempt, so another "not enabled" failure
        // ends there instead of asking in a loop.
        if (on && self && generation == self->m_Generation) self->Initialise();
    });
}

void BluetoothManager::Stop() {
    CloseWindow();
    IsScanning = false;
    m_ContinueScanning = false;
    m_Timeout = 0;
    // An initialisation still in flight would otherwise answer later and switch scanning back on
    // after sign-out.
    ++m_Generation;
}

void BluetoothManager::CloseWindow() {
    if (!m_WindowOpen) return;
    m_WindowOpen = false;
    if (auto* bt = Bluetooth()) bt->StopScan();
}

void BluetoothManager::Update() {
    const double now = Engine::Time::unscaledTime();
    // Refreshed ahead of the early return below, so these entries stay fresh even while no scan
    // runs.
    for (const auto& address : m_DevelopmentBeacons) {
        auto& device = m_Devices[address];
        device.rssi = DEVELOPMENT_RSSI;
        device.lastSeen = now;
    }

    // With the default times the first window opens after 0.5 s, lasts 10 s and is followed by a
    // 30 s pause, so windows start about 40 s apart.
    if (!IsScanning || m_Timeout <= 0) return;
    m_Timeout -= Engine::Time::deltaTime();
    if (m_Timeout > 0) return;

    auto* bt = Bluetooth();
    if (m_ContinueScanning) {
        m_ContinueScanning = false;
        m_Timeout = m_StartScanTimeout;
        m_WindowOpen = true;
        if (!bt) return;
        Engine::Ref<BluetoothManager> self = this;
        bt->StartScan([self](const Engine::BluetoothScanReport& report) {
            if (self) self->OnAdvertising(report);
        });
    } else {
        // One stop per window; then the pause before the next one.
        CloseWindow();
        m_ContinueScanning = true;
        m_Timeout = m_RescanInterval;
    }
}

void BluetoothManager::OnAdvertising(const Engine::BluetoothScanReport& report) {
    if (report.address.empty()) return;
    auto& device = m_Devices[report.address];
    device.name = report.name;
    device.rssi = report.rssi;
    device.lastSeen = Engine::Time::unscaledTime();
}

// Filters into a new map and leaves `m_Devices` as it is: a device last heard 120 s ago is still
// included, one at 121 s is not.
std::map<std::string, BluetoothManager::SeenDevice> BluetoothManager::RecentDevices() const {
    std::map<std::string, SeenDevice> recent;
    const double now = Engine::Time::unscaledTime();
    for (const auto& [address, device] : m_Devices)
        if (now - device.lastSeen <= m_DeviceLifetime) recent.emplace(address, device);
    return recent;
}

std::map<std::string, std::string> BluetoothManager::ScannedDevices() const {
    std::map<std::string, std::string> devices;
    for (const auto& [address, device] : RecentDevices())
        devices.emplace(address, device.name);
    return devices;
}

void BluetoothManager::AddDevelopmentBeacon(const std::string& address) {
    if (address.empty()) return;
    Engine::Log::Info("Bluetooth LE: {0} counts as heard for this run (development option).", address);
    m_DevelopmentBeacons.push_back(address);
    // Entered at once, so the beacon is already listed before the next `Update`.
    m_Devices[address] = SeenDevice{"", DEVELOPMENT_RSSI, Engine::Time::unscaledTime()};
}

} // namespace Zentrel::Framework::Managers
