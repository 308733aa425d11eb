#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector3.h"

namespace Zentrel::Minigame {

// The flash of a perfect placement: a flat ring that grows and fades.
class PerfectEffect : public Engine::Component {
public:
    float duration = 0.6f;
    Engine::Vector3 startScale{1, 1, 1};

protected:
    void OnEnable() override;
    void Update() override;

private:
    float m_Age = 0;
};

} // namespace Zentrel::Minigame
