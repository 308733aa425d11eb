/*
 * Drives BlueZ over D-Bus without a thread of its own: requests go out asynchronously, and replies
 * and signals are read when the engine's pump calls `Impl::Pump`. Signals and the object snapshot
 * keep a small mirror of one adapter and its devices, and changes to a device in that mirror
 * become scan reports. `Initialise` opens the bus and looks for an adapter, so it comes before
 * `EnableBluetooth` and `StartScan`, which both need the adapter proxy. Answers that are known at
 * once are queued and run at the end of the next pump. The public class forwards to `Impl`, whose
 * state has no locks and relies on staying on the pump's thread.
 */
#include "engine/bluetooth/BluezBluetoothLE.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <sdbus-c++/sdbus-c++.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Engine {

namespace {

constexpr const char* BLUEZ = "org.bluez";
constexpr const char* ADAPTER = "org.bluez.Adapter1";
constexpr const char* DEVICE = "org.bluez.Device1";
constexpr const char* OBJECT_MANAGER = "org.freedesktop.DBus.ObjectManager";
constexpr const char* PROPERTIES = "org.freedesktop.DBus.Properties";
// One frame reads at most this many messages, so a chatty bus cannot stall a frame.
constexpr int MAX_MESSAGES_PER_FRAME = 256;

using Properties = std::map<std::string, sdbus::Variant>;
using InterfaceProperties = std::map<std::string, Properties>;
using ManagedObjects = std::map<sdbus::ObjectPath, InterfaceProperties>;

// The last known state of one device. An empty `rssi` means there is no current signal strength,
// and `Report` then skips the device.
struct Device {
    std::string address;
    std::string name;
    std::optional<int> rssi;
    std::vector<std::uint8_t> advertisingData;
};

// Looks up a property and yields nothing when it is absent or has another D-Bus type. The match is
// by exact type, with no conversion: RSSI arrives as a 16-bit integer, so it must be read as
// `std::int16_t`, and asking for `int` would find nothing.
template <typename T> std::optional<T> Read(const Properties& props, const char* key) {
    auto it = props.find(key);
    if (it == props.end() || !it->second.containsValueOfType<T>()) return std::nullopt;
    return it->second.get<T>();
}

// BlueZ names device objects after their address: ".../dev_C8_3A_35_10_00_02".
std::string AddressFromPath(const std::string& path) {
    auto slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    // `rfind` with position 0 tests for a prefix. A last path element without it gives an empty
    // address, and `Report` drops devices that have none.
    if (last.rfind("dev_", 0) != 0) return {};
    std::string address = last.substr(4);
    for (char& c : address)
        if (c == '_') c = ':';
    return address;
}

// Company id (little-endian, as on air) followed by its bytes, for the first manufacturer entry.
std::vector<std::uint8_t> ManufacturerBytes(const sdbus::Variant& value) {
    using Data = std::map<std::uint16_t, sdbus::Variant>;
    if (!value.containsValueOfType<Data>()) return {};
    // The map is ordered by company id, so "first" means the lowest id whose value is a byte
    // array. For id 0x1234 with payload 01 02 the result is 34 12 01 02.
    for (const auto& [company, bytes] : value.get<Data>()) {
        if (!bytes.containsValueOfType<std::vector<std::uint8_t>>()) continue;
        std::vector<std::uint8_t> out{static_cast<std::uint8_t>(company & 0xff),
                                      static_cast<std::uint8_t>(company >> 8)};
        auto payload = bytes.get<std::vector<std::uint8_t>>();
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }
    return {};
}

std::string Describe(const sdbus::Error& e) {
    return e.getName() + ": " + e.getMessage();
}

} // namespace

// Holds all bus state and logic. The lambdas given to sdbus capture `this`, so the slots and
// proxies that hold them must not outlive this object.
struct BluezBluetoothLE::Impl {
    std::string busAddress;
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IProxy> root;
    std::unique_ptr<sdbus::IProxy> adapter;
    std::vector<sdbus::Slot> matches;
    // Set when connecting fails or the bus is lost, and not cleared again: from then on each
    // `Initialise` on this object answers with an error without trying to reconnect.
    bool busFailed = false;

