#pragma once

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

#include <vector>

namespace Engine {
class Transform;
}

namespace TreskCasualGameKit {

// Texture coordinates of the 24-vertex block cube (see `BlockMesh` for its vertex order): a
// picture repeats once every `scaleFactor` world units on every face whatever the block's
// size, and a cut splits the coordinates so the picture runs on across both pieces.
class MeshUVAdjuster {
public:
    using UVs = std::vector<Engine::Vector2>;

    static constexpr float scaleFactor = 3.0f;

    static void CopyUVs(Engine::Transform& copyFrom, Engine::Transform& copyTo);
    static void AdjustUVs(Engine::Transform& _transform);
    static void AjustUVsforpiecesFromX(Engine::Transform& baseBlock, Engine::Transform& piece1,
                                       Engine::Transform& piece2, bool switchOrder = false);
    static void AdjustUVsforpiecesFromZ(Engine::Transform& baseBlock, Engine::Transform& piece1,
                                        Engine::Transform& piece2, bool switchOrder = false);

    // The same rules on plain arrays. `vertexCount` entries, all (0, 0) past the 24th.
    static UVs ScaledUVs(Engine::Vector3 localScale, std::size_t vertexCount = 24);
    // `p` gets the first part of the base's range along the cut axis, in proportion
    // `pSize / baseSize`, and `q` the rest. A base of no width gives `p` none of the range.
    static void SplitFromX(const UVs& base, float pSize, float baseSize, UVs& p, UVs& q);
    static void SplitFromZ(const UVs& base, float pSize, float baseSize, UVs& p, UVs& q);

    static float SplitValue(float start, float end, float pSize, float baseSize);

    // The rules' coordinates of a block's vertices as a mesh holds them (the picture's own, v down
    // from its top row), and back. The meshes of blocks are only ever written and read this way.
    static UVs ToPicture(const UVs& rules);
    static UVs FromPicture(const UVs& picture);
};

} // namespace TreskCasualGameKit
