/*
 * Counts failed attempts in two maps, one keyed by account and one by address, under a single
 * mutex. Callers ask RetryAfter before testing a secret, then report Failed or Succeeded with the
 * same account key. The longer of the two waits wins, and a success clears the account's record
 * but leaves the address's.
 */
#include "AttemptThrottle.h"

#include <algorithm>

namespace Zentrel::Backend {

namespace {

// Past this many records the forgotten ones are dropped, so a flood of made-up
// user names cannot grow the maps without end.
constexpr std::size_t kPruneAbove = 10'000;

} // namespace

AttemptThrottle::AttemptThrottle(Policy perAccount, Policy perAddress)
    : m_PerAccount(perAccount), m_PerAddress(perAddress) {}

std::int64_t AttemptThrottle::Remaining(Records& records, const std::string& key, const Policy& policy,
                                        std::int64_t now) {
    auto it = records.find(key);
    if (it == records.end()) return 0;
    if (now - it->second.lastFailure > policy.forgetAfterSeconds) {
        records.erase(it);
        return 0;
    }
    return std::max<std::int64_t>(0, it->second.lockedUntil - now);
}

void AttemptThrottle::Count(Records& records, const std::string& key, const Policy& policy,
                            std::int64_t now) {
    if (records.size() > kPruneAbove) Prune(records, policy, now);
    Record& r = records[key];
    if (r.failures > 0 && now - r.lastFailure > policy.forgetAfterSeconds) r = Record{};
    ++r.failures;
    r.lastFailure = now;
    // With the default policy the fifth failure gives over = 1 and a lock of 30 seconds, the sixth
    // 60, the seventh 120. The loop stops doubling once the ceiling is reached, so it cannot
    // overflow; the tenth failure's 960 is cut to 900.
    const int over = r.failures - policy.lockAfterFailures + 1;
    if (over > 0) {
        std::int64_t lock = policy.firstLockSeconds;
        for (int i = 1; i < over && lock < policy.longestLockSeconds; ++i)
            lock *= 2;
        r.lockedUntil = now + std::min(lock, policy.longestLockSeconds);
    }
}

void AttemptThrottle::Prune(Records& records, const Policy& policy, std::int64_t now) {
    std::erase_if(records, [&](const auto& entry) {
        // A record whose lock still runs is kept, however old its last failure.
        return now - entry.second.lastFailure > policy.forgetAfterSeconds && entry.second.lockedUntil <= now;
    });
}

std::int64_t AttemptThrottle::RetryAfter(const std::string& account, const std::string& address,
                                         std::int64_t now) {
    std::lock_guard lock(m_Mutex);
    return std::max(Remaining(m_Accounts, account, m_PerAccount, now),
                    Remaining(m_Addresses, address, m_PerAddress, now));
}

void AttemptThrottle::Failed(const std::string& account, const std::string& address, std::int64_t now) {
    std::lock_guard lock(m_Mutex);
    Count(m_Accounts, account, m_PerAccount, now);
    Count(m_Addresses, address, m_PerAddress, now);
}

void AttemptThrottle::Succeeded(const std::string& account) {
    std::lock_guard lock(m_Mutex);
    m_Accounts.erase(account);
}

} // namespace Zentrel::Backend
