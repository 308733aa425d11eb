/*
 * Keeps a bounded text log on screen, registered as the engine's single instance. Messages are
 * appended whether or not the background is visible, so showing it later reveals what was logged
 * meanwhile.
 */
#include "ui/widgets/DebugManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <algorithm>

namespace Zentrel::Framework::UI {

void DebugManager::Awake() {
    if (!Engine::SingleInstance<DebugManager>::Claim(this)) return;
    Engine::DontDestroyOnLoad(&gameObject());
    SetVisible(false);
}

void DebugManager::OnDestroy() {
    Engine::SingleInstance<DebugManager>::Release(this);
}

void DebugManager::SetVisible(bool value) {
    if (m_Background) m_Background->gameObject().SetActive(value);
}

bool DebugManager::visible() const {
    return m_Background && m_Background->gameObject().IsActiveSelf();
}

void DebugManager::AddMessage(const std::string& message) {
    if (!m_DebugText) return;
    std::string text = m_DebugText->text() + "\n" + message;
    // A long scanning session must not grow the log without bound.
    std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    // Cuts whole lines from the front: 500 lines plus a two-line message make 502, so two go. The
    // last line has no newline to cut at, so it stays even when `maxLines` is 0.
    while (lines > maxLines) {
        auto cut = text.find('\n');
        if (cut == std::string::npos) break;
        text.erase(0, cut + 1);
        --lines;
    }
    m_DebugText->SetText(std::move(text));
    // Vertical position 0 is the bottom, where the newest message is.
    if (m_ScrollRect) m_ScrollRect->SetNormalizedPosition({0, 0});
}

void DebugManager::AddTexture(Engine::TexturePtr texture) {
    if (m_DebugTexture) m_DebugTexture->texture = std::move(texture);
}

} // namespace Zentrel::Framework::UI
