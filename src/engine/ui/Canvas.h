#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Affine2D.h"
#include "engine/ui/LayoutKey.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <typeinfo>
#include <vector>

namespace Engine {

class GameObject;
class Graphic;

// The root of a widget tree. In screen space its rectangle is the window, measured in canvas
// units: the 1080 × 1920 portrait reference resolution scaled to fit the window (the shorter
// side decides, so the reference area is always fully visible and the canvas grows along the
// other axis). In world space its rectangle is its own `RectTransform`, placed in the world
// by the object's `Transform` (scale it down to world units).
class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Vector2 referenceResolution{1080, 1920};
    int sortingOrder = 0;
    // Glyph pixels per canvas unit in world space, where the window scale does not apply.
    float worldPixelScale = 1;

    Canvas() = default;
    explicit Canvas(RenderMode mode, int order = 0) : renderMode(mode), sortingOrder(order) {}

    float scaleFactor() const; // window pixels per canvas unit (screen space)
    float pixelScale() const {
        return renderMode == RenderMode::WorldSpace ? worldPixelScale : scaleFactor();
    }
    Vector2 size() const; // canvas units
    Vector2 ScreenToCanvas(Vector2 pixels) const { return pixels / scaleFactor(); }
    Vector2 CanvasToScreen(Vector2 point) const { return point * scaleFactor(); }
    // Where a canvas point shows in the window: in world space, through the camera drawn last
    // of those that see the canvas; none when no camera shows it.
    std::optional<Vector2> ScreenPointOf(Vector2 canvasPoint) const;
    void RootFrame(Affine2D& toCanvas, Rect& local) const;

    // Runs fitters and layout groups top-down, now.
    void Layout();
    // Lays out only when something the last layout read has changed since: a rectangle, a
    // transform, an object switched on or off, a child or component added or removed, a
    // group's or fitter's setting, a text, the window's size. Everything that asks for the
    // layout during a frame calls this, so a frame without changes lays nothing out.
    void LayoutIfChanged();
    std::uint64_t layoutPasses() const { return m_LayoutPasses; }
    void BuildDrawList(DrawList& out);
    // The top-most graphic under a canvas point that catches the pointer: drawn last, its
    // groups block raycasts, inside every mask above it.
    Graphic* Raycast(Vector2 canvasPoint);

    // Root canvases in drawing order (world space first, then by sorting order).
    static std::vector<Canvas*> ActiveCanvases();
    // `LayoutIfChanged` for every active root canvas.
    static void LayoutAll();
    // One list per active canvas; `storage` is reused between frames.
    static std::vector<const DrawList*> BuildAllDrawLists(std::vector<DrawList>& storage);
    // The top-most graphic under a window pixel: the screen-space canvases first, then the
    // world-space ones through a ray from each camera that draws them.
    static Graphic* RaycastAll(Vector2 screenPixels);

    bool IsRootCanvas() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct NodeState {
        Affine2D toCanvas;
        Rect local;
        float alpha = 1;
        bool blocksRaycasts = true;
        std::optional<Rect> clip;
    };
    using Visitor = std::function<void(GameObject&, const NodeState&)>;
    void Walk(GameObject& object, const NodeState& parent, bool root, const Visitor& visit,
              bool skipInvisible);

    // What the last layout saw, to tell whether the next one is needed: the objects in walking
    // order with their components (address and exact type, so a replaced one is noticed
    // before it is read), and the values they hold that layout reads.
    enum class PartKind : std::uint8_t {
        Other,
        Rect,
        Canvas,
        AspectFitter,
        SizeFitter,
        Group,
        Element,
        Text,
        Scroll
    };
    struct PartEntry {
        Component* component;
        const std::type_info* type;
        PartKind kind;
    };
    struct NodeEntry {
        GameObject* object;
        std::uint32_t firstPart, partCount, childCount;
        bool active;
    };
    static PartKind KindOf(const Component& c, const std::type_info* type);
    enum class DrawKind : std::uint8_t { Other, Rect, Group, Mask, Graphic };
    static DrawKind DrawKindOf(const Component& c);
    bool Describe(bool record);
    bool DescribeNode(GameObject& object, bool record, std::size_t& index);
    void DescribePart(PartKind kind, const Component& c);

    std::uint64_t m_Order = 0;
    std::vector<NodeEntry> m_Nodes;
    std::vector<PartEntry> m_Parts;
    LayoutKey m_Key;
    bool m_HasRecord = false;
    std::uint64_t m_LayoutPasses = 0;
};

} // namespace Engine
