#pragma once

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Engine {

// One call to a desktop portal that answers later with a `Response` signal on a request object.
// The signal can arrive before the method's own reply, so the request's path is worked out from
// a handle token and listened to before the call is made.
class PortalRequest {
public:
    using Options = std::map<std::string, sdbus::Variant>;
    struct Response {
        std::uint32_t code = 2; // 0 done, 1 cancelled by the user, 2 failed
        Options results;
    };

    static constexpr const char* Service = "org.freedesktop.portal.Desktop";
    static constexpr const char* ObjectPath = "/org/freedesktop/portal/desktop";

    // Throws sdbus::Error when there is no session bus.
    PortalRequest();

    // Adds "handle_token" to `options`, calls `interface.method(parentWindow, argument, options)`
    // and waits for the answer until `timeout` passes or `cancelled` holds: nothing then.
    // Throws sdbus::Error when no portal takes the call.
    std::optional<Response> Call(const std::string& interface, const std::string& method,
                                 const std::string& argument, Options options,
                                 std::chrono::milliseconds timeout, const std::function<bool()>& cancelled);

private:
    std::unique_ptr<sdbus::IConnection> m_Connection;
};

} // namespace Engine
