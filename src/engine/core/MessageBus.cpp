#include "engine/core/MessageBus.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <stdexcept>

namespace Engine {

MessageBus::ObserverId MessageBus::AddObserver(int messageId, std::function<void()> callback) {
    return AddRaw(messageId, [cb = std::move(callback)](const std::any&) { cb(); });
}

MessageBus::ObserverId MessageBus::AddRaw(int messageId, Callback callback) {
    ObserverId id = m_NextId++;
    m_Observers[messageId].push_back(
        {id, std::make_shared<Callback>(std::move(callback)), std::make_shared<bool>(true)});
    return id;
}

void MessageBus::RemoveObserver(int messageId, ObserverId id) {
    auto it = m_Observers.find(messageId);
    if (it == m_Observers.end()) return;
    auto& list = it->second;
    for (auto& o : list)
        if (o.id == id) *o.live = false;
    std::erase_if(list, [&](const Observer& o) { return o.id == id; });
}

void MessageBus::RemoveAll() {
    for (auto& [msg, list] : m_Observers)
        for (auto& o : list)
            *o.live = false;
    m_Observers.clear();
}

void MessageBus::Post(int messageId) {
    PostAny(messageId, std::any{});
}

void MessageBus::PostAny(int messageId, const std::any& value) {
    auto it = m_Observers.find(messageId);
    if (it == m_Observers.end()) return;
    // A snapshot keeps the walk valid while observers change the list; the live flags skip
    // those removed meanwhile.
    std::vector<Observer> snapshot = it->second;
    for (auto& o : snapshot)
        if (*o.live) (*o.callback)(value);
}

std::size_t MessageBus::ObserverCount(int messageId) const {
    auto it = m_Observers.find(messageId);
    return it == m_Observers.end() ? 0 : it->second.size();
}

MessageBus& MessageBus::Instance() {
    if (!Engine::Instance()) throw std::logic_error("MessageBus used without a running engine");
    return Engine::Instance()->messages();
}

} // namespace Engine
