/*
 * Keeps enabled cameras in a registry, lists them in drawing order and converts between world
 * space and pixels. Both conversions rest on the same pixel rectangle and view-projection matrix,
 * computed afresh on each call, so changes to pose, viewport or target size take effect at once.
 */
#include "engine/render/Camera.h"

#include "engine/core/EnabledRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"

#include <algorithm>

namespace Engine {

void Camera::OnEnable() {
    // When Enable returns 0, the order from an earlier enable stays, and with it the camera's
    // place among equal depths.
    if (const std::uint64_t order = EnabledRegistry<Camera>::Enable(this)) m_Order = order;
}

void Camera::OnDisable() {
    EnabledRegistry<Camera>::Disable(this);
}

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> out;
    for (Camera* c : EnabledRegistry<Camera>::Enabled())
        if (c->IsActiveAndEnabled() && !c->IsMarkedForDestroy()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->m_Order < b->m_Order;
    });
    return out;
}

void Camera::SetBackgroundTexture(TexturePtr texture) {
    if (!texture) {
        clearFlags = ClearFlags::SolidColor;
        return;
    }
    background = Material::Unlit(Color::White(), std::move(texture));
    clearFlags = ClearFlags::Background;
}

void Camera::SetBackgroundGradient(Color top, Color bottom) {
    background = Material::Gradient(top, bottom);
    clearFlags = ClearFlags::Background;
}

Rect Camera::pixelRect() const {
    float w = static_cast<float>(targetTexture ? targetTexture->width() : Screen::Current().width);
    float h = static_cast<float>(targetTexture ? targetTexture->height() : Screen::Current().height);
    return {viewport.x * w, viewport.y * h, viewport.width * w, viewport.height * h};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // A viewport without height gives 1 instead of a division by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    return Matrix4x4::View(transform().position(), transform().rotation());
}

Matrix4x4 Camera::projectionMatrix() const {
    if (m_CustomProjection) return *m_CustomProjection;
    float a = aspect();
    if (projection == Projection::Orthographic)
        return Matrix4x4::Orthographic(-orthographicSize * a, orthographicSize * a, -orthographicSize,
                                       orthographicSize, nearClipPlane, farClipPlane);
    return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(Vector2 pixels) const {
    Rect r = pixelRect();
    // Maps the viewport to -1..1: with r.x = 0 and r.width = 800, pixel 600 gives 600 / 800 * 2 -
    // 1 = 0.5. An empty viewport uses its centre.
    float nx = r.width > 0 ? (pixels.x - r.x) / r.width * 2 - 1 : 0;
    float ny = r.height > 0 ? (pixels.y - r.y) / r.height * 2 - 1 : 0;
    // Unprojecting the same point at depths -1 and 1 gives its places on the near and far planes;
    // the ray runs from one towards the other.
    Matrix4x4 inv = viewProjectionMatrix().Inverse();
    Vector3 nearPoint = inv.MultiplyPoint({nx, ny, -1});
    Vector3 farPoint = inv.MultiplyPoint({nx, ny, 1});
    return {nearPoint, (farPoint - nearPoint).Normalized()};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Rect r = pixelRect();
    Vector3 ndc = viewProjectionMatrix().MultiplyPoint(world);
    // Taken from view space, since ndc.z is not linear in distance under perspective.
    float distance = worldToCameraMatrix().MultiplyPoint(world).z;
    return {r.x + (ndc.x + 1) * 0.5f * r.width, r.y + (ndc.y + 1) * 0.5f * r.height, distance};
}

} // namespace Engine
