/*
 * Moves a value from a start to a target over a set time. Each Lerp and SmoothStep call goes
 * through Begin, which restarts the timer; Update then advances it each frame and stores what
 * Evaluate returns until the duration is reached.
 */
#include "core/LerpAnimation.h"

#include "engine/core/Time.h"

#include <algorithm>

namespace Vextan::Framework {

float LerpAnimation::Evaluate(LERP_TYPE type, float begin, float target, float time, float length) {
    // A zero or negative length gives t = 1, so the target is reached at once without dividing by
    // zero.
    float t = length > 0 ? std::clamp(time / length, 0.0f, 1.0f) : 1.0f;
    // Eases both ends: t = 0.25 becomes 0.0625 * 2.5 = 0.15625, while 0.5 stays 0.5.
    if (type == LERP_TYPE::SMOOTHSTEP) t = t * t * (3.0f - 2.0f * t);
    return begin + (target - begin) * t;
}

void LerpAnimation::Begin(LERP_TYPE type, float from, float to, float length) {
    beginValue = from;
    targetValue = to;
    duration = length;
    timer = 0;
    lerpType = type;
    m_IsAnimate = true;
}

void LerpAnimation::Lerp(float to, float length) {
    Begin(LERP_TYPE::LERP, m_CurrentValue, to, length);
}
void LerpAnimation::SmoothStep(float to, float length) {
    Begin(LERP_TYPE::SMOOTHSTEP, m_CurrentValue, to, length);
}

void LerpAnimation::Lerp(float from, float to, float length) {
    Begin(LERP_TYPE::LERP, from, to, length);
    m_CurrentValue = from;
}

void LerpAnimation::SmoothStep(float from, float to, float length) {
    Begin(LERP_TYPE::SMOOTHSTEP, from, to, length);
    m_CurrentValue = from;
}

void LerpAnimation::Update() {
    if (!m_IsAnimate) return;
    timer += Engine::Time::deltaTime();
    m_CurrentValue = Evaluate(lerpType, beginValue, targetValue, timer, duration);
    if (timer >= duration) m_IsAnimate = false;
}

} // namespace Vextan::Framework
