#include "DevOutbox.h"

namespace Zentrel::Backend {

namespace {
// Enough for any test run; a dev server left running for days stays small.
constexpr std::size_t kMaxMessages = 1000;
} // namespace

void DevOutbox::Send(Message message) {
    if (!m_Keep) return;
    std::lock_guard lock(m_Mutex);
    if (m_Messages.size() >= kMaxMessages) m_Messages.erase(m_Messages.begin());
    m_Messages.push_back(std::move(message));
}

std::vector<DevOutbox::Message> DevOutbox::Messages() const {
    std::lock_guard lock(m_Mutex);
    return m_Messages;
}

} // namespace Zentrel::Backend
