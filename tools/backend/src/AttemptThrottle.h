#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace Zentrel::Backend {

// Slows down guessing of passwords and e-mailed codes. Each account and each
// client address may fail a few times; the failure that reaches the limit locks
// it out, and every further one for twice as long as the last, up to a ceiling; a
// success on the account clears the account's count. Time is the backend's
// clock, so a test can move past a lock-out.
class AttemptThrottle {
public:
    struct Policy {
        int lockAfterFailures{5};
        std::int64_t firstLockSeconds{30};
        std::int64_t longestLockSeconds{15 * 60};
        // A count with no new failure for this long is forgotten.
        std::int64_t forgetAfterSeconds{60 * 60};
    };

    AttemptThrottle(Policy perAccount, Policy perAddress);

    // Seconds until this account may be tried again from this address; 0 when it may now.
    std::int64_t RetryAfter(const std::string& account, const std::string& address, std::int64_t now);
    void Failed(const std::string& account, const std::string& address, std::int64_t now);
    void Succeeded(const std::string& account);

private:
    struct Record {
        int failures{0};
        std::int64_t lastFailure{0};
        std::int64_t lockedUntil{0};
    };
    using Records = std::map<std::string, Record>;

    static std::int64_t Remaining(Records& records, const std::string& key, const Policy& policy,
                                  std::int64_t now);
    static void Count(Records& records, const std::string& key, const Policy& policy, std::int64_t now);
    static void Prune(Records& records, const Policy& policy, std::int64_t now);

    Policy m_PerAccount;
    Policy m_PerAddress;
    std::mutex m_Mutex;
    Records m_Accounts;
    Records m_Addresses;
};

} // namespace Zentrel::Backend
