/*
 * Lays out a tree of UI objects, turns it into draw lists and finds the graphic under a pointer.
 * Layout resolves rectangles from the root down and then records what it depended on, so
 * LayoutIfChanged can skip the pass while nothing in that record differs. Drawing and raycasting
 * share Walk, which hands each visited object its frame, alpha, clip and raycast state, so both
 * see the same geometry. The static functions apply this to the enabled root canvases, sorted back
 * to front: drawing goes forwards through that order, screen-space picking backwards. Nested
 * canvases are handled as ordinary nodes of their root's tree.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/EnabledRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <unordered_map>

namespace Engine {

namespace {

// Gives the axis-aligned box around a mapped rectangle. All four corners are needed because a
// rotation can make any of them the extreme one: a 100 by 100 square turned by 45 degrees gives a
// box about 141 wide.
Rect Bounds(const Affine2D& m, const Rect& r) {
    Vector2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}),
                    m.Apply({r.x + r.width, r.y + r.height}), m.Apply({r.x, r.y + r.height})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p)
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not overlap give a size of zero, never a negative one: spans 0 to 10 and
    // 20 to 30 give x0 = 20 and x1 = 10, so the width is clamped from -10 to 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

} // namespace

Canvas::PartKind Canvas::KindOf(const Component& c, const std::type_info* type) {
    // Asked for every component whenever a layout is recorded; the exact type decides, so
    // each type is classified once.
    static std::unordered_map<const std::type_info*, PartKind> known;
    if (auto it = known.find(type); it != known.end()) return it->second;
    PartKind kind = PartKind::Other;
    // The casts accept derived classes too, so a subclass of LayoutGroup is filed as a Group. The
    // callers rely on this result for their static_cast, so a kind may only be given to a type
    // that passed the matching dynamic_cast.
    if (dynamic_cast<const RectTransform*>(&c))
        kind = PartKind::Rect;
    else if (dynamic_cast<const Canvas*>(&c))
        kind = PartKind::Canvas;
    else if (dynamic_cast<const AspectRatioFitter*>(&c))
        kind = PartKind::AspectFitter;
    else if (dynamic_cast<const ContentSizeFitter*>(&c))
        kind = PartKind::SizeFitter;
    else if (dynamic_cast<const LayoutGroup*>(&c))
        kind = PartKind::Group;
    else if (dynamic_cast<const LayoutElement*>(&c))
        kind = PartKind::Element;
    else if (dynamic_cast<const Text*>(&c))
        kind = PartKind::Text;
    else if (dynamic_cast<const ScrollRect*>(&c))
        kind = PartKind::Scroll;
    known.emplace(type, kind);
    return kind;
}

// Separate from KindOf because drawing cares about other types than layout does: groups, masks and
// graphics here, fitters and layout groups there.
Canvas::DrawKind Canvas::DrawKindOf(const Component& c) {
    // The walks for drawing and for the pointer ask this of every component every frame; the
    // exact type decides, so each type is classified once.
    static std::unordered_map<const std::type_info*, DrawKind> known;
    const std::type_info* type = &typeid(c);
    if (auto it = known.find(type); it != known.end()) return it->second;
    DrawKind kind = DrawKind::Other;
    if (dynamic_cast<const RectTransform*>(&c))
        kind = DrawKind::Rect;
    else if (dynamic_cast<const CanvasGroup*>(&c))
        kind = DrawKind::Group;
    else if (dynamic_cast<const RectMask2D*>(&c))
        kind = DrawKind::Mask;
    else if (dynamic_cast<const Graphic*>(&c))
        kind = DrawKind::Graphic;
    known.emplace(type, kind);
    return kind;
}

void Canvas::Awake() {
    // The rectangle supplies the pivot for RootFrame and, in world space, the canvas size, which
    // would be zero without it.
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
    EventSystem::Ensure();
}

void Canvas::OnEnable() {
    // A zero from the registry leaves m_Order as it was. The number breaks ties between canvases
    // of equal sortingOrder in ActiveCanvases.
    if (const std::uint64_t order = EnabledRegistry<Canvas>::Enable(this)) m_Order = order;
}

void Canvas::OnDisable() {
    EnabledRegistry<Canvas>::Disable(this);
}

bool Canvas::IsRootCanvas() const {
    // The search starts at the parent, so the canvas does not find itself. A canvas below another
    // one is already reached by the outer canvas's walks; listing it as a root as well would lay
    // it out and draw it twice.
    for (const GameObject* g = gameObject().parent(); g; g = g->parent())
        if (g->GetComponent<Canvas>()) return false;
    return true;
}

// Screen pixels per canvas unit. The smaller ratio wins, so the whole reference area fits: a 1920
// by 720 window with a 1280 by 720 reference gives min(1.5, 1) = 1, and size() is then 1920 by
// 720, with the spare room at the sides.
float Canvas::scaleFactor() const {
    if (renderMode == RenderMode::WorldSpace) return 1;
    float sx = static_cast<float>(Screen::Current().width) / std::max(1.0f, referenceResolution.x);
    float sy = static_cast<float>(Screen::Current().height) / std::max(1.0f, referenceResolution.y);
    // The lower bound keeps size() from dividing by zero when the window has no width or height.
    return std::max(1e-3f, std::min(sx, sy));
}

Vector2 Canvas::size() const {
    if (renderMode == RenderMode::WorldSpace) {
        auto* r = GetComponent<RectTransform>();
        return r ? r->sizeDelta : Vector2{};
    }
    float s = scaleFactor();
    return {static_cast<float>(Screen::Current().width) / s,
            static_cast<float>(Screen::Current().height) / s};
}

void Canvas::RootFrame(Affine2D& toCanvas, Rect& local) const {
    Vector2 sz = size();
    auto* r = GetComponent<RectTransform>();
    Vector2 pivot = r ? r->pivot : Vector2{0.5f, 0.5f};
    // The local rectangle is measured from the pivot. With a size of 800 by 600 and a centred
    // pivot it starts at (-400, -300), and the screen-space translation of (400, 300) brings that
    // corner to (0, 0).
    local = {-pivot.x * sz.x, -pivot.y * sz.y, sz.x, sz.y};
    // Screen space starts at the window's bottom-left; world space keeps the pivot at the
    // object's origin and leaves the rest to its Transform.
    toCanvas = renderMode == RenderMode::WorldSpace ? Affine2D{}
                                                    : Affine2D::Translation({pivot.x * sz.x, pivot.y * sz.y});
}

// Visits an object before its children and the children in order, which is the painting order:
// what is visited later lies on top. An inactive or dying object hides its whole subtree. The
// state is copied for each object, so what a group or mask changes reaches its descendants but not
// its siblings.
void Canvas::Walk(GameObject& object, const NodeState& parent, bool root, const Visitor& visit,
                  bool skipInvisible) {
    if (!object.IsActiveSelf() || object.IsMarkedForDestroy()) return;
    NodeState s = parent;
    // One look at each component, as GetComponent would find them (the first live one).
    const RectTransform* rt = nullptr;
    const RectMask2D* mask = nullptr;
    for (auto& c : object.components()) {
        if (c->IsMarkedForDestroy()) continue;
        DrawKind kind = DrawKindOf(*c);
        if (kind == DrawKind::Rect && !rt) rt = static_cast<const RectTransform*>(c.get());
        if (kind == DrawKind::Mask && !mask) mask = static_cast<const RectMask2D*>(c.get());
    }
    if (root) {
        RootFrame(s.toCanvas, s.local);
    } else if (rt) {
        // An object without a RectTransform passes its parent's frame on unchanged.
        rt->Resolve(parent.toCanvas, parent.local, s.toCanvas, s.local);
    }
    for (auto& c : object.components()) {
        if (c->IsMarkedForDestroy() || DrawKindOf(*c) != DrawKind::Group) continue;
        const auto* group = static_cast<const CanvasGroup*>(c.get());
        if (!group->IsEnabled()) continue;
        // Nested groups multiply, so 0.5 inside 0.5 gives 0.25, and one that does not block
        // raycasts switches them off for what lies below. A group that ignores its parents
        // replaces both values and starts afresh.
        if (group->ignoreParentGroups) {
            s.alpha = group->alpha;
            s.blocksRaycasts = group->blocksRaycasts;
        } else {
            s.alpha *= group->alpha;
            s.blocksRaycasts = s.blocksRaycasts && group->blocksRaycasts;
        }
    }
    if (mask && mask->IsEnabled()) {
        // The clip is an upright box in canvas coordinates, so a rotated mask clips to its
        // bounding box. It also applies to the masked object itself, and nested masks can only
        // narrow it.
        Rect b = Bounds(s.toCanvas, s.local);
        s.clip = s.clip ? Intersect(*s.clip, b) : b;
    }
    if (skipInvisible && s.alpha <= 0.0f) return;
    visit(object, s);
    for (auto& child : object.children())
        Walk(*child, s, false, visit, skipInvisible);
}

// One pass from the root down. A parent's rectangle must be final before its children resolve
// against it, which fixes the order of the steps inside.
void Canvas::Layout() {
    // The lambda calls itself for the children, so it needs a named std::function to refer to.
    std::function<void(GameObject&, const Affine2D&, const Rect&, bool)> walk =
        [&](GameObject& g, const Affine2D& pm, const Rect& pr, bool root) {
            if (!g.IsActiveSelf() || g.IsMarkedForDestroy()) return;
            Affine2D m = pm;
            Rect r = pr;
            // The first live component of each kind, as GetComponent would find it.
            RectTransform* rt = nullptr;
            AspectRatioFitter* aspect = nullptr;
            ContentSizeFitter* fit = nullptr;
            LayoutGroup* group = nullptr;
            ScrollRect* scroll = nullptr;
            for (auto& part : g.components()) {
                Component* c = part.get();
                if (c->IsMarkedForDestroy()) continue;
                switch (KindOf(*c, &typeid(*c))) {
                case PartKind::Rect:
                    if (!rt) rt = static_cast<RectTransform*>(c);
                    break;
                case PartKind::AspectFitter:
                    if (!aspect) aspect = static_cast<AspectRatioFitter*>(c);
                    break;
                case PartKind::SizeFitter:
                    if (!fit) fit = static_cast<ContentSizeFitter*>(c);
                    break;
                case PartKind::Group:
                    if (!group) group = static_cast<LayoutGroup*>(c);
                    break;
                case PartKind::Scroll:
                    if (!scroll) scroll = static_cast<ScrollRect*>(c);
                    break;
                default:
                    break;
                }
            }
            // The root's frame comes from the canvas alone; aspect and size fitters on the root
            // object are not consulted.
            if (root) {
                RootFrame(m, r);
            } else if (rt) {
                // Runs before Resolve because it adjusts the transform that Resolve reads.
                if (aspect && aspect->IsEnabled()) aspect->Fit(*rt, {pr.width, pr.height});
                rt->Resolve(pm, pr, m, r);
                if (fit && fit->IsEnabled()) {
                    // The first Resolve supplies the width at which the content is measured; the
                    // second one below takes up the new size.
                    Vector2 want = LayoutGroup::PreferredSizeOf(*rt, r.width);
                    // sizeDelta is what the size adds to the span between the anchors. With
                    // anchors from 0 to 1, a parent 400 high and a wanted height of 100, it
                    // becomes 100 - 1 * 400 = -300.
                    if (fit->fitHeight)
                        rt->sizeDelta.y = want.y - (rt->anchorMax.y - rt->anchorMin.y) * pr.height;
                    if (fit->fitWidth)
                        rt->sizeDelta.x = want.x - (rt->anchorMax.x - rt->anchorMin.x) * pr.width;
                    rt->Resolve(pm, pr, m, r);
                }
            }
            // The group runs before the recursion so that the children resolve with what it has
            // set for them.
            if (group && group->IsEnabled()) group->SetLayout(r);
            for (auto& child : g.children())
                walk(*child, m, r, false);
            // Comes after the children, when the rectangles of the whole subtree are settled.
            if (scroll && scroll->IsEnabled()) scroll->AfterLayout();
        };
    walk(gameObject(), {}, {}, true);
    ++m_LayoutPasses;
    // Recorded after the pass, so that sizes the pass itself wrote are part of the record and do
    // not count as a change on the next check.
    Describe(true);
}

void Canvas::LayoutIfChanged() {
    if (!m_HasRecord || Describe(false)) Layout();
}

// Walks the tree in one of two modes. Recording stores the nodes, parts and key values afresh and
// returns false; checking compares the present tree with that record and returns true when a new
// layout is needed.
bool Canvas::Describe(bool record) {
    if (record) {
        m_Key.BeginRecord();
        m_Nodes.clear();
        m_Parts.clear();
    } else {
        m_Key.BeginCheck();
    }
    // Screen size decides the scale and size of a screen-space canvas, so resizing the window
    // counts as a change.
    m_Key.Add(Screen::Current().width);
    m_Key.Add(Screen::Current().height);
    std::size_t index = 0;
    bool same = DescribeNode(gameObject(), record, index);
    if (record) {
        m_HasRecord = true;
        return false;
    }
    // A structural difference ends the walk early and settles the answer at once; the key values
    // decide only when the structure matches.
    return !same || index != m_Nodes.size() || m_Key.EndCheck();
}

// Handles one node in pre-order, `index` being its position in m_Nodes. Both modes must add the
// same values in the same order, or the check would compare unrelated entries.
bool Canvas::DescribeNode(GameObject& g, bool record, std::size_t& index) {
    const bool active = g.IsActiveSelf() && !g.IsMarkedForDestroy();
    const auto& components = g.components();
    const auto& children = g.children();
    std::size_t self = index++;
    if (record) {
        m_Nodes.push_back({&g, static_cast<std::uint32_t>(m_Parts.size()), 0, 0, active});
    } else {
        if (self >= m_Nodes.size()) return false;
        const NodeEntry& n = m_Nodes[self];
        // Recorded pointers are only compared, never followed, so the objects behind them may be
        // gone by now.
        if (n.object != &g || n.active != active) return false;
        if (active && (n.partCount != components.size() || n.childCount != children.size())) return false;
    }
    // Nothing below an inactive object is recorded, so changes in there cause no layout until it
    // is activated, which the `active` flag catches.
    if (!active) return true;

    const Transform& t = g.transform();
    // Only x and y of position and scale count here; moving an object along z does not cause a new
    // layout.
    m_Key.Add(t.localPosition.x), m_Key.Add(t.localPosition.y);
    m_Key.Add(t.localRotation.x), m_Key.Add(t.localRotation.y), m_Key.Add(t.localRotation.z),
        m_Key.Add(t.localRotation.w);
    m_Key.Add(t.localScale.x), m_Key.Add(t.localScale.y);
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        const std::type_info* type = &typeid(*c);
        PartKind kind = PartKind::Other;
        if (record) {
            kind = KindOf(*c, type);
            m_Parts.push_back({c, type, kind});
        } else {
            // The index stays in range because the component counts were compared above. The type
            // is checked along with the address, since a new component can be given the address of
            // a destroyed one.
            const PartEntry& p = m_Parts[m_Nodes[self].firstPart + i];
            if (p.component != c || p.type != type) return false;
            kind = p.kind;
        }
        if (kind == PartKind::Other) continue;
        // A dying component can still be in the list while Layout already passes over it, so the
        // flag itself has to count as a change.
        m_Key.Add(c->IsMarkedForDestroy());
        DescribePart(kind, *c);
    }
    if (record) {
        // Reached by index rather than by a kept reference, because the push_back calls made for
        // the children can move the vector's storage.
        m_Nodes[self].partCount = static_cast<std::uint32_t>(components.size());
        m_Nodes[self].childCount = static_cast<std::uint32_t>(children.size());
    }
    for (auto& child : children)
        if (!DescribeNode(*child, record, index)) return false;
    return true;
}

// Names the properties that layout depends on, kind by kind. A property that affects layout but is
// not added here can change without LayoutIfChanged noticing; one that affects only looks is
// better left out, as it would cause needless passes.
void Canvas::DescribePart(PartKind kind, const Component& c) {
    LayoutKey& k = m_Key;
    switch (kind) {
    case PartKind::Rect: {
        const auto& r = static_cast<const RectTransform&>(c);
        for (Vector2 v : {r.anchorMin, r.anchorMax, r.pivot, r.anchoredPosition, r.sizeDelta})
            k.Add(v.x), k.Add(v.y);
        break;
    }
    case PartKind::Canvas: {
        const auto& canvas = static_cast<const Canvas&>(c);
        k.Add(canvas.IsEnabled());
        k.Add(static_cast<int>(canvas.renderMode));
        k.Add(canvas.referenceResolution.x), k.Add(canvas.referenceResolution.y);
        break;
    }
    case PartKind::AspectFitter: {
        const auto& f = static_cast<const AspectRatioFitter&>(c);
        k.Add(f.IsEnabled()), k.Add(static_cast<int>(f.aspectMode)), k.Add(f.aspectRatio);
        break;
    }
    case PartKind::SizeFitter: {
        const auto& f = static_cast<const ContentSizeFitter&>(c);
        k.Add(f.IsEnabled()), k.Add(f.fitHeight), k.Add(f.fitWidth);
        break;
    }
    case PartKind::Group:
        static_cast<const LayoutGroup&>(c).DescribeLayout(k);
        break;
    case PartKind::Element: {
        const auto& e = static_cast<const LayoutElement&>(c);
        k.Add(e.IsEnabled()), k.Add(e.ignoreLayout), k.Add(e.preferredWidth), k.Add(e.preferredHeight);
        break;
    }
    case PartKind::Text: {
        const auto& t = static_cast<const Text&>(c);
        // The text enters as its version number, which spares comparing the string itself on each
        // check.
        k.Add(t.IsEnabled()), k.Add(static_cast<std::uint64_t>(t.textVersion())), k.Add(t.fontSize);
        k.Add(static_cast<int>(t.fontStyle)), k.Add(t.wrap), k.Add(t.richText), k.Add(t.lineSpacing);
        break;
    }
    case PartKind::Scroll: {
        const auto& s = static_cast<const ScrollRect&>(c);
        // Content and viewport count by address, so pointing the scroll view at another object
        // causes a layout.
        k.Add(s.IsEnabled()), k.Add(static_cast<const void*>(s.content.Get())),
            k.Add(static_cast<const void*>(s.viewport.Get()));
        k.Add(s.horizontal), k.Add(s.HasPendingPosition());
        break;
    }
    case PartKind::Other:
        break;
    }
}

// Refills `out` from the current layout without running one, so LayoutAll belongs before it.
// Graphics are added in Walk's order, and subtrees with an alpha of zero are skipped.
void Canvas::BuildDrawList(DrawList& out) {
    out.Clear();
    out.worldSpace = renderMode == RenderMode::WorldSpace;
    out.scale = scaleFactor();
    out.sortingOrder = sortingOrder;
    out.layer = gameObject().layer;
    const float px = pixelScale();
    Walk(
        gameObject(), {}, true,
        [&](GameObject& g, const NodeState& s) {
            for (auto& c : g.components()) {
                if (DrawKindOf(*c) != DrawKind::Graphic) continue;
                auto* graphic = static_cast<Graphic*>(c.get());
                if (!graphic->IsEnabled() || graphic->IsMarkedForDestroy()) continue;
                Graphic::Context ctx{&out, s.toCanvas, s.local, s.alpha, s.clip, px};
                graphic->Populate(ctx);
            }
        },
        true);
    if (out.worldSpace) {
        const Transform& t = transform();
        for (auto& v : out.vertices) {
            // Graphics are built flat in the canvas plane, with z = 0, and only here placed in the
            // world by the object's Transform.
            Vector3 w = t.TransformPoint({v.x, v.y, 0});
            v.x = w.x, v.y = w.y, v.z = w.z;
        }
        for (auto& b : out.batches)
            b.clip.reset();
    }
}

// Takes a point in canvas units and gives the topmost graphic there, or null. Fully transparent
// objects are visited too, since the walk is told not to skip them, so an invisible graphic can
// still catch the pointer.
Graphic* Canvas::Raycast(Vector2 point) {
    Graphic* hit = nullptr;
    Walk(
        gameObject(), {}, true,
        [&](GameObject& g, const NodeState& s) {
            // Returning leaves out this object only; its children are still visited, and a group
            // that ignores its parents can make them hittable again.
            if (!s.blocksRaycasts) return;
            if (s.clip && !s.clip->Contains(point)) return;
            Affine2D inv;
            if (!s.toCanvas.Invert(inv)) return;
            Vector2 local = inv.Apply(point);
            for (auto& c : g.components()) {
                if (DrawKindOf(*c) != DrawKind::Graphic) continue;
                auto* graphic = static_cast<Graphic*>(c.get());
                if (!graphic->IsEnabled() || !graphic->raycastTarget || graphic->IsMarkedForDestroy())
                    continue;
                // A later hit replaces an earlier one, because what is visited later is drawn on
                // top.
                if (graphic->HitTest(local, s.local)) hit = graphic;
            }
        },
        false);
    return hit;
}

std::vector<Canvas*> Canvas::ActiveCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : EnabledRegistry<Canvas>::Enabled())
        if (c->IsActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
    // Sorts back to front: world-space canvases first, then by rising sortingOrder, then by the
    // order number from OnEnable. Screen canvases with orders 5 and 0 come out as 0, 5, so
    // RaycastAll, going backwards, asks the one with 5 first.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        bool aw = a->renderMode == RenderMode::WorldSpace, bw = b->renderMode == RenderMode::WorldSpace;
        if (aw != bw) return aw;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->m_Order < b->m_Order;
    });
    return out;
}

void Canvas::LayoutAll() {
    for (Canvas* c : ActiveCanvases())
        c->LayoutIfChanged();
}

std::vector<const DrawList*> Canvas::BuildAllDrawLists(std::vector<DrawList>& storage) {
    auto canvases = ActiveCanvases();
    // Resized before any address is taken, since growing the vector would leave earlier pointers
    // dangling. It never shrinks, so entries beyond the current canvases may hold old lists; only
    // the returned pointers count. They stay valid until `storage` is resized or destroyed.
    if (storage.size() < canvases.size()) storage.resize(canvases.size());
    std::vector<const DrawList*> lists;
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        canvases[i]->BuildDrawList(storage[i]);
        lists.push_back(&storage[i]);
    }
    return lists;
}

// For a world-space canvas the answer depends on the camera: the last one in the list that draws
// to the screen, sees the layer and has the point in front of it and inside its viewport. Without
// such a camera there is no screen point.
std::optional<Vector2> Canvas::ScreenPointOf(Vector2 point) const {
    if (renderMode != RenderMode::WorldSpace) return CanvasToScreen(point);
    Vector3 world = transform().TransformPoint({point.x, point.y, 0});
    auto cameras = Camera::AllCameras();
    for (auto cam = cameras.rbegin(); cam != cameras.rend(); ++cam) {
        if (!(*cam)->Sees(gameObject().layer) || (*cam)->targetTexture) continue;
        Vector3 s = (*cam)->WorldToScreenPoint(world);
        if (s.z > 0 && (*cam)->pixelRect().Contains({s.x, s.y})) return Vector2{s.x, s.y};
    }
    return std::nullopt;
}

Graphic* Canvas::RaycastAll(Vector2 screenPixels) {
    auto canvases = ActiveCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* c = *it;
        if (c->renderMode == RenderMode::WorldSpace) continue;
        if (Graphic* g = c->Raycast(c->ScreenToCanvas(screenPixels))) return g;
    }
    // Screen space lies over every camera; below it, the camera drawn last is on top, and
    // within one camera the nearest canvas that has something under the ray wins.
    auto cameras = Camera::AllCameras();
    for (auto cam = cameras.rbegin(); cam != cameras.rend(); ++cam) {
        Camera* camera = *cam;
        // A camera drawing into a texture is not on the screen the pointer is on.
        if (camera->targetTexture || !camera->pixelRect().Contains(screenPixels)) continue;
        Ray ray = camera->ScreenPointToRay(screenPixels);
        Graphic* best = nullptr;
        float bestDistance = 0;
        for (Canvas* c : canvases) {
            if (c->renderMode != RenderMode::WorldSpace || !camera->Sees(c->gameObject().layer)) continue;
            const Transform& t = c->transform();
            auto distance = ray.IntersectPlane(t.position(), t.forward());
            // Skips a plane the ray misses and one no nearer than the best hit so far; at equal
            // distance the earlier canvas keeps its place.
            if (!distance || (best && *distance >= bestDistance)) continue;
            Vector3 local = t.InverseTransformPoint(ray.GetPoint(*distance));
            // Only an actual hit moves the limit, so an empty spot on a near canvas lets a farther
            // one through: with a hit at distance 5 and nothing under the ray at 3, the one at 5
            // stays.
            if (Graphic* g = c->Raycast({local.x, local.y})) {
                best = g;
                bestDistance = *distance;
            }
        }
        if (best) return best;
    }
    return nullptr;
}

} // namespace Engine
