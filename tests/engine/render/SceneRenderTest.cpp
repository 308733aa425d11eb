#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/media/ImageDecoder.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Display.h"
#include "engine/ui/UiBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace Engine;

namespace {

struct Rgba {
    int r, g, b, a;
};

constexpr int kWidth = 320, kHeight = 240;

Rgba At(const Texture& t, Vector3 screen) {
    int x = static_cast<int>(screen.x), yFromTop = t.height() - 1 - static_cast<int>(screen.y);
    const auto& p = t.pixels();
    std::size_t i = (static_cast<std::size_t>(yFromTop) * t.width() + x) * 4;
    return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}

TexturePtr Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto t = std::make_shared<Texture>(w, h, "solid");
    auto& px = t->pixels();
    for (std::size_t i = 0; i < px.size(); i += 4)
        px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
    return t;
}

GameObject* AddMesh(const std::string& name, MeshPtr mesh, MaterialPtr material, Vector3 position,
                    Vector3 scale) {
    auto* g = GameObject::Create(name);
    g->transform().localPosition = position;
    g->transform().localScale = scale;
    g->AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
    return g;
}

// Camera at z = -10 looking along +z; a lit cube at the origin's left, a textured backdrop
// quad behind it at z = 2 (red left half, green right half), the light shining along
// (1, -0.6, 1) so the cube's shadow falls to its lower right on the backdrop.
class SceneRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = Display::Open(engine, {"test", kWidth, kHeight, true});
        ASSERT_TRUE(opened) << opened.error();
        display = std::move(opened).value();
        ASSERT_EQ(Screen::Current().width, kWidth);

        auto* camObject = GameObject::Create("Camera");
        camObject->transform().localPosition = {0, 0, -10};
        camera = camObject->AddComponent<Camera>();
        camera->fieldOfView = 40;
        camera->SetBackgroundGradient(Color{0, 0, 1, 1}, Color{0, 0, 0, 1});
        camera->cullingMask = ~(1u << 3);

        auto* lightObject = GameObject::Create("Light");
        lightObject->transform().localRotation = Quaternion::LookRotation({1, -0.6f, 1});
        light = lightObject->AddComponent<Light>();
        light->shadows = Light::Shadows::Soft;
        light->shadowStrength = 1;
        light->ambient = {0.3f, 0.3f, 0.3f, 1};

        auto picture = std::make_shared<Texture>(8, 1, "halves");
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = picture->pixels().data() + x * 4;
            p[0] = x < 4 ? 220 : 30, p[1] = x < 4 ? 30 : 220, p[2] = 30, p[3] = 255;
        }
        picture->MarkChanged();
        AddMesh("Backdrop", Mesh::Quad(), Material::Lit(Color::White(), picture), {0, 0, 2}, {8, 6, 1});
        AddMesh("Cube", Mesh::Cube(), Material::Lit(Color{0.9f, 0.9f, 0.9f, 1}), {-1.5f, 0, 0},
                {1.5f, 1.5f, 1.5f});
        // A depth-only plane in front of the backdrop's upper-left: the gradient shows there.
        AddMesh("Hole", Mesh::Quad(), Material::DepthOnly(), {-3, 2, 1}, {1.2f, 1.2f, 1});
        // On a layer the camera leaves out: never drawn, though it stands in front of everything.
        AddMesh("Hidden", Mesh::Cube(), Material::Unlit(Color{1, 0, 1, 1}), {2.5f, 1.5f, -2}, {1, 1, 1})
            ->layer = 3;

        video = Solid(4, 4, 0, 0, 0);
        video->streaming = true;
        AddMesh("Video", Mesh::Quad(), Material::Unlit(Color::White(), video), {3.3f, 2.6f, 1}, {1, 1, 1});

        auto* canvasObject = GameObject::Create("WorldCanvas");
        canvasObject->transform().localPosition = {-3.2f, -2.6f, 0.5f};
        canvasObject->transform().localScale = {0.01f, 0.01f, 0.01f};
        auto* canvasRect = UiBuilder::RectOf(canvasObject);
        canvasRect->sizeDelta = {200, 100};
        canvasObject->AddComponent<Canvas>(Canvas::RenderMode::WorldSpace);
        auto* buttonObject = UiBuilder::Panel(canvasObject, "Button");
        UiBuilder::Fill(buttonObject, Color{1, 1, 0, 1});
        button = buttonObject->AddComponent<Button>();
        UiBuilder::OnClick(button, [this] { ++clicks; });
        engine.Step();
    }

    Texture Frame() {
        display->RenderFrame();
        return display->renderer().ReadPixels(kWidth, kHeight);
    }
    Vector3 OnScreen(Vector3 world) const { return camera->WorldToScreenPoint(world); }
    void ClickAt(Vector3 screen) {
        Input::Current().mousePosition = {screen.x, screen.y, 0};
        Input::Current().Press(0);
        engine.Step();
        Input::Current().Release(0);
        engine.Step();
    }

    Engine::Engine engine;
    std::unique_ptr<Display> display;
    Camera* camera = nullptr;
    Light* light = nullptr;
    TexturePtr video;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(SceneRenderTest, LitCubeCastsSoftShadowOnTexturedQuadAndDepthOnlyPlaneShowsBackground) {
    auto path = (std::filesystem::temp_directory_path() / "zentrel-scene-test.png").string();
    const auto written = display->SaveScreenshot(path);
    ASSERT_TRUE(written) << written.error();
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto decoded = ImageDecoder::Decode(bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    const Engine::TexturePtr& frame = *decoded;
    if (!std::getenv("ZENTREL_KEEP_SCREENSHOTS")) std::filesystem::remove(path);

    // The backdrop's two halves, lit: 0.3 ambient + 0.65 from the light.
    Rgba leftLit = At(*frame, OnScreen({-3, -2.2f, 2})), rightLit = At(*frame, OnScreen({2.5f, 1.5f, 2}));
    EXPECT_NEAR(leftLit.r, 209, 12);
    EXPECT_LT(leftLit.g, 45);
    EXPECT_NEAR(rightLit.g, 209, 12);
    EXPECT_LT(rightLit.r, 45);
    // The magenta cube on the left-out layer stands right in front of that point.
    EXPECT_LT(rightLit.b, 45);

    // Deep in the cube's shadow on the green half: ambient only.
    Rgba shadowed = At(*frame, OnScreen({1.0f, -1.5f, 2}));
    EXPECT_NEAR(shadowed.g, 66, 12);
    EXPECT_LT(shadowed.r, 20);

    // The cube's face towards the camera gets part of the light; its top and right faces are
    // hidden or turned away, so the front face is lit but darker than full.
    Rgba cubeFront = At(*frame, OnScreen({-1.5f, 0, -0.75f}));
    EXPECT_GT(cubeFront.r, 150);
    EXPECT_NEAR(cubeFront.r, cubeFront.g, 3);
    EXPECT_NEAR(cubeFront.g, cubeFront.b, 3);

    // The hole shows the gradient background at its height: no red of the backdrop behind it.
    Vector3 hole = OnScreen({-3, 2, 1});
    Rgba inHole = At(*frame, hole);
    float t = hole.y / kHeight;
    EXPECT_LT(inHole.r, 8);
    EXPECT_NEAR(inHole.b, 255 * t, 8);
    Rgba top = At(*frame, {kWidth / 2.0f, kHeight - 1.0f, 0});
    Rgba bottom = At(*frame, {5, 0, 0});
    EXPECT_GT(top.b, 245);
    EXPECT_LT(bottom.b, 8);

    // The world-space button, drawn by the camera that sees its canvas.
    Rgba yellow = At(*frame, OnScreen({-3.2f, -2.6f, 0.5f}));
    EXPECT_GT(yellow.r, 240);
    EXPECT_GT(yellow.g, 240);
    EXPECT_LT(yellow.b, 15);
}

TEST_F(SceneRenderTest, WorldSpaceButtonIsClickedThroughTheCameraAndNowhereElse) {
    ClickAt(OnScreen({2.5f, 1.5f, 2}));
    EXPECT_EQ(clicks, 0);
    ClickAt(OnScreen({-3.2f + 0.9f, -2.6f - 0.4f, 0.5f})); // near its lower-right corner
    EXPECT_EQ(clicks, 1);
    ClickAt(OnScreen({-3.2f + 1.1f, -2.6f, 0.5f})); // just past its right edge
    EXPECT_EQ(clicks, 1);
    // Out of the camera's culling mask, the canvas takes no clicks.
    GameObject* canvas = &button->gameObject().transform().parent()->gameObject();
    canvas->layer = 3;
    ClickAt(OnScreen({-3.2f, -2.6f, 0.5f}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(SceneRenderTest, StreamingTextureShowsEveryFramesPictureWithoutNewStorage) {
    Vector3 where = OnScreen({3.3f, 2.6f, 1});
    Frame();
    const std::uint8_t colours[][3] = {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {250, 250, 250}};
    for (auto& c : colours) {
        auto& px = video->pixels();
        for (std::size_t i = 0; i < px.size(); i += 4)
            px[i] = c[0], px[i + 1] = c[1], px[i + 2] = c[2];
        video->MarkChanged();
        Texture frame = Frame();
        Rgba p = At(frame, where);
        EXPECT_NEAR(p.r, c[0], 3);
        EXPECT_NEAR(p.g, c[1], 3);
        EXPECT_NEAR(p.b, c[2], 3);
        EXPECT_EQ(display->renderer().stats().textureUploads, 1);
        EXPECT_EQ(display->renderer().stats().textureAllocations, 0);
    }
}

TEST_F(SceneRenderTest, RenderersOutsideTheViewAreLeftOut) {
    Frame();
    // Backdrop, cube, hole and video; the cube on the left-out layer is not even considered.
    EXPECT_EQ(display->renderer().stats().meshesDrawn, 4);
    EXPECT_EQ(display->renderer().stats().culled, 0);
    AddMesh("Behind", Mesh::Cube(), Material::Lit(), {0, 0, -20}, {1, 1, 1});
    AddMesh("FarRight", Mesh::Cube(), Material::Lit(), {30, 0, 2}, {1, 1, 1});
    // Its centre is outside, but the big scale reaches into the view.
    AddMesh("HugeEdge", Mesh::Cube(), Material::Unlit(Color{0, 0, 0, 1}), {9, 0, 5}, {6, 6, 6});
    Texture frame = Frame();
    EXPECT_EQ(display->renderer().stats().meshesDrawn, 5);
    EXPECT_EQ(display->renderer().stats().culled, 2);
    Rgba edge = At(frame, {kWidth - 2.0f, kHeight / 2.0f, 0});
    EXPECT_LT(edge.r + edge.g + edge.b, 10);
}

// A second camera draws a yellow cube on its own layer into a texture, in the upper half of its
// view; a quad in the main scene shows that texture the right way up: the cube above, the
// second camera's clear colour below.
TEST_F(SceneRenderTest, CameraDrawsIntoATextureThatAnotherShows) {
    auto target = Texture::CreateRenderTarget(64, 64, "mirror");
    auto* eye = GameObject::Create("MirrorCamera");
    eye->transform().localPosition = {100, 0, -5};
    auto* mirror = eye->AddComponent<Camera>();
    mirror->depth = -1;
    mirror->targetTexture = target;
    mirror->cullingMask = 1u << 4;
    mirror->backgroundColor = {0, 0.5f, 1, 1};
    camera->cullingMask &= ~(1u << 4);
    AddMesh("Subject", Mesh::Cube(), Material::Unlit(Color{1, 1, 0, 1}), {100, 1, 0}, {1, 1, 1})->layer = 4;
    AddMesh("Screen", Mesh::Quad(), Material::Unlit(Color::White(), target), {2.5f, -1.5f, 1}, {2, 2, 1});

    Texture frame = Frame();
    Rgba middle = At(frame, OnScreen({2.5f, -1.5f + 0.35f, 1}));
    Rgba corner = At(frame, OnScreen({2.5f, -1.5f - 0.6f, 1}));
    EXPECT_GT(middle.r, 240);
    EXPECT_GT(middle.g, 240);
    EXPECT_LT(middle.b, 15);
    EXPECT_LT(corner.r, 15);
    EXPECT_NEAR(corner.g, 128, 6);
    EXPECT_GT(corner.b, 240);
}

TEST_F(SceneRenderTest, OpaqueQueueDrawsNearestFirstAndTransparentBlendsOverIt) {
    // A half-transparent red quad in front of the cube: the cube's grey shows through.
    AddMesh("Glass", Mesh::Quad(), Material::Unlit(Color{1, 0, 0, 0.5f}), {-1.5f, 0, -2}, {1, 1, 1});
    Texture frame = Frame();
    Rgba p = At(frame, OnScreen({-1.5f, 0, -2}));
    EXPECT_GT(p.r, 150);
    EXPECT_GT(p.g, 40);
    EXPECT_NEAR(p.g, p.b, 3);
    EXPECT_LT(p.g, 130);
}

TEST(CameraMathTest, RayThroughAPixelMeetsThePointDrawnThere) {
    Engine::Engine engine;
    Screen::Current().width = 400;
    Screen::Current().height = 300;
    for (int kind = 0; kind < 3; ++kind) {
        auto* g = GameObject::Create("Camera");
        g->transform().localPosition = {1, 2, -5};
        g->transform().localRotation = Quaternion::LookRotation({-0.2f, -0.3f, 1});
        auto* cam = g->AddComponent<Camera>(kind == 1 ? Camera::Projection::Orthographic
                                                      : Camera::Projection::Perspective);
        if (kind == 2) {
            // A lens whose centre sits off the middle of the picture, as real intrinsics have it.
            Matrix4x4 p = Matrix4x4::Perspective(50, 4.0f / 3, 0.1f, 100);
            p(0, 2) = 0.08f;
            p(1, 2) = -0.05f;
            cam->SetProjectionMatrix(p);
            EXPECT_EQ(cam->projectionMatrix().m, p.m);
        }
        Vector3 world{0.5f, 0.4f, 3};
        Vector3 screen = cam->WorldToScreenPoint(world);
        Ray ray = cam->ScreenPointToRay({screen.x, screen.y});
        Vector3 toPoint = world - ray.origin;
        float along = Vector3::Dot(toPoint, ray.direction);
        Vector3 miss = toPoint - ray.direction * along;
        EXPECT_LT(miss.Length(), 1e-3f);
        EXPECT_GT(screen.z, 0);
    }
    Vector3 f = Quaternion::LookRotation({1, -0.6f, 1}) * Vector3::Forward();
    Vector3 want = Vector3{1, -0.6f, 1}.Normalized();
    EXPECT_NEAR(f.x, want.x, 1e-5f);
    EXPECT_NEAR(f.y, want.y, 1e-5f);
    EXPECT_NEAR(f.z, want.z, 1e-5f);
}

} // namespace
