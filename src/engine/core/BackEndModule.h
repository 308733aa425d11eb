#pragma once

#include "engine/core/AppIdentity.h"
#include "engine/core/Log.h"
#include "engine/core/Result.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// What the engine hands a back-end module when it asks it for a service. A module links none of
// the engine's libraries (it would carry its own copy of the log, which nobody listens to, and of
// the app's identity, which nobody set), so it reaches them through here.
struct BackEndHost {
    void (*write)(LogLevel level, std::string_view text) = nullptr;
    AppIdentity (*identity)() = nullptr;
};

// A desktop back end kept out of the executable: a shared module under lib/zentrel/, loaded the
// first time its service is used, so the libraries it brings (a video codec stack, a sound mixer)
// cost nothing to a start that does not need them.
//
// A module is loaded once per process and never unloaded: what it made (a sound a clip still
// holds, a decoder thread winding down) may outlive the engine that asked for it.
class BackEndModule {
public:
    // `name` is the module's file name without folder or ".so". A failure, with its reason, when
    // no folder has it or the loader cannot open it (a library it needs is missing); never null.
    static Result<BackEndModule*> Load(const std::string& name);

    // Where modules are looked for, in order: $ZENTREL_MODULE_DIR, lib/zentrel beside the
    // executable's bin/ (an install), then the build tree's module folder.
    static std::vector<std::string> SearchFolders();

    // Calls the module's factory `symbol`, which takes the host and returns a new `T` (or null).
    // A failure, with its reason, when the module has no such factory or it made nothing.
    template <typename T> Result<std::unique_ptr<T>> Create(const char* symbol) const {
        using Factory = T* (*)(const BackEndHost*);
        auto found = Symbol(symbol);
        if (!found) return Failure{found.error()};
        std::unique_ptr<T> made(reinterpret_cast<Factory>(*found)(&m_Host));
        if (!made) return Failure{m_Path + " made no " + symbol};
        return made;
    }

    const std::string& path() const { return m_Path; }

    BackEndModule(const BackEndModule&) = delete;
    BackEndModule& operator=(const BackEndModule&) = delete;

private:
    BackEndModule(std::string path, void* handle);
    Result<void*> Symbol(const char* symbol) const;

    std::string m_Path;
    void* m_Handle = nullptr;
    BackEndHost m_Host;
};

} // namespace Engine
