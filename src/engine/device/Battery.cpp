/*
 * Averages the charge of the batteries found under a replaceable root folder, reading small text
 * files in each supply's folder. A supply that is absent or unreadable is skipped rather than
 * failing the whole reading.
 */
#include "engine/device/Battery.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace Engine {
namespace {

std::string& Root() {
    static std::string root = "/sys/class/power_supply";
    return root;
}

std::string ReadLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    // A file that cannot be opened gives an empty string. A missing "present" file therefore does
    // not rule a battery out, while a missing "type" does.
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

} // namespace

void Battery::SetPowerSupplyRoot(const std::string& path) {
    Root() = path;
}

float Battery::Level() {
    namespace fs = std::filesystem;
    std::error_code ec;
    double total = 0;
    int count = 0;
    // With the error code, a root that cannot be opened gives an empty loop and so -1.
    for (const auto& entry : fs::directory_iterator(Root(), ec)) {
        const fs::path dir = entry.path();
        if (ReadLine(dir / "type") != "Battery") continue;
        if (ReadLine(dir / "present") == "0") continue;
        const std::string capacity = ReadLine(dir / "capacity");
        try {
            std::size_t used = 0;
            int percent = std::stoi(capacity, &used);
            // Trailing text rejects the value: "85%" parses as 85 but uses only 2 of 3 characters.
            if (used != capacity.size()) continue;
            total += std::clamp(percent, 0, 100);
            ++count;
        } catch (...) {
            continue;
        }
    }
    if (count == 0) return -1.0f;
    // Batteries at 80 and 50 give 130 / 2 / 100 = 0.65.
    return static_cast<float>(total / count / 100.0);
}

} // namespace Engine
