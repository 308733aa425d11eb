#pragma once

#include "engine/core/Result.h"

#include <string>
#include <string_view>

namespace Engine {

// Replaces a file's whole content so that a reader (or a crash) sees either the old content
// or the new one, never a mix: write a temporary beside it, flush it to disk, rename over.
class AtomicFile {
public:
    // Fails, saying why, with the old content (or no file) left in place.
    static Result<void> Write(const std::string& path, std::string_view content, bool ownerOnly = false);
    // Removes the temporaries of `path` that a killed writer left behind ("<path>.tmp-XXXXXX").
    // A writer holds a lock on its temporary until the rename, so one that another process is
    // writing right now is left alone. Returns how many were removed.
    static int RemoveStaleTemporaries(const std::string& path);
};

} // namespace Engine
