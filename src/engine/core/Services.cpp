#include "engine/core/Services.h"

#include "engine/core/MainThread.h"

#include <algorithm>

namespace Engine {

Services::~Services() {
    Clear();
}

void* Services::Lookup(const std::type_info& type) const {
    for (const Entry& e : m_Entries)
        if (e.type == type) return e.service.get();
    return nullptr;
}

void Services::Install(const std::type_info& type, Holder service) {
    MainThread::Require("A service");
    Uninstall(type);
    m_Entries.push_back({std::type_index(type), std::move(service)});
}

void Services::Uninstall(const std::type_info& type) {
    auto it =
        std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return e.type == type; });
    if (it == m_Entries.end()) return;
    // Out of the list before it dies, so its destructor sees the registry without itself.
    Holder old = std::move(it->service);
    m_Entries.erase(it);
    old.reset();
}

void Services::Clear() {
    // Newest first: a service may hold on to one it fetched while it was being made.
    while (!m_Entries.empty()) {
        Holder old = std::move(m_Entries.back().service);
        m_Entries.pop_back();
        old.reset();
    }
}

} // namespace Engine
