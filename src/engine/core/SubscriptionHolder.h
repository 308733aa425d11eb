#pragma once

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"

#include <cstddef>
#include <vector>

namespace Engine {

class GameObject;

// Holds the subscriptions of wiring that has no component of its own to keep them, such as a
// scene builder's buttons: they end with the object this sits on.
class SubscriptionHolder : public Component {
public:
    // The holder on `object`, added there the first time.
    static SubscriptionHolder& On(GameObject& object);

    void Add(Subscription subscription);
    std::size_t Count() const { return m_Subscriptions.size(); }

private:
    std::vector<Subscription> m_Subscriptions;
};

} // namespace Engine
