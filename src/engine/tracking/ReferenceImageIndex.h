#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

// A picture offered as a reference image, copied out of its texture so that the check can run
// off the main thread, or decoded for it.
struct ReferenceImagePicture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // rows top to bottom
    float widthInMeters = 0;
    // A decoded picture comes in grey instead (one byte a pixel, `rgba` empty): the checks look
    // at shapes, not colours.
    std::vector<std::uint8_t> grey;
};

// What the check of one picture found: a quality score 0–100 when accepted, else why not.
struct ReferenceImageCheck {
    bool accepted = false;
    int quality = 0;
    std::string reason;
    // The picture's size in pixels, for its aspect; 0 when unknown.
    int pictureWidth = 0;
    int pictureHeight = 0;
};

// Where accepted reference images go to be found: checks a picture (enough distinctive
// features, not too repetitive) and, when it passes, makes it searchable at once. Called from
// a background thread, one picture at a time per library, possibly while frames are recognised.
class ReferenceImageIndex {
public:
    virtual ~ReferenceImageIndex() = default;
    virtual ReferenceImageCheck Add(const ReferenceImagePicture& picture) = 0;
    // The longer side the check works at: a picture to decode may be decoded no larger than
    // that needs (0: whole).
    virtual int workingSide() const { return 0; }
    // As `Add`, keeping what was extracted from the picture in `keptFile` for `AddKept`.
    virtual ReferenceImageCheck AddAndKeep(const ReferenceImagePicture& picture,
                                           const std::string& keptFile) {
        (void)keptFile;
        return Add(picture);
    }
    // Adds `name` from what an earlier `AddAndKeep` kept in `keptFile`, without the picture;
    // nothing when the file holds nothing usable (missing, damaged, made another way).
    virtual std::optional<ReferenceImageCheck> AddKept(const std::string& name, float widthInMeters,
                                                       const std::string& keptFile) {
        (void)name, (void)widthInMeters, (void)keptFile;
        return std::nullopt;
    }
};

} // namespace Engine
