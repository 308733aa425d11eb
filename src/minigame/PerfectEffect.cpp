/*
 * Ages the flash frame by frame and derives its scale and opacity from that age; enabling the
 * component starts it afresh.
 */
#include "minigame/PerfectEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>

namespace Zentrel::Minigame {

void PerfectEffect::OnEnable() {
    m_Age = 0;
    transform().localScale = startScale;
}

void PerfectEffect::Update() {
    m_Age += Engine::Time::deltaTime();
    float t = std::clamp(m_Age / duration, 0.0f, 1.0f);
    float grow = 1 + 0.35f * t;
    transform().localScale = {startScale.x * grow, startScale.y * grow, startScale.z};
    if (auto* r = GetComponent<Engine::MeshRenderer>(); r && r->material) {
        Engine::Color c = r->material->color();
        // Opacity falls from 0.85 to 0: at t = 0.5 it is 0.425, with the ring at 1.175 times its
        // start width.
        c.a = 0.85f * (1 - t);
        r->material->SetColor(c);
    }
}

} // namespace Zentrel::Minigame