    // Empty means no adapter is in use. It is set and cleared together with the `adapter` proxy,
    // and `OnAdapter` filters device paths by it.
    std::string adapterPath;
    bool powered = false;
    std::map<std::string, Device> devices; // by object path

    // True from the moment `StartScan` sends its request, before BlueZ has agreed. A refusal, the
    // radio going off or the loss of the adapter sets it back.
    bool scanning = false;
    ReportCallback onReport;
    // The last reason logged, kept so that a caller retrying in a loop does not fill the log. A
    // scan that starts clears it, so the same failure is logged again if it returns later.
    std::string lastScanError;
    std::string lastUnavailable;

    bool queryInFlight = false;
    // Callers of `Initialise` whose answer is still to come. They share one query, and `AnswerAll`
    // empties the list.
    std::vector<std::pair<ReadyCallback, ErrorCallback>> waiting;
    // Answers known at the time of asking still wait for the next pump: callers never see their
    // callback run inside their own call.
    std::vector<std::function<void()>> deferred;

    ~Impl() {
        // Pending replies and matches die with their slots and proxies, before the connection.
        deferred.clear();
        matches.clear();
        adapter.reset();
        root.reset();
        connection.reset();
    }

    // Queues work for the end of a pump. Whatever `fn` captures must still be valid then, so
    // callers capture callbacks and strings by value.
    void Later(std::function<void()> fn) { deferred.push_back(std::move(fn)); }

    // One line per reason, however often a sign-in asks again.
    std::string Unavailable(const std::string& reason) {
        if (reason != lastUnavailable) {
            lastUnavailable = reason;
            Log::Warning("Bluetooth LE unavailable: {0}; the app goes on without beacons.", reason);
        }
        return std::string(NOT_ENABLED) + ": " + reason;
    }

    // Connects on first use and returns whether the bus is usable. On failure the reason is left
    // in `lastUnavailable`, where `Initialise` picks it up for its error text.
    bool EnsureConnection() {
        if (connection) return true;
        if (busFailed) return false;
        try {
            connection = busAddress.empty() ? sdbus::createSystemBusConnection()
                                            : sdbus::createSessionBusConnectionWithAddress(busAddress);
            root = sdbus::createProxy(*connection, BLUEZ, "/");
            const std::string sender = std::string("type='signal',sender='") + BLUEZ + "',";
            // The signal matches are registered before `Initialise` asks for the object snapshot,
            // so a change that happens after the snapshot was taken still arrives as a signal.
            matches.push_back(
                connection->addMatch(sender + "interface='" + OBJECT_MANAGER + "',member='InterfacesAdded'",
                                     [this](sdbus::Message& m) { Guard([&] { OnInterfacesAdded(m); }); }));
            matches.push_back(
                connection->addMatch(sender + "interface='" + OBJECT_MANAGER + "',member='InterfacesRemoved'",
                                     [this](sdbus::Message& m) { Guard([&] { OnInterfacesRemoved(m); }); }));
            matches.push_back(
                connection->addMatch(sender + "interface='" + PROPERTIES +
                                         "',member='PropertiesChanged',path_namespace='/org/bluez'",
                                     [this](sdbus::Message& m) { Guard([&] { OnPropertiesChanged(m); }); }));
            return true;
        } catch (const sdbus::Error& e) {
            // Undoes a partial setup, for instance when the connection opened but a match was
            // refused. A leftover `connection` would make the next call report success with
            // signals missing.
            matches.clear();
            root.reset();
            connection.reset();
            busFailed = true;
            // Called for its side effects: it logs the reason and stores it. The text it returns
            // is not needed here.
            Unavailable("no system bus (" + Describe(e) + ")");
            return false;
        }
    }

