#pragma once

#include <functional>

namespace Engine {

// Shows rewarded adverts. Every `Show` is answered exactly once, on the main thread and never
// before `Show` has returned: true when the advert was watched to the end (the reward is
// earned), false when it could not be shown or was closed early.
class RewardedAdverts {
public:
    virtual ~RewardedAdverts() = default;
    virtual void Show(std::function<void(bool rewarded)> done) = 0;
};

} // namespace Engine
