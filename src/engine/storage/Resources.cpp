/*
 * Loads asset files by names relative to the resources folder. Both loaders go through `Locate`,
 * which turns a refused or missing name into an empty string, and they report that as nullopt.
 */
#include "engine/storage/Resources.h"

#include "engine/storage/Paths.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Engine {
namespace {

// Compares whole path parts: "a..b" is allowed, while "x/../y" is refused even though it would
// stay inside.
bool Escapes(const std::filesystem::path& rel) {
    // Resource names come from settings and dictionaries: keep them inside the assets folder.
    if (rel.is_absolute()) return true;
    for (auto& part : rel)
        if (part == "..") return true;
    return false;
}

} // namespace

std::string Resources::Locate(const std::string& relativePath) {
    namespace fs = std::filesystem;
    fs::path rel(relativePath);
    if (relativePath.empty() || Escapes(rel)) return {};
    fs::path full = fs::path(Paths::ResourcesPath()) / rel;
    std::error_code ec;
    // The error code keeps a failed lookup from throwing; a folder is not a regular file and also
    // yields an empty string.
    return fs::is_regular_file(full, ec) ? full.string() : std::string{};
}

std::optional<std::string> Resources::LoadText(const std::string& name) {
    // Tries the exact name first: "menu" is looked up as "menu", "menu.json", then "menu.txt", and
    // the first that opens wins.
    for (const char* ext : {"", ".json", ".txt"}) {
        std::string path = Locate(name + ext);
        if (path.empty()) continue;
        std::ifstream in(path, std::ios::binary);
        if (!in) continue;
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    return std::nullopt;
}

// Takes the exact name, with no extensions tried. An empty file gives an empty vector, not
// nullopt.
std::optional<std::vector<unsigned char>> Resources::LoadBytes(const std::string& relativePath) {
    std::string path = Locate(relativePath);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

} // namespace Engine
