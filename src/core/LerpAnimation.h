#pragma once

#include "engine/core/Component.h"

namespace Vextan::Framework {

enum class LERP_TYPE { LERP = 0, SMOOTHSTEP = 1 };

// Interpolates one value per frame, linearly or with a smooth step.
class LerpAnimation : public Engine::Component {
public:
    bool isAnimate() const { return m_IsAnimate; }
    float currentValue() const { return m_CurrentValue; }

    LERP_TYPE lerpType = LERP_TYPE::LERP;
    float beginValue = 0;
    float targetValue = 0;
    float timer = 0;
    float duration = 0;

    void Lerp(float to, float duration);
    void SmoothStep(float to, float duration);
    void Lerp(float from, float to, float duration);
    void SmoothStep(float from, float to, float duration);

    // The value at time `t` of an interpolation from `begin` to `target` over `duration`.
    static float Evaluate(LERP_TYPE type, float begin, float target, float t, float duration);

protected:
    void Update() override;

private:
    void Begin(LERP_TYPE type, float from, float to, float duration);

    bool m_IsAnimate = false;
    float m_CurrentValue = 0;
};

} // namespace Vextan::Framework
