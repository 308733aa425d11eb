#include "ar/TrackedAugmentedImagesController.h"

#include "ar/ARImagesManager.h"
#include "data/SavedData.h"

namespace Zentrel::Framework::Managers {

using Zentrel::Framework::Data::SavedData;

std::array<ARPresentationManagerNew*, 5> TrackedAugmentedImagesController::Players() const {
    return {m_ARPresentationCircles.Get(), m_ARPresentationStar.Get(), m_ARPresentationHeart.Get(),
            m_ARPresentationForkspoon.Get(), m_ARPresentationSnowflake.Get()};
}

void TrackedAugmentedImagesController::OnEnable() {
    if (!m_TrackedImageManager) return;
    m_Subscription = m_TrackedImageManager->trackedImagesChanged.Listen(
        [this](const Engine::TrackedImagesChangedEventArgs& e) { OnChanged(e); });
}

void TrackedAugmentedImagesController::OnDisable() {
    m_Subscription.Reset();
}

void TrackedAugmentedImagesController::OnChanged(const Engine::TrackedImagesChangedEventArgs& eventArgs) {
    for (const auto& added : eventArgs.added) {
        if (!added) continue;
        // The product's own marker found again after it was lost: the players rest on it now
        // (the scanner takes no second download, so no set-up follows).
        if (SavedData::Product() && added->referenceImageName() == std::to_string(SavedData::Product()->id))
            for (auto* player : Players())
                if (player && player->m_Initialized) player->Reanchor(added.Get());
        if (!ARImagesManager::Instance()) continue;
        Engine::Ref<Engine::TrackedImage> image = added;
        Engine::Ref<TrackedAugmentedImagesController> self(this);
        ARImagesManager::Instance()->GetProduct(added->referenceImageName(), [self, image] {
            if (!self) return;
            // The marker may have been lost while the record was on its way: the players then
            // stay where they are until the next update.
            Engine::TrackedImage* target = image.Get();
            for (auto* player : self->Players())
                if (player) player->Setup(target, target ? &target->transform() : nullptr);
        });
    }
    for (const auto& updated : eventArgs.updated) {
        if (!updated) continue;
        for (auto* player : Players())
            if (player) player->OnTrackedImageUpdate(&updated->transform());
    }
}

} // namespace Zentrel::Framework::Managers
