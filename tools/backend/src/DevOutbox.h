#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace Zentrel::Backend {

// The e-mails the backend would send. There is no mail server here: with
// --dev the messages are kept in memory and shown at /dev/outbox so scripts
// and tests can finish registration and recovery. Without --dev nothing is
// kept, because the tokens in them are secrets.
class DevOutbox {
public:
    struct Message {
        std::string to;
        std::string username;
        std::string kind;  // "confirm", "reset" or "remind"
        std::string token; // empty for a reminder
        std::string text;
    };

    explicit DevOutbox(bool keep) : m_Keep(keep) {}

    void Send(Message message);
    // Oldest first, newest last.
    std::vector<Message> Messages() const;

private:
    bool m_Keep{false};
    mutable std::mutex m_Mutex;
    std::vector<Message> m_Messages;
};

} // namespace Zentrel::Backend
