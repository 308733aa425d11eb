// The picture on the blocks as the player sees it, drawn offscreen: the right way round on every
// face of a block, and running on across the two pieces of a cut as the game's camera sees them.
#include "MinigameSceneTest.h"
#include "data/SavedData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Display.h"
#include "minigame/GameplayController.h"
#include "minigame/kit/BlockMesh.h"
#include "minigame/kit/MeshUVAdjuster.h"
#include "scenes/MinigameScene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

using Engine::Vector3;
using TreskCasualGameKit::BlockMesh;
using TreskCasualGameKit::MeshUVAdjuster;
using Zentrel::Framework::Data::SavedData;

constexpr int kWidth = 540, kHeight = 960;

struct Rgb {
    int r, g, b;
};

// Four plain quarters, none the mirror or the turn of another: red top left, green top right,
// blue bottom left, yellow bottom right.
Engine::TexturePtr Quarters() {
    auto t = std::make_shared<Engine::Texture>(4, 4, "quarters");
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = t->pixels().data() + (y * 4 + x) * 4;
            static const std::uint8_t colours[2][2][3] = {{{255, 0, 0}, {0, 255, 0}},
                                                          {{0, 0, 255}, {255, 255, 0}}};
            const std::uint8_t* c = colours[y / 2][x / 2];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    t->MarkChanged();
    return t;
}

// Red grows from the picture's left edge to its right, green from its bottom edge to its top,
// both at 255 per picture.
Engine::TexturePtr Ramps() {
    constexpr int n = 64;
    auto t = std::make_shared<Engine::Texture>(n, n, "ramps");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            std::uint8_t* p = t->pixels().data() + (y * n + x) * 4;
            p[0] = static_cast<std::uint8_t>((x + 0.5f) * 255 / n);
            p[1] = static_cast<std::uint8_t>((n - y - 0.5f) * 255 / n);
            p[2] = 0;
            p[3] = 255;
        }
    t->MarkChanged();
    return t;
}

class BlockPictureTest : public ZentrelTest::MinigameSceneTest {
protected:
    void SetUp() override {
        MinigameSceneTest::SetUp();
        auto opened = Engine::Display::Open(engine, {"test", kWidth, kHeight, true});
        ASSERT_TRUE(opened) << opened.error();
        display = std::move(opened).value();
    }
    void TearDown() override {
        SavedData::MinigameCouponId() = -1;
        SavedData::MinigameImage() = nullptr;
        display.reset();
        MinigameSceneTest::TearDown();
    }

    void Draw() {
        display->RenderFrame();
        frame = display->renderer().ReadPixels(kWidth, kHeight);
    }
    // The last frame at a point of the screen, counted from its bottom left.
    Rgb At(Vector3 screen) const {
        const int x = static_cast<int>(screen.x), yFromTop = kHeight - 1 - static_cast<int>(screen.y);
        if (x < 0 || x >= kWidth || yFromTop < 0 || yFromTop >= kHeight) return {-1, -1, -1};
        const std::uint8_t* p = frame.pixels().data() + (static_cast<std::size_t>(yFromTop) * kWidth + x) * 4;
        return {p[0], p[1], p[2]};
    }

    std::unique_ptr<Engine::Display> display;
    Engine::Texture frame;
};

