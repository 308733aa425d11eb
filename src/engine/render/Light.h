#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Vector3.h"

namespace Engine {

// A directional light, shining along its object's +z, for every "Lit" material; `ambient` is
// what faces turned away from it (and shadowed ones) still get. With soft shadows the light
// renders a shadow map over all lit renderers each frame and the lit shader filters it (3 × 3
// hardware-compared taps). The first active light is the one used.
class Light : public Component {
public:
    enum class Shadows { None, Soft };

    Color color = Color::White();
    float intensity = 1;
    Color ambient{0.3f, 0.3f, 0.33f, 1};
    Shadows shadows = Shadows::None;
    int shadowResolution = 1024; // texels per side of the shadow map
    float shadowStrength = 0.8f; // 1: a shadowed surface gets the ambient only
    float shadowBias = 0.002f;   // in shadow-map depth, against surfaces shadowing themselves

    Vector3 direction() const;

    // The light the renderer uses this frame, or null.
    static Light* Main();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Engine
