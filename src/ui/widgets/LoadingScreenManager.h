#pragma once

#include "engine/core/SingleInstance.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Zentrel::Framework::UI {

// The loading overlay: an on/off switch, not a counter. One hide takes it down however many
// shows came before.
class LoadingScreenManager : public Engine::Component {
public:
    // The running engine's one, or null.
    static LoadingScreenManager* Instance() {
        return Engine::SingleInstance<LoadingScreenManager>::Current();
    }

    Engine::Ref<Engine::GameObject> m_LoadingCanvas;
    bool m_LoadingActive = false;

    // Without a manager in the run they do nothing (one warning per engine).
    static void ShowLoading();
    static void HideLoading();

    void ShowLoadingScreen();
    void HideLoadingScreen();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static void WarnMissing();
};

} // namespace Zentrel::Framework::UI
