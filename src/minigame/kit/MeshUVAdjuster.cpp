#include "minigame/kit/MeshUVAdjuster.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>

namespace TreskCasualGameKit {

using Engine::Vector2;

// The array starts with at least 24 entries so the fixed indexes are valid for a smaller
// vertexCount, and is cut or kept to size at the end. With scale (6, 3, 1.5) and factor 3, X is 2,
// Y is 1 and Z is 0.5, so uv[3] is (1, 2) and uv[17] is (1, 0.5). scaleFactor must not be zero.
MeshUVAdjuster::UVs MeshUVAdjuster::ScaledUVs(Engine::Vector3 s, std::size_t vertexCount) {
    UVs uv(std::max<std::size_t>(vertexCount, 24), Vector2{0, 0});
    const float f = scaleFactor;
    const float X = s.x / f, Y = s.y / f, Z = s.z / f;
    uv[0] = {0, 0};
    uv[1] = {0, X};
    uv[2] = {Y, 0};
    uv[3] = {Y, X};
    uv[4] = {0, 0};
    uv[5] = {0, X};
    uv[6] = {0, 0};
    uv[7] = {0, X};
    uv[8] = {Z, 0};
    uv[9] = {Z, X};
    uv[10] = {Y, 0};
    uv[11] = {Y, X};
    uv[12] = {0, 0};
    uv[13] = {Z, 0};
    uv[14] = {Z, X};
    uv[15] = {0, X};
    uv[16] = {0, Z};
    uv[17] = {Y, Z};
    uv[18] = {Y, 0};
    uv[19] = {0, 0};
    uv[20] = {0, 0};
    uv[21] = {Y, 0};
    uv[22] = {Y, Z};
    uv[23] = {0, Z};
    uv.resize(vertexCount);
    return uv;
}

namespace {

// Vertices 0–3, 12–15 and 20–23: the faces looking towards +z, down and +x.
bool OnFaceTowardsPositive(std::size_t i) {
    return i < 4 || (i >= 12 && i < 16) || (i >= 20 && i < 24);
}

} // namespace

// The tables place each vertex along the block rather than in the picture: u runs up the sides
// (along z on the top and bottom), v along x (along z on the x sides). Taken as the picture's own
// coordinates, where v counts rows down from its top, they would show it mirrored, and on its
// side, on the faces the game's camera sees. So the picture's bottom edge lies where u is 0 and
// its up runs along u, upright on the sides; its left-to-right runs against v on the faces
// looking towards −x, −z and up, and along v on their opposites: the right way round on each face
// seen from outside. Both pieces of a cut turn alike, so the picture runs on from one into the
// other.
MeshUVAdjuster::UVs MeshUVAdjuster::ToPicture(const UVs& rules) {
    UVs picture = rules;
    for (std::size_t i = 0; i < picture.size() && i < 24; ++i)
        picture[i] = {OnFaceTowardsPositive(i) ? rules[i].y : 1 - rules[i].y, 1 - rules[i].x};
    return picture;
}

MeshUVAdjuster::UVs MeshUVAdjuster::FromPicture(const UVs& picture) {
    UVs rules = picture;
    for (std::size_t i = 0; i < rules.size() && i < 24; ++i)
        rules[i] = {1 - picture[i].y, OnFaceTowardsPositive(i) ? picture[i].x : 1 - picture[i].x};
    return rules;
}

// Linear and not clamped: a range of 0 to 2 with sizes 1 and 4 gives 0.5, while a pSize above
// baseSize lands past end.
float MeshUVAdjuster::SplitValue(float start, float end, float pSize, float baseSize) {
    // A kept part of no width leaves a base of no width; its pieces then share no range.
    if (!(std::abs(baseSize) > 1e-6f)) return start;
    return start + (end - start) * pSize / baseSize;
}

// The x size runs along texture y on vertices 0 to 15; 16 to 23 carry only Y and Z, so they keep
// the base's values. A base that is too short leaves p and q untouched.
void MeshUVAdjuster::SplitFromX(const UVs& base, float pSize, float baseSize, UVs& p, UVs& q) {
    if (base.size() < 24) return;
    p = base;
    q = base;
    const float s = SplitValue(base[4].y, base[5].y, pSize, baseSize);
    // These vertices lie at the far end of the range, so p stops at the cut; the matching near-end
    // vertices of q start there.
    for (int i : {1, 3, 5, 7, 9, 11, 14, 15})
        p[i].y = s;
    p[15].x = base[5].x;
    p[7].x = base[1].x;
    p[14].x = base[9].x;
    p[11].x = base[3].x;
    for (int i : {0, 2, 4, 6, 8, 10, 12, 13})
        q[i].y = s;
    q[12].x = base[4].x;
    q[13].x = base[8].x;
    q[6].x = base[0].x;
    q[10].x = base[2].x;
}

void MeshUVAdjuster::SplitFromZ(const UVs& base, float pSize, float baseSize, UVs& p, UVs& q) {
    if (base.size() < 24) return;
    p = base;
    q = base;
    // The z size lies in texture x on the side vertices but in texture y on 16 to 23. Both groups
    // take this one value, which assumes they cover the same range.
    const float s = SplitValue(base[4].x, base[8].x, pSize, baseSize);
    for (int i : {8, 9, 13, 14})
        p[i].x = s;
    for (int i : {16, 17, 22, 23})
        p[i].y = s;
    p[13].y = base[8].y;
    p[14].y = base[9].y;
    p[22].x = base[17].x;
    p[23].x = base[16].x;
    for (int i : {4, 5, 12, 15})
        q[i].x = s;
    for (int i : {18, 19, 20, 21})
        q[i].y = s;
    q[12].y = base[4].y;
    q[15].y = base[5].y;
    q[21].x = base[18].x;
    q[20].x = base[19].x;
}

} // namespace TreskCasualGameKit

