#pragma once

#include <string>

namespace Zentrel::Framework::UI {

// The sign-in credentials kept for the next automatic sign-in: "Username", "Password" (always
// encrypted) and "Autologin". Every road that ends signed in stores them the same way.
class StoredCredentials {
public:
    static constexpr const char* AutologinKey = "Autologin";
    static constexpr const char* UsernameKey = "Username";
    static constexpr const char* PasswordKey = "Password";

    // Username, encrypted password and "Autologin" 1. Without a key to encrypt with, the
    // password is not kept at all and "Autologin" becomes 0: the user then signs in by hand.
    static void Store(const std::string& username, const std::string& password);
    // After a password change: when automatic sign-in is on, the stored password becomes the
    // new one, so the next start does not send a password the backend no longer accepts.
    static void ReplacePassword(const std::string& newPassword);
    static bool AutologinOn();
};

} // namespace Zentrel::Framework::UI
