/*
 * Turns the spinner and shows how far the current network call has come. Each frame `Update`
 * fetches the call's progress, `Describe` reduces it to what should be shown without touching a
 * widget, and `Update` applies the result. With no call or no bytes flowing, only the centred
 * spinner remains.
 */
#include "ui/widgets/LoadingProgressView.h"

#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace Zentrel::Framework::UI {

// 1023 gives "1023 B" and 1536 gives "1.5 KB". Megabytes are the largest unit, so 2 GB reads
// "2048.0 MB".
std::string LoadingProgressView::FormatBytes(std::uint64_t bytes) {
    if (bytes < 1024) return fmt::format("{} B", bytes);
    if (bytes < 1024 * 1024) return fmt::format("{:.1f} KB", static_cast<double>(bytes) / 1024.0);
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
}

LoadingProgressView::Shown LoadingProgressView::Describe(const CallProgress& call) {
    Shown shown;
    // An upload in flight is what the user waits for; afterwards the answer's download.
    const bool uploading = call.bytesSent > 0 && call.uploadProgress < 1.0f;
    if (uploading) {
        const float fraction = std::clamp(call.uploadProgress, 0.0f, 1.0f);
        shown.flowing = true;
        shown.fraction = fraction;
        // Rounded, not cut off: 0.456 shows as 46 %.
        shown.figures = fmt::format("↑ {} %", static_cast<int>(std::lround(fraction * 100)));
        return shown;
    }
    if (call.bytesReceived == 0) return shown; // sent, waiting for the answer's first byte
    shown.flowing = true;
    // A total of 0 counts as unknown: `fraction` stays empty, and `Update` then hides the track
    // and shows only the amount received. The clamp covers an answer longer than announced.
    if (call.bytesExpected > 0) {
        shown.fraction = std::clamp(static_cast<float>(static_cast<double>(call.bytesReceived) /
                                                       static_cast<double>(call.bytesExpected)),
                                    0.0f, 1.0f);
        shown.figures =
            fmt::format("↓ {} / {}", FormatBytes(call.bytesReceived), FormatBytes(call.bytesExpected));
    } else {
        shown.figures = fmt::format("↓ {}", FormatBytes(call.bytesReceived));
    }
    return shown;
}

void LoadingProgressView::Update() {
    // Unscaled, so the spinner keeps turning while the game is paused.
    m_Angle = std::fmod(m_Angle + degreesPerSecond * Engine::Time::unscaledDeltaTime(), 360.0f);
    if (spinner)
        spinner->transform().localRotation =
            Engine::Quaternion::AngleAxis(-m_Angle, Engine::Vector3::Forward());

    const CallProgressSource* source = CallProgressSource::Get();
    std::optional<CallProgress> call = source ? source->CurrentCall() : std::nullopt;
    const Shown shown = call ? Describe(*call) : Shown{};
    if (progressGroup) progressGroup->SetActive(shown.flowing);
    // Written on each update, so the spinner drops back to the centre as soon as the flow stops.
    if (spinner)
        if (auto* rect = spinner->GetComponent<Engine::RectTransform>())
            rect->anchoredPosition.y = shown.flowing ? spinnerLift : 0;
    // The group is hidden by now, so its bar and text can keep their old values.
    if (!shown.flowing) return;
    if (progressTrack) progressTrack->SetActive(shown.fraction.has_value());
    if (progressBar) progressBar->fillAmount = shown.fraction.value_or(0);
    if (progressText) progressText->SetText(shown.figures);
}

} // namespace Zentrel::Framework::UI
