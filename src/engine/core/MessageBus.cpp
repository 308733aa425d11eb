/*
 * Keeps a list of observers per message id, in the order they were added, and calls them inside
 * the posting call. Adding hands out an id, and a subscription carries that id so that its end
 * removes the entry. Removal has two halves: clearing the shared live flag reaches a post already
 * walking its copy of the list, and erasing the entry keeps later posts from seeing it.
 */
#include "engine/core/MessageBus.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <stdexcept>

namespace Engine {

MessageBus::ObserverId MessageBus::AddRaw(int messageId, Callback callback) {
    ObserverId id = m_State->nextId++;
    // The callback and the flag sit behind shared pointers, so a snapshot taken by `PostAny`
    // shares both. An observer that removes itself while running therefore does not destroy the
    // function being executed.
    m_State->observers[messageId].push_back(
        {id, std::make_shared<Callback>(std::move(callback)), std::make_shared<bool>(true)});
    return id;
}

void MessageBus::RemoveRaw(int messageId, ObserverId id) {
    auto it = m_State->observers.find(messageId);
    if (it == m_State->observers.end()) return;
    auto& list = it->second;
    for (auto& o : list)
        if (o.id == id) *o.live = false;
    std::erase_if(list, [&](const Observer& o) { return o.id == id; });
}

Subscription MessageBus::Scoped(int messageId, ObserverId id) {
    // Captures the state weakly instead of `this`, so a subscription ending after the bus finds
    // nothing to lock and returns.
    return Subscription([weak = std::weak_ptr<State>(m_State), messageId, id] {
        auto state = weak.lock();
        if (!state) return;
        auto it = state->observers.find(messageId);
        if (it == state->observers.end()) return;
        for (auto& o : it->second)
            if (o.id == id) *o.live = false;
        std::erase_if(it->second, [&](const Observer& o) { return o.id == id; });
    });
}

void MessageBus::RemoveAll() {
    // The flags go down before the lists are dropped, since a post in progress can learn of the
    // removal only through them.
    for (auto& [msg, list] : m_State->observers)
        for (auto& o : list)
            *o.live = false;
    m_State->observers.clear();
}

void MessageBus::PostAny(int messageId, const std::any& value) {
    auto it = m_State->observers.find(messageId);
    if (it == m_State->observers.end()) return;
    // A snapshot keeps the walk valid while observers change the list; the live flags skip
    // those removed meanwhile.
    std::vector<Observer> snapshot = it->second;
    for (auto& o : snapshot)
        if (*o.live) (*o.callback)(value);
}

std::size_t MessageBus::CountRaw(int messageId) const {
    auto it = m_State->observers.find(messageId);
    return it == m_State->observers.end() ? 0 : it->second.size();
}

MessageBus& MessageBus::Instance() {
    if (!Engine::Instance()) throw std::logic_error("MessageBus used without a running engine");
    return Engine::Instance()->messages();
}

} // namespace Engine
