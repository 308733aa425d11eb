#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// A picture offered as a reference image, copied out of its texture so that the check can run
// off the main thread.
struct ReferenceImagePicture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // rows top to bottom
    float widthInMeters = 0;
};

// What the check of one picture found: a quality score 0–100 when accepted, else why not.
struct ReferenceImageCheck {
    bool accepted = false;
    int quality = 0;
    std::string reason;
};

// Where accepted reference images go to be found: checks a picture (enough distinctive
// features, not too repetitive) and, when it passes, makes it searchable at once. Called from
// a background thread, one picture at a time per library, possibly while frames are recognised.
class ReferenceImageIndex {
public:
    virtual ~ReferenceImageIndex() = default;
    virtual ReferenceImageCheck Add(const ReferenceImagePicture& picture) = 0;
};

} // namespace Engine
