#pragma once

#include <optional>
#include <string>

namespace Zentrel::Framework {

// The stored sign-in password, encrypted at rest. A stored value says what it is: "zpw:1:"
// then base64 of nonce and secret-box cipher text. Anything else is a plain value left by an
// earlier version, still read so the user stays signed in, and re-stored encrypted.
class PasswordProtector {
public:
    static constexpr const char* Prefix = "zpw:1:";
    static constexpr const char* KeyName = "zentrel-password";

    struct Revealed {
        std::optional<std::string> password; // nothing: no usable password
        bool wasPlain = false;
    };

    // Nothing when no key can be had: the caller must then not store the password at all.
    static std::optional<std::string> Protect(const std::string& password);
    static Revealed Reveal(const std::string& stored);
    static bool IsProtected(const std::string& stored);
};

} // namespace Zentrel::Framework
