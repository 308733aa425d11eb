/*
 * Keeps subscriptions alive in one component per object, which On finds or adds, so repeated calls
 * share one list.
 */
#include "engine/core/SubscriptionHolder.h"

#include "engine/core/GameObject.h"

namespace Engine {

SubscriptionHolder& SubscriptionHolder::On(GameObject& object) {
    if (auto* holder = object.GetComponent<SubscriptionHolder>()) return *holder;
    return *object.AddComponent<SubscriptionHolder>();
}

void SubscriptionHolder::Add(Subscription subscription) {
    // An inactive subscription is dropped, so Count leaves it out.
    if (subscription.IsActive()) m_Subscriptions.push_back(std::move(subscription));
}

} // namespace Engine
