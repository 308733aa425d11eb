#pragma once

#include "engine/render/Mesh.h"

namespace TreskCasualGameKit {

// A fresh unit cube of 24 vertices in the order `MeshUVAdjuster`'s tables use: vertices 0–3
// the +z face, 4, 5, 8, 9 the top, 6, 7, 10, 11 the −z face, 12–15 the bottom, 16–19 the −x
// face and 20–23 the +x face. Each block gets its own, since its texture coordinates are its own.
class BlockMesh {
public:
    static Engine::MeshPtr Create();
};

} // namespace TreskCasualGameKit
