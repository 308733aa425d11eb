#pragma once

#include "core/CallProgressSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <optional>
#include <string>

namespace Zentrel::Framework::UI {

// The moving part of the loading overlay: a turning spinner, and the transfer of the backend
// call in flight (a bar and its figures) once its data flows. While a call waits for its
// answer only the spinner turns: a "0 %" would read as stalled. The bar shows only where the
// whole is known. The figures carry no words, so they need no translation.
class LoadingProgressView : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> spinner;
    Engine::Ref<Engine::GameObject> progressGroup;
    Engine::Ref<Engine::Image> progressBar;        // a filled image
    Engine::Ref<Engine::GameObject> progressTrack; // the bar's track, hidden when the whole is unknown
    Engine::Ref<Engine::Text> progressText;
    float degreesPerSecond = 300;
    float spinnerLift = 60; // how far the spinner moves up to make room for the figures

    // What the overlay shows of a call: nothing while no data flows, else the figures ("↓ 1.2 MB
    // / 3.4 MB", "↓ 12.0 KB", "↑ 45 %") and, where the whole is known, the bar's fraction.
    struct Shown {
        bool flowing = false;
        std::string figures;
        std::optional<float> fraction;
    };
    static Shown Describe(const CallProgress& call);
    static std::string FormatBytes(std::uint64_t bytes);

protected:
    void Update() override;

private:
    float m_Angle = 0;
};

} // namespace Zentrel::Framework::UI
