#pragma once

#include <concepts>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace Engine {

// A service interface that names its own desktop back end. `Services::Get` installs it on first
// use when nothing else was put in place, so the app needs no central list of back ends.
template <typename T>
concept HasDesktopBackEnd = requires {
    { T::CreateDesktop() } -> std::convertible_to<std::unique_ptr<T>>;
};

// The device services of one engine, keyed by interface type: HTTP, preferences, secure keys,
// clock, jobs, and whatever a folder adds. The engine owns them and they die with it, so a test
// that builds an engine with its own fakes leaves nothing behind for the next one.
//
// Keyed by type on purpose: engine/core is the lowest library, and a registry that listed its
// services would have to depend on every library above it. Any folder adds a service without
// touching this file:
//
//     // engine/device/UrlOpener.h
//     class UrlOpener {
//     public:
//         virtual ~UrlOpener() = default;
//         virtual bool Open(const std::string& url) = 0;
//         static std::unique_ptr<UrlOpener> CreateDesktop(); // optional, see below
//     };
//
//     engine.services().Set<UrlOpener>(std::make_unique<FakeUrlOpener>()); // a test
//     component->services().Get<UrlOpener>().Open(url);                     // a caller
//
// With `CreateDesktop()` the desktop back end is made on the first `Get` unless a test (or the
// app at start) set one before. Without it, `Get` throws until someone calls `Set`; `Find`
// never throws. A device no feature uses yet may start with a desktop back end that reports
// "not available". Services are installed and read on the main thread; they are destroyed in
// the reverse order of installation, so one may use another it fetched while being made.
class Services {
public:
    Services() = default;
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // Installs `service` as the `T` of this engine, replacing (and first destroying) any other.
    // Returns the concrete object, so a test keeps a handle on its fake.
    template <typename T, typename U = T>
    requires std::derived_from<U, T> U& Set(std::unique_ptr<U> service) {
        if (!service)
            throw std::invalid_argument(std::string("Services::Set<") + typeid(T).name() + "> of null");
        U& ref = *service;
        T* base = service.release();
        Install(typeid(T), Holder(base, [](void* p) { delete static_cast<T*>(p); }));
        return ref;
    }

    template <typename T> T* Find() const { return static_cast<T*>(Lookup(typeid(T))); }
    template <typename T> bool Has() const { return Find<T>() != nullptr; }

    // For state with no device behind it (the run's store, the dictionary): the `T` of this
    // registry, default-made on first use whatever the desktop defaults say.
    template <typename T> T& GetOrMake() {
        if (T* found = Find<T>()) return *found;
        return Set<T>(std::make_unique<T>());
    }

    template <typename T> T& Get() {
        if (T* found = Find<T>()) return *found;
        if constexpr (HasDesktopBackEnd<T>) {
            if (m_DesktopDefaults) return Set<T>(T::CreateDesktop());
        }
        throw std::logic_error(std::string("no service installed for ") + typeid(T).name());
    }

    // A test that wants to be sure every service it reaches is one of its fakes turns the
    // desktop defaults off: `Get` then throws for anything not `Set`.
    void SetDesktopDefaults(bool enabled) { m_DesktopDefaults = enabled; }

    template <typename T> void Remove() { Uninstall(typeid(T)); }
    // Destroys every service, newest first.
    void Clear();

private:
    using Holder = std::unique_ptr<void, void (*)(void*)>;
    struct Entry {
        std::type_index type;
        Holder service;
    };

    void* Lookup(const std::type_info& type) const;
    void Install(const std::type_info& type, Holder service);
    void Uninstall(const std::type_info& type);

    std::vector<Entry> m_Entries;
    bool m_DesktopDefaults = true;
};

} // namespace Engine
