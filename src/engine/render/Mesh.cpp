/*
 * Builds box-like meshes out of square faces and measures them. Each shape is a series of AddFace
 * calls, and since a face takes four vertices in a fixed corner order, SetFaceUV can find a face
 * by its number alone.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

namespace Engine {

void Mesh::AddFace(Vector3 normal, Vector3 right, Vector3 up) {
    // Seen from outside: `right` and `up` span the face, corners start at its bottom-left.
    auto base = static_cast<std::uint32_t>(vertices.size());
    // Half a unit out along the normal: the +x face has its centre at (0.5, 0, 0) and its first
    // corner at (0.5, -0.5, -0.5).
    Vector3 centre = normal * 0.5f;
    Vector3 r = right * 0.5f, u = up * 0.5f;
    vertices.push_back({centre - r - u, normal, {0, 1}});
    vertices.push_back({centre + r - u, normal, {1, 1}});
    vertices.push_back({centre + r + u, normal, {1, 0}});
    vertices.push_back({centre - r + u, normal, {0, 0}});
    // Two triangles sharing the diagonal from corner 0 to corner 2. For the second face base is 4,
    // giving 4 5 6 and 4 6 7.
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        indices.push_back(base + i);
}

std::shared_ptr<Mesh> Mesh::Cube() {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Cube";
    // In a left-handed world, a face whose right × up points inward winds counter-clockwise
    // on screen when seen from outside.
    mesh->AddFace({1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    mesh->AddFace({-1, 0, 0}, {0, 0, -1}, {0, 1, 0});
    mesh->AddFace({0, 1, 0}, {1, 0, 0}, {0, 0, 1});
    mesh->AddFace({0, -1, 0}, {1, 0, 0}, {0, 0, -1});
    mesh->AddFace({0, 0, 1}, {-1, 0, 0}, {0, 1, 0});
    mesh->AddFace({0, 0, -1}, {1, 0, 0}, {0, 1, 0});
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Quad() {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Quad";
    mesh->AddFace({0, 0, -1}, {1, 0, 0}, {0, 1, 0});
    // AddFace puts the square at z = -0.5; flattening it to 0 places the object's origin in the
    // square itself.
    for (auto& v : mesh->vertices)
        v.position.z = 0;
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Plane() {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Plane";
    mesh->AddFace({0, 1, 0}, {1, 0, 0}, {0, 0, 1});
    for (auto& v : mesh->vertices)
        v.position.y = 0;
    return mesh;
}

void Mesh::SetFaceUV(int face, Vector2 topLeft, Vector2 bottomRight) {
    // Face 2 owns vertices 8 to 11. A negative or too large face number is ignored, so face 6 of a
    // cube (28 > 24) changes nothing.
    std::size_t first = static_cast<std::size_t>(face) * 4;
    if (face < 0 || first + 4 > vertices.size()) return;
    vertices[first + 0].uv = {topLeft.x, bottomRight.y};
    vertices[first + 1].uv = {bottomRight.x, bottomRight.y};
    vertices[first + 2].uv = {bottomRight.x, topLeft.y};
    vertices[first + 3].uv = {topLeft.x, topLeft.y};
    MarkChanged();
}

// Scans the vertices on every call, so the answer follows edits even before MarkChanged.
Vector3 Mesh::boundsMin() const {
    if (vertices.empty()) return {};
    Vector3 b = vertices[0].position;
    for (auto& v : vertices)
        b = {std::min(b.x, v.position.x), std::min(b.y, v.position.y), std::min(b.z, v.position.z)};
    return b;
}

Vector3 Mesh::boundsMax() const {
    if (vertices.empty()) return {};
    Vector3 b = vertices[0].position;
    for (auto& v : vertices)
        b = {std::max(b.x, v.position.x), std::max(b.y, v.position.y), std::max(b.z, v.position.z)};
    return b;
}

} // namespace Engine
