#pragma once

#include "engine/core/Component.h"

namespace Zentrel::Framework::UI {

// Sways its object sideways: x = max · sin(seconds since enabled), a period of 2π seconds.
class shrinkGrowAnim : public Engine::Component {
public:
    explicit shrinkGrowAnim(float amplitude = 10) : max(amplitude) {}
    float max = 10;
    float timer = 0;

protected:
    void OnEnable() override;
    void Update() override;
};

} // namespace Zentrel::Framework::UI