namespace TreskCasualGameKit {

namespace {

Engine::Mesh* MeshOf(Engine::Transform& t) {
    auto* renderer = t.gameObject().GetComponent<Engine::MeshRenderer>();
    return renderer && renderer->mesh ? renderer->mesh.get() : nullptr;
}

MeshUVAdjuster::UVs UVsOf(const Engine::Mesh& mesh) {
    MeshUVAdjuster::UVs uv;
    uv.reserve(mesh.vertices.size());
    for (auto& v : mesh.vertices)
        uv.push_back(v.uv);
    return MeshUVAdjuster::FromPicture(uv);
}

void Assign(Engine::Mesh& mesh, const MeshUVAdjuster::UVs& rules) {
    const auto uv = MeshUVAdjuster::ToPicture(rules);
    for (std::size_t i = 0; i < mesh.vertices.size() && i < uv.size(); ++i)
        mesh.vertices[i].uv = uv[i];
    mesh.MarkChanged();
}

} // namespace

void MeshUVAdjuster::CopyUVs(Engine::Transform& copyFrom, Engine::Transform& copyTo) {
    auto *from = MeshOf(copyFrom), *to = MeshOf(copyTo);
    if (!from || !to || from == to) return;
    for (std::size_t i = 0; i < to->vertices.size() && i < from->vertices.size(); ++i)
        to->vertices[i].uv = from->vertices[i].uv;
    to->MarkChanged();
}

void MeshUVAdjuster::AdjustUVs(Engine::Transform& t) {
    if (auto* mesh = MeshOf(t)) Assign(*mesh, ScaledUVs(t.localScale, mesh->vertices.size()));
}

namespace {

// A cut block's two pieces share the base's texture range along the cut axis, in the order the
// cut left them.
template <typename Split>
void SplitPieces(Engine::Transform& baseBlock, Engine::Transform& piece1, Engine::Transform& piece2,
                 bool switchOrder, float Engine::Vector3::*axis, Split split) {
    Engine::Transform& p = switchOrder ? piece2 : piece1;
    Engine::Transform& q = switchOrder ? piece1 : piece2;
    auto *base = MeshOf(baseBlock), *pm = MeshOf(p), *qm = MeshOf(q);
    // All three meshes are checked before any write, so a failed check never leaves just one piece
    // changed.
    if (!base || !pm || !qm || base->vertices.size() < 24) return;
    MeshUVAdjuster::UVs pu, qu;
    // UVsOf takes a copy, so a piece may share the base's mesh. Only p's size is read; q gets
    // whatever remains.
    split(UVsOf(*base), p.lossyScale().*axis, baseBlock.lossyScale().*axis, pu, qu);
    Assign(*pm, pu);
    Assign(*qm, qu);
}

} // namespace

void MeshUVAdjuster::AjustUVsforpiecesFromX(Engine::Transform& baseBlock, Engine::Transform& piece1,
                                            Engine::Transform& piece2, bool switchOrder) {
    SplitPieces(baseBlock, piece1, piece2, switchOrder, &Engine::Vector3::x, &SplitFromX);
}

void MeshUVAdjuster::AdjustUVsforpiecesFromZ(Engine::Transform& baseBlock, Engine::Transform& piece1,
                                             Engine::Transform& piece2, bool switchOrder) {
    SplitPieces(baseBlock, piece1, piece2, switchOrder, &Engine::Vector3::z, &SplitFromZ);
}

} // namespace TreskCasualGameKit
