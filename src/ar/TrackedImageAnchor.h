#pragma once

#include "engine/core/Component.h"

namespace Zentrel::Framework::Managers {

// Marks an anchor object of the scanner scene; says in the log when one comes to life.
class TrackedImageAnchor : public Engine::Component {
protected:
    void Start() override;
};

} // namespace Zentrel::Framework::Managers