// Each face seen square on from outside: the picture's top left quarter at the face's top left.
// The sides stand upright; the top has the picture's top on its far side from the game's camera
// (+z), and so does the bottom seen from below.
TEST_F(BlockPictureTest, EveryFaceShowsThePictureTheRightWayRound) {
    auto* block = Engine::GameObject::Create("Block");
    block->transform().localScale = {3, 3, 3}; // the whole picture once on every face
    block->AddComponent<Engine::MeshRenderer>(BlockMesh::Create(),
                                              Engine::Material::Unlit(Engine::Color::White(), Quarters()));
    MeshUVAdjuster::AdjustUVs(block->transform());
    auto* eye = Engine::GameObject::Create("Eye");
    auto* camera = eye->AddComponent<Engine::Camera>(Engine::Camera::Projection::Orthographic);
    camera->orthographicSize = 3;
    engine.Step();

    struct View {
        const char* face;
        Vector3 outward, up;
    };
    const View views[] = {
        {"-z, towards the game's camera", {0, 0, -1}, {0, 1, 0}},
        {"-x, towards the game's camera", {-1, 0, 0}, {0, 1, 0}},
        {"top", {0, 1, 0}, {0, 0, 1}},
        {"+z", {0, 0, 1}, {0, 1, 0}},
        {"+x", {1, 0, 0}, {0, 1, 0}},
        {"bottom", {0, -1, 0}, {0, 0, 1}},
    };
    const float d = 0.75f * kHeight / (2 * camera->orthographicSize); // a quarter's centre
    const float cx = kWidth / 2.0f, cy = kHeight / 2.0f;
    for (const View& v : views) {
        SCOPED_TRACE(v.face);
        eye->transform().localPosition = v.outward * 10.0f;
        eye->transform().localRotation = Engine::Quaternion::LookRotation(v.outward * -1.0f, v.up);
        Draw();
        Rgb topLeft = At({cx - d, cy + d, 0}), topRight = At({cx + d, cy + d, 0});
        Rgb bottomLeft = At({cx - d, cy - d, 0}), bottomRight = At({cx + d, cy - d, 0});
        EXPECT_TRUE(topLeft.r > 200 && topLeft.g < 50 && topLeft.b < 50)
            << "top left " << topLeft.r << "," << topLeft.g << "," << topLeft.b;
        EXPECT_TRUE(topRight.r < 50 && topRight.g > 200 && topRight.b < 50)
            << "top right " << topRight.r << "," << topRight.g << "," << topRight.b;
        EXPECT_TRUE(bottomLeft.r < 50 && bottomLeft.g < 50 && bottomLeft.b > 200)
            << "bottom left " << bottomLeft.r << "," << bottomLeft.g << "," << bottomLeft.b;
        EXPECT_TRUE(bottomRight.r > 200 && bottomRight.g > 200 && bottomRight.b < 50)
            << "bottom right " << bottomRight.r << "," << bottomRight.g << "," << bottomRight.b;
    }
}

// A game started for a product, two blocks cut (along x, then z), each frame drawn by the scene's
// own camera right after the cut: on the faces the player sees, the picture runs on from the kept
// piece into the leftover at the rate of a whole block, left to right and bottom to top.
TEST_F(BlockPictureTest, TheTwoPiecesOfACutShowThePictureRunningOnAsTheGameCameraSeesThem) {
    SavedData::MinigameCouponId() = 1;
    SavedData::MinigameImage() = Ramps();
    engine.scenes().Register(Zentrel::Scenes::MinigameScene::Name,
                             [](Engine::Scene& s) { Zentrel::Scenes::MinigameScene::Build(s); });
    engine.LoadScene(Zentrel::Scenes::MinigameScene::Name);
    engine.Step();
    G()->shaderType = "Unlit"; // the picture's own colours, without the light's shading
    Press("HomeScreen/StartButton");
    engine.RunFor(0.25);
    auto* camera = Root("Main Camera")->GetComponent<Engine::Camera>();
    ASSERT_TRUE(camera);
    ASSERT_TRUE(G()->xOrZ);

    // A channel of the picture along a line across the cut's seam, on the piece kept 1 and 0.2
    // before it and on the leftover 0.2 past it: a whole block (3) spans 255.
    auto expectRunningOn = [&](const char* where, Vector3 seam, Vector3 along, int Rgb::*channel, int sign) {
        SCOPED_TRACE(where);
        const int far = At(camera->WorldToScreenPoint(seam - along * 1.0f)).*channel;
        const int kept = At(camera->WorldToScreenPoint(seam - along * 0.2f)).*channel;
        const int leftover = At(camera->WorldToScreenPoint(seam + along * 0.2f)).*channel;
        EXPECT_NEAR(sign * (kept - far), 68, 12) << far << " → " << kept;
        EXPECT_NEAR(sign * (leftover - kept), 34, 12) << kept << " → " << leftover;
    };
    auto cut = [&] {
        PlaceAt(0.9f); // the leftover on the positive side
        G()->currentBlock->SetActive(false);
        Root("Canvas")->SetActive(false);
        Draw();
        G()->currentBlock->SetActive(true);
        Root("Canvas")->SetActive(true);
        return &G()->baseBlock->transform();
    };

    Engine::Transform* kept = cut();
    Vector3 c = kept->position(), h = kept->lossyScale() * 0.5f;
    expectRunningOn("top, along x", {c.x + h.x, c.y + h.y, c.z}, {1, 0, 0}, &Rgb::r, 1);
    expectRunningOn("-z side, along x", {c.x + h.x, c.y, c.z - h.z}, {1, 0, 0}, &Rgb::r, 1);

    ASSERT_FALSE(G()->xOrZ);
    kept = cut();
    c = kept->position(), h = kept->lossyScale() * 0.5f;
    expectRunningOn("top, along z", {c.x, c.y + h.y, c.z + h.z}, {0, 0, 1}, &Rgb::g, 1);
    // Seen from the game's camera, +z runs to the left on the -x side.
    expectRunningOn("-x side, along z", {c.x - h.x, c.y, c.z + h.z}, {0, 0, 1}, &Rgb::r, -1);
}

} // namespace
