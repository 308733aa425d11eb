#pragma once

#include "engine/core/SingleInstance.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

#include <string>

namespace Zentrel::Framework::UI {

// The on-screen diagnostic log the scanner and the presentation write to. Hidden unless a
// developer shows it (`SetVisible`); it keeps the newest `maxLines` lines.
class DebugManager : public Engine::Component {
public:
    // The running engine's one, or null.
    static DebugManager* Instance() { return Engine::SingleInstance<DebugManager>::Current(); }

    Engine::Ref<Engine::Image> m_Background;
    Engine::Ref<Engine::ScrollRect> m_ScrollRect;
    Engine::Ref<Engine::RawImage> m_DebugTexture;
    Engine::Ref<Engine::Text> m_DebugText;
    std::size_t maxLines = 500;

    void AddMessage(const std::string& message);
    void AddTexture(Engine::TexturePtr texture);
    void SetVisible(bool visible);
    bool visible() const;

    // The same on the registered log; nothing happens when there is none.
    static void Log(const std::string& message) {
        if (auto* log = Instance()) log->AddMessage(message);
    }

protected:
    void Awake() override;
    void OnDestroy() override;
};

} // namespace Zentrel::Framework::UI
