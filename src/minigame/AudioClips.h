/*
 * Lists the sound clips of the minigame and gives each one its name as text.
 */
#pragma once

namespace Zentrel::Minigame {

enum class AudioClips { perfect = 0, split = 1, UI = 2 };

inline const char* NameOf(AudioClips clip) {
    switch (clip) {
    case AudioClips::perfect:
        return "perfect";
    case AudioClips::split:
        return "split";
    case AudioClips::UI:
        return "UI";
    }
    // Reached only by a number cast to the enum that matches no clip.
    return "";
}

} // namespace Zentrel::Minigame
