#pragma once

#include <set>
#include <string>
#include <sys/types.h>

// The threads of this process that are still running code, read from /proc/self/task. A thread
// that has been joined may linger there for a moment while the kernel finishes it; it is marked
// as exiting by then and is not counted, so a test can read this straight after a join.
class ProcessThreads {
public:
    static std::set<pid_t> Running();
    // "1234 job-worker, 1240 video-sound" for the threads in `now` and not in `before`, for a
    // failure message.
    static std::string DescribeNew(const std::set<pid_t>& before, const std::set<pid_t>& now);
};
