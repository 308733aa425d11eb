#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

namespace Zentrel::Framework::UI {

// The moving part of the loading overlay: a turning spinner, and the transfer of the backend
// call in flight (a bar and its figures) while the call queue reports one; nothing when it
// does not. The figures carry no words, so they need no translation.
class LoadingProgressView : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> spinner;
    Engine::Ref<Engine::GameObject> progressGroup;
    Engine::Ref<Engine::Image> progressBar; // a filled image
    Engine::Ref<Engine::Text> progressText;
    float degreesPerSecond = 300;

    // "↓ 1.2 MB / 3.4 MB", "↑ 45 %": the transfer as the overlay words it.
    static std::string Describe(bool uploading, float fraction, std::uint64_t done, std::uint64_t expected);
    static std::string FormatBytes(std::uint64_t bytes);

protected:
    void Update() override;

private:
    float m_Angle = 0;
};

} // namespace Zentrel::Framework::UI
