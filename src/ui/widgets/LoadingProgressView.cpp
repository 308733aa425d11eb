#include "ui/widgets/LoadingProgressView.h"

#include "core/CallProgressSource.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace Zentrel::Framework::UI {

std::string LoadingProgressView::FormatBytes(std::uint64_t bytes) {
    if (bytes < 1024) return fmt::format("{} B", bytes);
    if (bytes < 1024 * 1024) return fmt::format("{:.1f} KB", static_cast<double>(bytes) / 1024.0);
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
}

std::string LoadingProgressView::Describe(bool uploading, float fraction, std::uint64_t done,
                                          std::uint64_t expected) {
    const char* arrow = uploading ? "↑" : "↓";
    if (expected > 0) return fmt::format("{} {} / {}", arrow, FormatBytes(done), FormatBytes(expected));
    return fmt::format("{} {} %", arrow,
                       static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 100)));
}

void LoadingProgressView::Update() {
    // Unscaled, so the spinner keeps turning while the game is paused.
    m_Angle = std::fmod(m_Angle + degreesPerSecond * Engine::Time::unscaledDeltaTime, 360.0f);
    if (spinner)
        spinner->transform().localRotation =
            Engine::Quaternion::AngleAxis(-m_Angle, Engine::Vector3::Forward());

    const CallProgressSource* source = CallProgressSource::Get();
    std::optional<CallProgress> call = source ? source->CurrentCall() : std::nullopt;
    if (progressGroup) progressGroup->SetActive(call.has_value());
    if (!call) return;
    // An upload in flight is what the user waits for; afterwards the answer's download.
    bool uploading = call->bytesSent > 0 && call->uploadProgress < 1.0f;
    float fraction = uploading ? call->uploadProgress : call->downloadProgress;
    std::uint64_t done = uploading ? call->bytesSent : call->bytesReceived;
    std::uint64_t expected = uploading ? 0 : call->bytesExpected;
    if (!uploading && expected > 0)
        fraction = static_cast<float>(static_cast<double>(done) / static_cast<double>(expected));
    if (progressBar) progressBar->fillAmount = std::clamp(fraction, 0.0f, 1.0f);
    if (progressText) progressText->SetText(Describe(uploading, fraction, done, expected));
}

} // namespace Zentrel::Framework::UI
