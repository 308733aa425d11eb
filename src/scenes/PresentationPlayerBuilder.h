#pragma once

#include "ar/ARPresentationManagerNew.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace Zentrel::Framework::Managers {
class ARImagesManager;
}

namespace Zentrel::Scenes {

// Builds one presentation player in its template's look: the cover with the start button on the
// marker, the presentation card that flies to the screen, the aura that stays on the marker and
// the sparks around it. Sizes are in units of half the marker (the player's scale at rest).
class PresentationPlayerBuilder {
public:
    static Framework::Managers::ARPresentationManagerNew*
    Build(Engine::GameObject* parent, int presentationTemplate, Engine::GameObject* screenTarget,
          Engine::Button* resetButton, Framework::Managers::ARImagesManager* manager);
};

} // namespace Zentrel::Scenes
