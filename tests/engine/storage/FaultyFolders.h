#pragma once

// Fault injection for the app's folders, the same for root (CI) as for a user: permission bits
// stop nobody who is root, so a folder that refuses writes is one whose path names a file, and a
// full disk is a file-size limit of this process (writes fail once past it, as on a full file
// system, where the temporary is still created and only the writing fails).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace ZentrelTest {

// While alive, `folder` refuses every write: it is moved aside and a plain file takes its path,
// so creating anything in it fails (ENOTDIR). What the app had read from it stays in memory, as
// after a remount read-only. The folder comes back, untouched, when this ends.
class RefusedFolder {
public:
    explicit RefusedFolder(std::filesystem::path folder) : m_Folder(std::move(folder)) {
        std::filesystem::create_directories(m_Folder);
        std::filesystem::rename(m_Folder, Held());
        std::ofstream(m_Folder) << "not a folder\n";
    }
    ~RefusedFolder() {
        std::error_code ec;
        std::filesystem::remove(m_Folder, ec);
        std::filesystem::rename(Held(), m_Folder, ec);
        EXPECT_FALSE(ec) << "the refused folder could not be put back: " << ec.message();
    }
    RefusedFolder(const RefusedFolder&) = delete;
    RefusedFolder& operator=(const RefusedFolder&) = delete;

private:
    std::filesystem::path Held() const { return m_Folder.string() + ".held"; }
    std::filesystem::path m_Folder;
};

// While alive, every file this process writes stops growing at `bytes`: a write past it fails
// with EFBIG (SIGXFSZ ignored) the way one fails with ENOSPC on a full disk. Process-wide, so a
// test holds it only around the writes it means to fail.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes = 0) {
        getrlimit(RLIMIT_FSIZE, &m_Saved);
        m_OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_Saved;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &m_Saved);
        std::signal(SIGXFSZ, m_OldHandler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_Saved{};
    void (*m_OldHandler)(int) = SIG_DFL;
};

} // namespace ZentrelTest
