#pragma once

#include "minigame/ColorPalette.h"

#include <optional>
#include <string>
#include <vector>

namespace Zentrel::Minigame {

// Every tuning value of the game, from one settings asset ("Minigame/MinigameSettings.json").
struct MinigameSettings {
    struct Skin {
        int ID = 0;
        bool isLocked = true;
        float cost = 0;
        std::string thumbnail; // resource path
    };

    float perfectDist = 0.12f;
    float defaultBlockSpeed = 3.2f;
    float maxBlockSpeed = 6;
    float blockSpeedDelta = 0.35f;
    int blockSpeedIncreaseScore = 5;
    int blockSpeedResetScore = 20;
    int scoreUnit = 1;
    int cashUpdateFrequency = 10; // 0: no cash
    float continueSeconds = 5;
    float adRewardCash = 25;
    float advertSeconds = 5;
    float cameraSpeed = 3;
    float zoomOutFactor = 0.32f;
    float minZoomValue = 8;
    float maxZoomValue = 26;
    float colorDelta = 0.1f;
    float bgTransitionSpeed = 2;
    int makeKinematicTime = 3;
    int disableTime = 4;
    ColorPalette palette;
    std::vector<Skin> skins;
    // The page "rate the game" opens; empty hides the button.
    std::string playStoreURL;

    static constexpr const char* ResourceName = "Minigame/MinigameSettings.json";

    // Nothing, with the reason in `error`, when a value is missing, of the wrong type or out of
    // range: the speed intervals must be positive, the palette needs at least two entries, and
    // colour components lie in 0–1.
    static std::optional<MinigameSettings> Parse(const std::string& json, std::string* error = nullptr);
    static std::optional<MinigameSettings> Load(std::string* error = nullptr);
};

} // namespace Zentrel::Minigame
