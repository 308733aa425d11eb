#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "minigame/ColorPalette.h"

#include <functional>
#include <vector>

namespace Zentrel::Minigame {

// Gives each game its colours: the start block's, and the background gradient it eases towards.
class ColorController : public Engine::Component {
public:
    ColorPalette colorPalette;
    std::vector<ColorBP> colors;
    float delta = 0.1f;
    float time = 0;
    int blockIndexFrom = 0, blockIndexTo = 1;
    Engine::MaterialPtr backgroundMat;
    float bgTransitionSpeed = 2;
    Engine::Color bgTopColor, bgBottomColor;
    Engine::Color topBGTo, bottomBGTo;
    int bgIndexFrom = 0, bgIndexTo = 1;

    // Draws j uniformly from [0, k); tests put their own here.
    std::function<int(int k)> random;

    void Reset();
    // Reading it advances the colour position.
    Engine::Color BlockColor();

protected:
    void Awake() override;
    void Update() override;
};

} // namespace Zentrel::Minigame
