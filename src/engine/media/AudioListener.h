#pragma once

namespace Engine {

// The one listener of the app: its volume scales every source, so switching it to 0 silences
// whatever starts later. The level belongs to the running engine's `AudioOutput`, so it goes
// with that engine and the next one starts at full volume.
class AudioListener {
public:
    // Needs a running engine.
    static void SetVolume(float volume);
    // 1 while no engine, or no output, is there.
    static float volume();
};

} // namespace Engine
