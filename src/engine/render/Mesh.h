#pragma once

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// Triangles with a position, normal and texture coordinate per vertex (v = 0 is the top row
// of the texture). The renderer uploads a mesh on first use and again whenever `version`
// changes, so edit the arrays and call `MarkChanged()`. Front faces wind counter-clockwise as
// the camera sees them.
class Mesh {
public:
    struct Vertex {
        Vector3 position;
        Vector3 normal;
        Vector2 uv;
    };

    std::string name;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;

    // A fresh unit cube (−0.5..0.5) of 24 vertices, four per face, so every face has its
    // own texture coordinates: each object gets its own copy to set them on.
    static std::shared_ptr<Mesh> Cube();
    // A unit square in the x-y plane facing −z (towards a camera in front of it).
    static std::shared_ptr<Mesh> Quad();
    // A unit square in the x-z plane facing +y (a floor).
    static std::shared_ptr<Mesh> Plane();

    // The four texture coordinates of one cube face (0 +x, 1 −x, 2 +y, 3 −y, 4 +z, 5 −z), given
    // as the picture's top-left and bottom-right corners.
    void SetFaceUV(int face, Vector2 topLeft, Vector2 bottomRight);

    Vector3 boundsMin() const;
    Vector3 boundsMax() const;

    void MarkChanged() { ++version; }
    std::uint32_t version = 1;
    std::uint32_t gpuHandle = 0; // the renderer's vertex buffer for it (0: none yet)
    std::uint32_t gpuVersion = 0;

private:
    void AddFace(Vector3 normal, Vector3 right, Vector3 up);
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace Engine
