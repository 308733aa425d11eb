#include "minigame/kit/BlockMesh.h"

#include "minigame/kit/MeshUVAdjuster.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace TreskCasualGameKit {

using Engine::Vector3;

namespace {

constexpr float h = 0.5f;

// Corner of every vertex. Along a face, the split rules' u and v grow this way: v from +x
// towards −x, u from −z towards +z on the top and bottom, u upwards on the sides (the mesh holds
// them turned into the picture's coordinates).
const std::array<Vector3, 24> Corners = {{
    {h, -h, h},  {-h, -h, h},  {h, h, h},   {-h, h, h},   // 0–3: +z
    {h, h, -h},  {-h, h, -h},                             // 4, 5: top
    {h, -h, -h}, {-h, -h, -h},                            // 6, 7: −z
    {h, h, h},   {-h, h, h},                              // 8, 9: top
    {h, h, -h},  {-h, h, -h},                             // 10, 11: −z
    {h, -h, -h}, {h, -h, h},   {-h, -h, h}, {-h, -h, -h}, // 12–15: bottom
    {-h, -h, h}, {-h, h, h},   {-h, h, -h}, {-h, -h, -h}, // 16–19: −x
    {h, -h, -h}, {h, h, -h},   {h, h, h},   {h, -h, h},   // 20–23: +x
}};

const std::array<std::array<int, 4>, 6> Faces = {{
    {0, 1, 2, 3},
    {4, 5, 8, 9},
    {6, 7, 10, 11},
    {12, 13, 14, 15},
    {16, 17, 18, 19},
    {20, 21, 22, 23},
}};

} // namespace

Engine::MeshPtr BlockMesh::Create() {
    auto mesh = std::make_shared<Engine::Mesh>();
    mesh->name = "Block";
    mesh->vertices.resize(24);
    for (auto& face : Faces) {
        Vector3 centre{};
        for (int i : face)
            centre += Corners[i] * 0.25f;
        Vector3 normal{std::round(centre.x * 2), std::round(centre.y * 2), std::round(centre.z * 2)};
        for (int i : face)
            mesh->vertices[i] = {Corners[i], normal, {0, 0}};
        // Walk the face's corners around its centre, then wind each triangle the way the
        // engine's own cube does (its right × up points into the cube).
        std::array<int, 4> ring = face;
        Vector3 e1 = Corners[face[0]] - centre;
        Vector3 e2 = Vector3::Cross(normal, e1);
        std::sort(ring.begin(), ring.end(), [&](int a, int b) {
            Vector3 da = Corners[a] - centre, db = Corners[b] - centre;
            return std::atan2(Vector3::Dot(da, e2), Vector3::Dot(da, e1)) <
                   std::atan2(Vector3::Dot(db, e2), Vector3::Dot(db, e1));
        });
        auto emit = [&](int a, int b, int c) {
            Vector3 n = Vector3::Cross(Corners[b] - Corners[a], Corners[c] - Corners[a]);
            if (Vector3::Dot(n, normal) > 0) std::swap(b, c);
            for (int i : {a, b, c})
                mesh->indices.push_back(static_cast<std::uint32_t>(i));
        };
        emit(ring[0], ring[1], ring[2]);
        emit(ring[0], ring[2], ring[3]);
    }
    auto uv = MeshUVAdjuster::ToPicture(MeshUVAdjuster::ScaledUVs({1, 1, 1}));
    for (std::size_t i = 0; i < 24; ++i)
        mesh->vertices[i].uv = uv[i];
    return mesh;
}

} // namespace TreskCasualGameKit
