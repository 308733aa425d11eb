#pragma once

#include "engine/media/VideoDecoder.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Engine {

// Tests only: "decodes" any path at once into flat pictures whose red channel counts the
// frames. A path marked broken fails the way a damaged file does.
class FakeVideoDecoder : public VideoDecoder {
public:
    struct Clip {
        int width = 64;
        int height = 36;
        double frameRate = 30;
        double duration = 2;
        bool hasAudio = false;
    };

    std::unique_ptr<VideoStream> Open(const std::string& path, const VideoOpenOptions& options) override;

    Clip defaultClip;
    std::map<std::string, Clip> clips;
    std::set<std::string> broken;
    std::vector<std::string> opened;
};

} // namespace Engine
