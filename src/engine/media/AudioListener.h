#pragma once

namespace Engine {

// The one listener of the app: its volume scales every source, so switching it to 0 silences
// whatever plays or starts later.
class AudioListener {
public:
    static void SetVolume(float volume);
    static float volume() { return s_Volume; }

private:
    static inline float s_Volume = 1.0f;
};

} // namespace Engine
