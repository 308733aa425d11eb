/*
 * Does the file work for PlayerDataHandler and reports failures as results with a text instead of
 * exceptions. ReadAll tells a missing file from an unreadable one, because the handler starts a
 * new record for both but first moves the unreadable one away with KeepAsBad, before a later Write
 * can replace it.
 */
#include "minigame/kit/SaveFileIO.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace TreskCasualGameKit {

SaveFileIO::ReadResult SaveFileIO::ReadAll(const std::string& path, std::string& bytes, std::string& error) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    // A missing file may show in the type, in ec or in both. Other errors, such as denied
    // permission, must not count as Missing, or the old file would not be put aside.
    if (ec || status.type() == std::filesystem::file_type::not_found) {
        if (ec && ec != std::errc::no_such_file_or_directory) {
            error = ec.message();
            return ReadResult::Failed;
        }
        return ReadResult::Missing;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        error = "not a regular file";
        return ReadResult::Failed;
    }
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = ec.message();
        return ReadResult::Failed;
    }
    if (size > MaxFileBytes) {
        error = "the file is " + std::to_string(size) + " bytes long";
        return ReadResult::Failed;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return ReadResult::Failed;
    }
    bytes.assign(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // Catches a file that shrank after its size was taken. An empty file passes as Read, and
    // decoding has to judge it.
    if (in.gcount() != static_cast<std::streamsize>(size)) {
        error = "the file could not be read whole";
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}

bool SaveFileIO::KeepAsBad(const std::string& path) {
    std::error_code ec;
    std::filesystem::rename(path, path + ".bad", ec);
    if (ec) {
        Engine::Log::Error("Could not keep the unreadable save file as {}.bad: {}", path, ec.message());
        return false;
    }
    return true;
}

bool SaveFileIO::Write(const std::string& path, const std::string& bytes, std::string& error) {
    const auto written = Engine::AtomicFile::Write(path, bytes);
    if (!written) error = written.error();
    return written.ok();
}

bool SaveFileIO::Remove(const std::string& path, std::string& error) {
    std::error_code ec;
    // Removing a file that is not there sets no error, so it counts as success.
    std::filesystem::remove(path, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    return true;
}

} // namespace TreskCasualGameKit
