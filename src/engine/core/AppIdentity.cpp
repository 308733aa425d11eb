/*
 * Keeps one process-wide identity behind a mutex, so threads may set and read it at once; until it
 * is set, a read builds one from the executable's short name.
 */
#include "engine/core/AppIdentity.h"

#include <cerrno>
#include <mutex>
#include <optional>
#include <utility>

namespace Engine {
namespace {

std::mutex s_Mutex;
std::optional<AppIdentity> s_Identity;

} // namespace

void AppIdentity::Set(AppIdentity identity) {
    std::lock_guard lock(s_Mutex);
    s_Identity = std::move(identity);
}

AppIdentity AppIdentity::Get() {
    std::lock_guard lock(s_Mutex);
    if (s_Identity) return *s_Identity;
    const std::string program = program_invocation_short_name;
    return {program, program, program};
}

} // namespace Engine
