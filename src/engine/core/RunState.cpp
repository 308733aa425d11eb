/*
 * Collects clearing functions without duplicates and runs them in order of registration.
 */
#include "engine/core/RunState.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Engine {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<void (*)()> clears;
};

Registry& TheRegistry() {
    // Built on first use, so registrations from static initializers work in whatever order those
    // run.
    static Registry registry;
    return registry;
}

} // namespace

bool RunState::Register(void (*clear)()) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (std::find(r.clears.begin(), r.clears.end(), clear) == r.clears.end()) r.clears.push_back(clear);
    return true;
}

void RunState::ClearAll() {
    std::vector<void (*)()> clears;
    {
        auto& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        // Calling from a copy, with the lock released, lets a clearing function register another
        // without deadlocking; the addition waits for the next run.
        clears = r.clears;
    }
    for (auto clear : clears)
        clear();
}

} // namespace Engine