    // A malformed message from the bus is dropped, never thrown through the frame.
    template <typename F> void Guard(F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            Log::Warning("Bluetooth LE: ignored a message from BlueZ: {0}", e.what());
        }
    }

    void Initialise(ReadyCallback onReady, ErrorCallback onError) {
        if (!EnsureConnection()) {
            std::string message = std::string(NOT_ENABLED) + ": " + lastUnavailable;
            Later([onError, message] {
                if (onError) onError(message);
            });
            return;
        }
        waiting.emplace_back(std::move(onReady), std::move(onError));
        // A query already under way will answer this caller too, so three calls in one frame send
        // a single `GetManagedObjects`.
        if (queryInFlight) return;
        queryInFlight = true;
        try {
            root->callMethodAsync("GetManagedObjects")
                .onInterface(OBJECT_MANAGER)
                .uponReplyInvoke([this](const sdbus::Error* error, const ManagedObjects& objects) {
                    queryInFlight = false;
                    if (error)
                        return AnswerAll(
                            Unavailable(error->getName() == "org.freedesktop.DBus.Error.ServiceUnknown"
                                            ? std::string("BlueZ (org.bluez) is not running")
                                            : "BlueZ did not answer (" + Describe(*error) + ")"));
                    // Fills in the adapter and its devices, and the checks below read the outcome
                    // from `adapterPath` and `powered`.
                    Guard([&] { TakeObjects(objects); });
                    if (adapterPath.empty()) return AnswerAll(Unavailable("no Bluetooth adapter"));
                    if (!powered) {
                        Log::Info("Bluetooth LE: the adapter {0} is switched off.", adapterPath);
                        // A switched-off adapter is an error to the caller, yet the adapter proxy
                        // stays in place, so `EnableBluetooth` can be tried next.
                        return AnswerAll(std::string(NOT_ENABLED) + ": the adapter is switched off");
                    }
                    // Forgets the old reason, so that the same trouble is logged again if it comes
                    // back after a success.
                    lastUnavailable.clear();
                    AnswerAll({});
                });
        } catch (const sdbus::Error& e) {
            queryInFlight = false;
            AnswerAll(Unavailable("BlueZ could not be asked (" + Describe(e) + ")"));
        }
    }

    // Empty `error`: ready.
    void AnswerAll(const std::string& error) {
        // Takes the list out before queuing the answers, then clears it because a moved-from
        // vector has no guaranteed content. A callback that calls `Initialise` again joins a fresh
        // list.
        auto callers = std::move(waiting);
        waiting.clear();
        for (auto& [onReady, onError] : callers)
            Later([onReady, onError, error] {
                if (error.empty()) {
                    if (onReady) onReady();
                } else if (onError) {
                    onError(error);
                }
            });
    }

    void TakeObjects(const ManagedObjects& objects) {
        // Picks the first adapter in path order, unless the one already in use is still listed.
        // With hci0 and hci1 present and hci1 in use, `found` starts as hci0 and is then replaced
        // by hci1.
        std::string found;
        for (const auto& [path, interfaces] : objects)
            if (interfaces.count(ADAPTER) && (found.empty() || std::string(path) == adapterPath))
                found = path;
        if (found.empty()) {
            DropAdapter();
            return;
        }
        UseAdapter(found, objects.at(sdbus::ObjectPath(found)).at(ADAPTER));
        for (const auto& [path, interfaces] : objects) {
            auto device = interfaces.find(DEVICE);
            // Snapshot values may be old, so they are stored without being reported. `StartScan`
            // passes on those with a signal strength once discovery is running.
            if (device != interfaces.end() && OnAdapter(path)) UpdateDevice(path, device->second, false);
        }
    }

    bool OnAdapter(const std::string& path) const {
        // The added slash keeps adapters with a common prefix apart: with ".../hci1" in use,
        // ".../hci10/dev_..." does not match.
        return !adapterPath.empty() && path.rfind(adapterPath + "/", 0) == 0;
    }

    void UseAdapter(const std::string& path, const Properties& props) {
        // Another adapter needs a new proxy and an empty device list. For the same path both are
        // kept, and just the power state is refreshed.
        if (path != adapterPath) {
            adapterPath = path;
            adapter = sdbus::createProxy(*connection, BLUEZ, path);
            devices.clear();
        }
        // A missing "Powered" property counts as off.
        powered = Read<bool>(props, "Powered").value_or(false);
    }

    // Forgets everything tied to the adapter. Destroying its proxy also drops replies still
    // pending on it, and a running scan ends along with its callback, so the caller has to start a
    // new one.
    void DropAdapter() {
        adapter.reset();
        adapterPath.clear();
        powered = false;
        scanning = false;
        onReport = nullptr;
        devices.clear();
    }

    // Merges changed properties into the stored device; those absent from `changed` keep their old
    // values. With `reportable` set, a new RSSI leads to a report, as do new manufacturer bytes
    // while a strength is known. A change of name alone is stored silently.
    void UpdateDevice(const std::string& path, const Properties& changed, bool reportable) {
        auto [it, added] = devices.try_emplace(path);
        Device& d = it->second;
        // The address from the path is a fallback, since a change signal need not carry "Address".
        // The property replaces it when present.
        if (added) d.address = AddressFromPath(path);
        if (auto address = Read<std::string>(changed, "Address")) d.address = *address;
        if (auto name = Read<std::string>(changed, "Name")) d.name = *name;
        bool heard = false;
        if (auto rssi = Read<std::int16_t>(changed, "RSSI")) {
            d.rssi = *rssi;
            heard = true;
        }
        if (auto data = changed.find("ManufacturerData"); data != changed.end()) {
            d.advertisingData = ManufacturerBytes(data->second);
            heard = heard || d.rssi.has_value();
        }
        if (reportable && heard) Report(d);
    }

    void Report(const Device& d) {
        // The last gate before the caller: with no scan, callback, address or strength, nothing is
        // sent. It also silences the remaining devices when a callback stops the scan midway
        // through a list.
        if (!scanning || !onReport || d.address.empty() || !d.rssi) return;
        BluetoothScanReport report{d.address, d.name, *d.rssi, d.advertisingData};
        // `StopScan` clears `onReport`; calling through a copy keeps the function alive until it
        // returns.
        auto callback = onReport; // the callback may stop the scan
        callback(report);
    }

    void OnInterfacesAdded(sdbus::Message& m) {
        sdbus::ObjectPath path;
        InterfaceProperties interfaces;
        m >> path >> interfaces;
        // A new adapter is taken up when none is in use. While one is, a second adapter is
        // ignored.
        if (auto a = interfaces.find(ADAPTER); a != interfaces.end() && adapterPath.empty()) {
            UseAdapter(path, a->second);
            Log::Info("Bluetooth LE: adapter {0} appeared.", std::string(path));
        }
        if (auto d = interfaces.find(DEVICE); d != interfaces.end() && OnAdapter(path))
            UpdateDevice(path, d->second, true);
    }

    void OnInterfacesRemoved(sdbus::Message& m) {
        sdbus::ObjectPath path;
        std::vector<std::string> interfaces;
        m >> path >> interfaces;
        for (const auto& name : interfaces) {
            // Removal of an adapter that is not in use changes nothing. Erasing a device that was
            // not stored has no effect either.
            if (name == ADAPTER && std::string(path) == adapterPath) {
                Log::Warning("Bluetooth LE: adapter {0} went away.", adapterPath);
                DropAdapter();
            } else if (name == DEVICE) {
                devices.erase(path);
            }
        }
    }

    void OnPropertiesChanged(sdbus::Message& m) {
        const std::string path = m.getPath();
        std::string interface;
        Properties changed;
        std::vector<std::string> invalidated;
        m >> interface >> changed >> invalidated;
        if (interface == ADAPTER && path == adapterPath) {
            if (auto on = Read<bool>(changed, "Powered")) {
                powered = *on;
                // BlueZ ends discovery with the radio; a scan must be started again.
                if (!powered) scanning = false;
            }
        } else if (interface == DEVICE && OnAdapter(path)) {
            // Invalidated strengths are dropped before the new values are applied, so a fresh RSSI
            // in the same message is kept.
            for (const auto& name : invalidated)
                if (name == "RSSI") devices[path].rssi.reset();
            UpdateDevice(path, changed, true);
        }
    }

    void EnableBluetooth(DoneCallback done) {
        // Without an adapter there is nothing to switch on, and `done` gets false at the next
        // pump.
        if (!adapter) {
            Later([done] {
                if (done) done(false);
            });
            return;
        }
        Log::Info("Bluetooth LE: asking to switch the adapter {0} on.", adapterPath);
        try {
            adapter->callMethodAsync("Set")
                .onInterface(PROPERTIES)
                .withArguments(std::string(ADAPTER), std::string("Powered"), sdbus::Variant(true))
                .uponReplyInvoke([this, done](const sdbus::Error* error) {
                    if (error)
                        Log::Warning("Bluetooth LE: the adapter stays off ({0}).", Describe(*error));
                    else
                        powered = true;
                    // `powered` is set before this call, so `done` may call `StartScan` at once
                    // and pass its check without waiting for the PropertiesChanged signal.
                    if (done) done(!error);
                });
        } catch (const sdbus::Error& e) {
            Log::Warning("Bluetooth LE: the adapter stays off ({0}).", Describe(e));
            Later([done] {
                if (done) done(false);
            });
        }
    }

    // Logs a reason once until it changes or a scan starts. The caller of `StartScan` gets no
    // error callback; it can see a failed start through `IsScanning`.
    void ScanFailed(const std::string& what) {
        if (what == lastScanError) return;
        lastScanError = what;
        Log::Warning("Bluetooth LE: scan failed: {0}", what);
    }

    void StartScan(ReportCallback callback) {
        if (!adapter || !powered) return ScanFailed("no adapter switched on");
        // Replaced before the check below, so a second start during a scan redirects the reports
        // without sending anything to BlueZ.
        onReport = std::move(callback);
        if (scanning) return;
        scanning = true;
        try {
            // LE only, and every advertisement rather than the first per device: signal strength
            // must keep coming while the user walks.
            std::map<std::string, sdbus::Variant> filter{{"Transport", sdbus::Variant(std::string("le"))},
                                                         {"DuplicateData", sdbus::Variant(true)}};
            // Sent ahead of `StartDiscovery`, so the filter is in place when discovery begins. A
            // refused filter is logged, and the scan goes on without it.
            adapter->callMethodAsync("SetDiscoveryFilter")
                .onInterface(ADAPTER)
                .withArguments(filter)
                .uponReplyInvoke([this](const sdbus::Error* error) {
                    if (error) ScanFailed("discovery filter refused (" + Describe(*error) + ")");
                });
            adapter->callMethodAsync("StartDiscovery")
                .onInterface(ADAPTER)
                .uponReplyInvoke([this](const sdbus::Error* error) {
                    // "InProgress" means discovery is already running, which serves as well as
                    // having started it.
                    if (error && error->getName() != "org.bluez.Error.InProgress") {
                        scanning = false;
                        return ScanFailed(Describe(*error));
                    }
                    lastScanError.clear();
                    // Devices BlueZ hears already (another program may be scanning) count at once.
                    std::vector<Device> current;
                    for (const auto& [path, d] : devices)
                        if (d.rssi) current.push_back(d);
                    for (const auto& d : current)
                        Report(d);
                });
        } catch (const sdbus::Error& e) {
            scanning = false;
            ScanFailed(Describe(e));
        }
    }

    void StopScan() {
        // Done even when no scan is running, since a callback can remain after the radio went off.
        // Reports stop here at once, without waiting for BlueZ to answer.
        onReport = nullptr;
        if (!scanning) return;
        scanning = false;
        // What was heard is old news from now on; the next scan reports only fresh advertisements.
        for (auto& [path, d] : devices)
            d.rssi.reset();
        if (!adapter) return;
        try {
            adapter->callMethodAsync("StopDiscovery")
                .onInterface(ADAPTER)
                .uponReplyInvoke([](const sdbus::Error* error) {
                    // "No discovery started" after the radio went off is expected.
                    if (error && error->getName() != "org.bluez.Error.Failed")
                        Log::Info("Bluetooth LE: stopping the scan: {0}", Describe(*error));
                });
        } catch (const sdbus::Error& e) {
            Log::Info("Bluetooth LE: stopping the scan: {0}", Describe(e));
        }
    }

    // BlueZ reads one sender's messages in order and its own go out in order, so the answer to a
    // ping sent now comes after its answers to every earlier call and after the signals it sent
    // before answering.
    void Flush(std::function<void()> done) {
        // Without a connection there is no traffic to wait for, so `done` runs at the next pump.
        if (!root) return Later(std::move(done));
        try {
            root->callMethodAsync("Ping")
                .onInterface("org.freedesktop.DBus.Peer")
                .uponReplyInvoke([done](const sdbus::Error*) { done(); });
        } catch (const sdbus::Error&) {
            Later(std::move(done));
        }
    }

    // Runs once per engine pump: bus messages first, then the queued callbacks. An `Initialise`
    // answer that arrives in this pump is therefore delivered in the same pump.
    void Pump() {
        if (connection) {
            try {
                // Each pass handles pending work until there is none or the limit is reached. With
                // 300 messages queued, 256 are handled now and the other 44 in the next pump.
                for (int i = 0; i < MAX_MESSAGES_PER_FRAME && connection->processPendingRequest(); ++i) {
                }
            } catch (const sdbus::Error& e) {
                Log::Warning("Bluetooth LE: lost the bus ({0}); the app goes on without beacons.",
                             Describe(e));
                // Proxies and matches go before the connection they depend on. Callers still
                // waiting for `Initialise` are then answered with an error, which the queue below
                // delivers in this same pump.
                DropAdapter();
                matches.clear();
                root.reset();
                connection.reset();
                busFailed = true;
                lastUnavailable = "the bus connection was lost";
                AnswerAll(std::string(NOT_ENABLED) + ": " + lastUnavailable);
                queryInFlight = false;
            }
        }
        // Works on a moved-out list because a callback may call `Later` again. New entries go into
        // `deferred` and wait for the next pump, so the loop stays finite and its iterators valid.
        auto due = std::move(deferred);
        deferred.clear();
        for (auto& fn : due)
            fn();
    }
};

