#include "ProcessThreads.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// PF_EXITING in the kernel's task flags: set when a thread starts to exit, before the point where
// `pthread_join` returns.
constexpr unsigned long kExiting = 0x4;

bool IsExiting(const std::filesystem::path& task) {
    std::ifstream in(task / "stat");
    std::string line;
    if (!std::getline(in, line)) return true; // gone while we looked
    // "tid (name) state ppid pgrp session tty tpgid flags ...": the name may hold spaces and
    // brackets, so the fields are counted from its last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(line.substr(close + 1));
    std::string skipped;
    for (int i = 0; i < 6; ++i)
        fields >> skipped;
    unsigned long flags = 0;
    fields >> flags;
    return (flags & kExiting) != 0;
}

} // namespace

std::set<pid_t> ProcessThreads::Running() {
    std::set<pid_t> running;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (!IsExiting(entry.path())) running.insert(static_cast<pid_t>(std::stol(name)));
    }
    return running;
}

std::string ProcessThreads::DescribeNew(const std::set<pid_t>& before, const std::set<pid_t>& now) {
    std::string out;
    for (pid_t tid : now) {
        if (before.count(tid)) continue;
        std::string name;
        std::getline(std::ifstream("/proc/self/task/" + std::to_string(tid) + "/comm"), name);
        if (!out.empty()) out += ", ";
        out += std::to_string(tid) + " " + (name.empty() ? "(gone)" : name);
    }
    return out;
}
