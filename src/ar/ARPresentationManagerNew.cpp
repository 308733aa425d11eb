#include "ar/ARPresentationManagerNew.h"

#include "data/SavedData.h"

#include <algorithm>

namespace Zentrel::Framework::Managers {

using Zentrel::Framework::Data::SavedData;

void ARPresentationManagerNew::Setup(Engine::TrackedImage* image, Engine::Transform* anchor) {
    if (SavedData::Product && SavedData::Product->presentationTemplate != m_PresentationTemplate) return;
    if (anchor && !m_Animating) {
        m_Anchor = &anchor->gameObject();
        transform().SetPosition(anchor->position());
        transform().SetRotation(anchor->rotation());
    }
    if (m_Initialized) return;
    if (image) {
        m_AugmentedImage = image;
        const auto extents = image->extents();
        const float s = std::min(extents.x, extents.y);
        transform().localScale = {s, s, s};
    }
    m_Started = false;
    m_Initialized = true;
}

void ARPresentationManagerNew::OnTrackedImageUpdate(Engine::Transform* updatedImage) {
    if (!updatedImage || m_Animating) return;
    transform().SetPosition(updatedImage->position());
    transform().SetRotation(updatedImage->rotation());
}

} // namespace Zentrel::Framework::Managers
