#pragma once

#include <string>

namespace Engine {

// The sound device shared by every clip and source. Opened on first use; where the machine
// has no sound device the silent driver stands in, so clips still decode and "play".
class AudioOutput {
public:
    static bool Open(std::string* error = nullptr);
    static bool IsOpen();
    static int Frequency();
    static int Channels();
    // Bytes per sample frame of the opened format.
    static int FrameBytes();
    static void Close();
};

} // namespace Engine
