#pragma once

#include <string>

namespace Zentrel::Framework::UI {

// The sign-in credentials kept for the next automatic sign-in: "Username", "Password" (always
// encrypted) and "Autologin". Every road that ends signed in stores them the same way.
//
// When they cannot be kept (no key for the password, a full disk, a folder that refuses writes)
// the sign-in is still held for the rest of the run: the backend's token does not depend on the
// files, so a return to the main scene goes on with it instead of asking for the password again.
class StoredCredentials {
public:
    static constexpr const char* AutologinKey = "Autologin";
    static constexpr const char* UsernameKey = "Username";
    static constexpr const char* PasswordKey = "Password";

    // Username, encrypted password and "Autologin" 1. Without a key to encrypt with, the
    // password is not kept at all and "Autologin" becomes 0: the user then signs in by hand at
    // the next start. False when the next start will not sign in by itself; the sign-in is then
    // held for this run.
    static bool Store(const std::string& username, const std::string& password);
    // After a password change: when automatic sign-in is on, the stored password becomes the
    // new one, so the next start does not send a password the backend no longer accepts.
    static void ReplacePassword(const std::string& newPassword);
    static bool AutologinOn();

    // A sign-in of this run that the files could not keep; sign-out ends it.
    static bool SignInHeld();
    static void EndHeldSignIn();
    // True once a run, after a sign-in was held for the run: the moment to tell the user.
    static bool TakeNotice();
};

} // namespace Zentrel::Framework::UI
