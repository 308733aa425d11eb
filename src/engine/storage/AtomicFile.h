#pragma once

#include <string>
#include <string_view>

namespace Engine {

// Replaces a file's whole content so that a reader (or a crash) sees either the old content
// or the new one, never a mix: write a temporary beside it, flush it to disk, rename over.
class AtomicFile {
public:
    static bool Write(const std::string& path, std::string_view content, std::string* error = nullptr,
                      bool ownerOnly = false);
};

} // namespace Engine
