#pragma once

#include "engine/core/Component.h"
#include "engine/core/Input.h"

#include <string>

namespace Zentrel::Framework::Managers {

// Holds the key and file-name prefix a scene sets for screenshots; it does nothing itself.
class ScreenshotManager : public Engine::Component {
public:
    Engine::Key m_KeyCode = Engine::Key::None;
    std::string m_NamePrefix;
};

} // namespace Zentrel::Framework::Managers
