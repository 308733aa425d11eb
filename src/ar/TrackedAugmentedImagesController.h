#pragma once

#include "ar/ARPresentationManagerNew.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/tracking/ImageTracker.h"

#include <array>

namespace Zentrel::Framework::Managers {

// Connects the tracker to the scanner: the first newly found marker starts its product's
// download, and once the record is there the players are set up on that marker; every pose
// update moves the players along.
class TrackedAugmentedImagesController : public Engine::Component {
public:
    Engine::Ref<Engine::ImageTracker> m_TrackedImageManager;
    Engine::Ref<ARPresentationManagerNew> m_ARPresentationCircles;
    Engine::Ref<ARPresentationManagerNew> m_ARPresentationStar;
    Engine::Ref<ARPresentationManagerNew> m_ARPresentationHeart;
    Engine::Ref<ARPresentationManagerNew> m_ARPresentationForkspoon;
    Engine::Ref<ARPresentationManagerNew> m_ARPresentationSnowflake;

    void OnChanged(const Engine::TrackedImagesChangedEventArgs& eventArgs);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::array<ARPresentationManagerNew*, 5> Players() const;

    Engine::Subscription m_Subscription;
};

} // namespace Zentrel::Framework::Managers
