#include "engine/media/AudioOutput.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>

namespace Engine {
namespace {

struct State {
    bool open = false;
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
};

State& Shared() {
    static State state;
    return state;
}

bool TryOpen() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

} // namespace

bool AudioOutput::Open(std::string* error) {
    State& s = Shared();
    if (s.open) return true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    bool opened = TryOpen();
    if (!opened) {
        std::string reason = SDL_GetError();
        Log::Warning("No sound device ({0}); sound is decoded but not heard.", reason);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        opened = TryOpen();
    }
    if (!opened) {
        if (error) *error = std::string("The sound device could not be opened: ") + SDL_GetError();
        return false;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    s = State{true, frequency, channels, format};
    return true;
}

bool AudioOutput::IsOpen() {
    return Shared().open;
}
int AudioOutput::Frequency() {
    return Shared().frequency;
}
int AudioOutput::Channels() {
    return Shared().channels;
}
int AudioOutput::FrameBytes() {
    return Shared().channels * (SDL_AUDIO_BITSIZE(Shared().format) / 8);
}

void AudioOutput::Close() {
    State& s = Shared();
    if (!s.open) return;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s = State{};
}

} // namespace Engine
