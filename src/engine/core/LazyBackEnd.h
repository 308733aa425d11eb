#pragma once

#include "engine/core/BackEndModule.h"
#include "engine/core/Log.h"

#include <memory>
#include <string>
#include <utility>

namespace Engine {

// A service a back-end module makes, made on first use and tried once: a module that cannot make
// it is reported once ("<what is missing>: <why>"), and every later use gets the same reason
// without loading again, so a sound played every second does not warn every second.
template <typename T> class LazyBackEnd {
public:
    LazyBackEnd(std::string module, const char* factory, std::string missing,
                LogLevel level = LogLevel::Warning)
        : m_Module(std::move(module)), m_Factory(factory), m_Missing(std::move(missing)), m_Level(level) {}

    // The service, made now if this is the first use; null when it is not available.
    T* Load() {
        if (!m_Made && m_Unavailable.empty()) {
            auto module = BackEndModule::Load(m_Module);
            auto made = module ? (*module)->Create<T>(m_Factory) : Failure{module.error()};
            if (made) {
                m_Made = std::move(*made);
            } else {
                m_Unavailable = m_Missing + ": " + made.error();
                Log::Write(m_Level, m_Unavailable);
            }
        }
        return m_Made.get();
    }

    // The service once made; null before and when it is not available.
    T* get() const { return m_Made.get(); }
    T* operator->() const { return m_Made.get(); }
    explicit operator bool() const { return m_Made != nullptr; }
    // Why the service is not available, once a load has failed; empty before.
    const std::string& unavailable() const { return m_Unavailable; }

private:
    std::string m_Module;
    const char* m_Factory;
    std::string m_Missing;
    LogLevel m_Level;
    std::unique_ptr<T> m_Made;
    std::string m_Unavailable;
};

} // namespace Engine
