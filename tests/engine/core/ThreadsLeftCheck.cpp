// Part of every test program: when the last test has run, every thread that a test (or anything
// it started: an engine, a server, a library) made must have been stopped and joined. A thread
// still running while `main` returns races the process's exit, and the leak checker's scan of
// the stopped threads at that point trips over it.
#include "ProcessThreads.h"

#include <gtest/gtest.h>

namespace {

class ThreadsLeftCheck : public ::testing::Environment {
public:
    void SetUp() override { m_AtStart = ProcessThreads::Running(); }
    void TearDown() override {
        const auto atEnd = ProcessThreads::Running();
        EXPECT_TRUE(ProcessThreads::DescribeNew(m_AtStart, atEnd).empty())
            << "threads still running after the last test: " << ProcessThreads::DescribeNew(m_AtStart, atEnd);
    }

private:
    std::set<pid_t> m_AtStart;
};

[[maybe_unused]] ::testing::Environment* const g_Check =
    ::testing::AddGlobalTestEnvironment(new ThreadsLeftCheck);

} // namespace
