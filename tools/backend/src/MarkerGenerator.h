#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zentrel::Backend {

// Marker pictures for generated catalogues: every number gives its own picture, the same one
// every time, with shapes, strokes and lettering enough for a recogniser to tell thousands of
// them apart. Made when asked for, so a catalogue of any size costs nothing to start.
class MarkerGenerator {
public:
    static constexpr int Width = 400;
    static constexpr int Height = 300;

    // The JPEG of marker `number`; throws std::runtime_error when encoding fails.
    static std::vector<std::uint8_t> Picture(std::int64_t number);
    // Its validators: they change only with the drawing, never between runs.
    static std::string ETag(std::int64_t number);
    static std::string LastModified();
    // The media name a generated product's marker is served under ("generated/marker-12.jpg").
    static std::string MediaName(std::int64_t number);
};

} // namespace Zentrel::Backend
