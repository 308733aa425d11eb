#include "engine/storage/SecretServiceStore.h"

#include <libsecret/secret.h>
#include <sdbus-c++/sdbus-c++.h>
#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

namespace Engine {
namespace {

// The schema's name is the id the app's keys are found by: a store under another name would
// find none of the keys an earlier run kept.
SecretSchema SchemaNamed(const char* name) {
    return {name,
            SECRET_SCHEMA_NONE,
            {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
            0,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr};
}

// Accepts only text that decodes to exactly 32 bytes: longer text fails in the decoder for lack of
// room, shorter text fails the length check.
std::optional<SecretKey> Decode(const char* text) {
    SecretKey key{};
    std::size_t len = 0;
    if (sodium_base642bin(key.data(), key.size(), text, std::strlen(text), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        len != key.size())
        return std::nullopt;
    return key;
}

// Whether the session bus has a keyring running or one it can start. Asked over sd-bus, which
// runs on the calling thread: libsecret's first call starts GLib's D-Bus threads, which nothing
// can stop before the process ends, so it is not called where no keyring could answer.
bool KeyringOnBus() {
    static constexpr const char* DBUS = "org.freedesktop.DBus";
    static constexpr const char* KEYRING = "org.freedesktop.secrets";
    try {
        auto connection = sdbus::createSessionBusConnection();
        auto bus = sdbus::createProxy(*connection, DBUS, "/org/freedesktop/DBus");
        bool owned = false;
        bus->callMethod("NameHasOwner")
            .onInterface(DBUS)
            .withArguments(std::string(KEYRING))
            .storeResultsTo(owned);
        if (owned) return true;
        std::vector<std::string> startable;
        bus->callMethod("ListActivatableNames").onInterface(DBUS).storeResultsTo(startable);
        return std::find(startable.begin(), startable.end(), KEYRING) != startable.end();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

SecretServiceStore::SecretServiceStore(const BackEndHost& host)
    : m_Host(host), m_Identity(host.identity ? host.identity() : AppIdentity{}) {}

void SecretServiceStore::Warn(const std::string& text) const {
    if (m_Host.write) m_Host.write(LogLevel::Warning, text);
}

bool SecretServiceStore::IsAvailable() {
    // Without a session bus libsecret would try to start one; there is nothing to ask then.
    // Opening a session proves a keyring answers: a bus with nobody owning the service name
    // would otherwise pass, and every later store would fail.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus || !KeyringOnBus()) return false;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (error) {
        g_error_free(error);
        return false;
    }
    if (service) g_object_unref(service);
    return service != nullptr;
}

std::optional<SecretKey> SecretServiceStore::GetKey(const std::string& name) {
    const SecretSchema schema = SchemaNamed(m_Identity.keyringId.c_str());
    GError* error = nullptr;
    gchar* text = secret_password_lookup_sync(&schema, nullptr, &error, "name", name.c_str(), nullptr);
    if (error) {
        Warn(std::string("The keyring could not be read: ") + error->message);
        g_error_free(error);
        return std::nullopt;
    }
    if (!text) return std::nullopt;
    auto key = Decode(text);
    secret_password_free(text);
    return key;
}

std::optional<SecretKey> SecretServiceStore::GetOrCreateKey(const std::string& name) {
    if (auto existing = GetKey(name)) return existing;
    if (sodium_init() < 0) return std::nullopt;
    SecretKey key{};
    randombytes_buf(key.data(), key.size());
    char encoded[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(encoded, sizeof encoded, key.data(), key.size(), sodium_base64_VARIANT_ORIGINAL);
    const SecretSchema schema = SchemaNamed(m_Identity.keyringId.c_str());
    GError* error = nullptr;
    const std::string label = m_Identity.name + " " + name;
    gboolean stored = secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT, label.c_str(), encoded,
                                                 nullptr, &error, "name", name.c_str(), nullptr);
    sodium_memzero(encoded, sizeof encoded);
    if (error || !stored) {
        Warn(std::string("The keyring refused a key: ") + (error ? error->message : "unknown reason"));
        if (error) g_error_free(error);
        return std::nullopt;
    }
    return key;
}

void SecretServiceStore::DeleteKey(const std::string& name) {
    const SecretSchema schema = SchemaNamed(m_Identity.keyringId.c_str());
    GError* error = nullptr;
    secret_password_clear_sync(&schema, nullptr, &error, "name", name.c_str(), nullptr);
    if (error) g_error_free(error);
}

} // namespace Engine
