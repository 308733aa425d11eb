#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector2.h"
#include "engine/render/Material.h"
#include "engine/render/Ray.h"
#include "engine/render/Sprite.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Engine {

// Draws the 3D renderers and world-space canvases on the layers in its culling mask, from its
// object's pose, looking along the object's +z. Every frame the active cameras draw in order
// of `depth` (lowest first), each into its viewport; the screen-space canvases come last.
class Camera : public Component {
public:
    enum class Projection { Perspective, Orthographic };
    enum class ClearFlags {
        SolidColor, // `backgroundColor`
        Background, // `background`: a gradient material, or a texture such as the camera image
        DepthOnly,  // keeps the colour of the cameras drawn before
        Nothing,
    };

    Projection projection = Projection::Perspective;
    float fieldOfView = 60;     // vertical, degrees
    float orthographicSize = 5; // half the view's height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    ClearFlags clearFlags = ClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    MaterialPtr background;
    float depth = 0;
    std::uint32_t cullingMask = 0xffffffffu; // bit n: objects on layer n
    Rect viewport{0, 0, 1, 1};               // fractions of the window, from its bottom-left
    // Draws into this texture (made with `Texture::CreateRenderTarget`) instead of the window;
    // give it a lower depth than the cameras that show the texture.
    TexturePtr targetTexture;

    Camera() = default;
    explicit Camera(Projection p) : projection(p) {}

    // The texture fills the view, cropped to keep its aspect (a camera image, a video); with none
    // (no camera picture yet), the solid colour does.
    void SetBackgroundTexture(TexturePtr texture);
    void SetBackgroundGradient(Color top, Color bottom);

    bool Sees(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }
    // The viewport in pixels of the window, or of the target texture (origin bottom-left).
    Rect pixelRect() const;
    float aspect() const;
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    // A projection of one's own in place of the field of view or size (an AR camera matching
    // the real lens's intrinsics), until reset.
    void SetProjectionMatrix(const Matrix4x4& projection) { m_CustomProjection = projection; }
    void ResetProjectionMatrix() { m_CustomProjection.reset(); }
    bool HasCustomProjection() const { return m_CustomProjection.has_value(); }
    Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    // Through a window pixel (origin bottom-left), from the near plane into the scene.
    Ray ScreenPointToRay(Vector2 pixels) const;
    // Window pixels; z is the distance in front of the camera (negative: behind it).
    Vector3 WorldToScreenPoint(Vector3 world) const;

    // Active cameras, lowest depth first (ties: the one enabled first).
    static std::vector<Camera*> AllCameras();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::uint64_t m_Order = 0;
    std::optional<Matrix4x4> m_CustomProjection;
};

} // namespace Engine