// The engine instance must exist by now, as it is dereferenced here and its pump drives the new
// object.
std::unique_ptr<BluetoothLE> BluetoothLE::CreateDesktop() {
    return std::make_unique<BluezBluetoothLE>(*Engine::Instance());
}

void BluetoothLE::WriteToLog(const std::string& text) {
    Log::Info("Bluetooth LE: {0}", text);
}

BluezBluetoothLE::BluezBluetoothLE(Engine& engine, std::string busAddress)
    : m_Impl(std::make_unique<Impl>()), m_Engine(engine) {
    m_Impl->busAddress = std::move(busAddress);
    // Construction just stores the address and registers the pump; the bus is first opened by
    // `Initialise`.
    m_Pump = engine.AddPump([this] { m_Impl->Pump(); });
}

BluezBluetoothLE::~BluezBluetoothLE() {
    // The pump goes first because its lambda reaches `m_Impl` through `this`. Callbacks still
    // queued are dropped with `Impl` and do not run.
    m_Engine.RemovePump(m_Pump);
    // Sent now; the connection flushes it on closing. BlueZ would end a departed client's
    // discovery anyway.
    m_Impl->StopScan();
}

void BluezBluetoothLE::Initialise(ReadyCallback onReady, ErrorCallback onError) {
    m_Impl->Initialise(std::move(onReady), std::move(onError));
}

void BluezBluetoothLE::EnableBluetooth(DoneCallback done) {
    m_Impl->EnableBluetooth(std::move(done));
}

void BluezBluetoothLE::StartScan(ReportCallback onReport) {
    m_Impl->StartScan(std::move(onReport));
}

void BluezBluetoothLE::StopScan() {
    m_Impl->StopScan();
}

void BluezBluetoothLE::Flush(std::function<void()> done) {
    m_Impl->Flush(std::move(done));
}

bool BluezBluetoothLE::IsScanning() const {
    return m_Impl->scanning;
}

// Empty while no adapter is in use.
std::string BluezBluetoothLE::adapterPath() const {
    return m_Impl->adapterPath;
}

} // namespace Engine
