#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/media/ImageDecoder.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/ShaderProgram.h"
#include "engine/storage/Resources.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Display.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Engine;

namespace {

struct Rgba {
    int r, g, b, a;
};

Rgba At(const Texture& t, int x, int yFromTop) {
    const auto& p = t.pixels();
    std::size_t i = (static_cast<std::size_t>(yFromTop) * t.width() + x) * 4;
    return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}

class OffscreenRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = Display::Open(engine, {"test", 270, 480, true});
        ASSERT_TRUE(opened) << opened.error();
        display = std::move(opened).value();
    }
    Engine::Engine engine;
    std::unique_ptr<Display> display;
};

// Whichever stage fails, the reason carries the compiler's own words, and a good pair links.
TEST_F(OffscreenRenderTest, AShaderThatDoesNotCompileSaysWhy) {
    const char* vertex = "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n";
    const char* fragment =
        "#version 300 es\nprecision mediump float;\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";
    const char* broken = "#version 300 es\nvoid main() { this is not a shader }\n";
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
    };
    for (const Case& c : {Case{"vertex", broken, fragment}, Case{"fragment", vertex, broken}}) {
        SCOPED_TRACE(c.name);
        ShaderProgram program;
        const auto built = program.Build(c.vertex, c.fragment);
        ASSERT_FALSE(built);
        EXPECT_EQ(built.error().rfind("shader: ", 0), 0u) << built.error();
        EXPECT_GT(built.error().size(), std::string("shader: ").size()) << "no compiler log";
        EXPECT_EQ(program.handle(), 0u);
    }
    ShaderProgram program;
    const auto built = program.Build(vertex, fragment);
    ASSERT_TRUE(built) << built.error();
    EXPECT_NE(program.handle(), 0u);
}

TEST_F(OffscreenRenderTest, DrawsCanvasScaledToWindowWithGroupAlpha) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.25f);
    // A red box in the lower-left quarter of the reference area, and a white one over the
    // upper half faded to half by its group.
    auto* red = UiBuilder::Box(&canvas->gameObject(), "Red", {540, 960}, {0, 0});
    UiBuilder::Fill(red, Color{1, 0, 0, 1});
    auto* faded = UiBuilder::Panel(&canvas->gameObject(), "Faded");
    UiBuilder::RectOf(faded)->SetInsets(0, 960, 0, 0);
    UiBuilder::Fill(faded, Color::White());
    faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
    engine.Step();

    display->renderer().clearColor = Color::Black();
    display->RenderFrame();
    Texture frame = display->renderer().ReadPixels(270, 480);
    Rgba lowerLeft = At(frame, 30, 420), lowerRight = At(frame, 240, 420), upper = At(frame, 135, 60);
    EXPECT_GT(lowerLeft.r, 240);
    EXPECT_LT(lowerLeft.g, 15);
    EXPECT_LT(lowerRight.r, 15);
    EXPECT_NEAR(upper.r, 128, 6);
    EXPECT_NEAR(upper.g, 128, 6);
}

TEST_F(OffscreenRenderTest, ScreenshotFileDecodesWithGreekTextPixels) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* box = UiBuilder::Panel(&canvas->gameObject(), "Box");
    UiBuilder::Fill(box, Color::White());
    auto* label = UiBuilder::Label(box, "Label", "<b>Γειά σου</b>", 160, Color::Black());
    (void)label;
    engine.Step();
    auto path = (std::filesystem::temp_directory_path() / "zentrel-render-test.png").string();
    const auto written = display->SaveScreenshot(path);
    ASSERT_TRUE(written) << written.error();

    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto result = ImageDecoder::Decode(bytes);
    ASSERT_TRUE(result) << result.error();
    const Engine::TexturePtr& decoded = *result;
    ASSERT_EQ(decoded->width(), 270);
    ASSERT_EQ(decoded->height(), 480);
    // Dark glyph pixels along the middle row, on a white page: the Greek letters were drawn.
    int dark = 0, white = 0;
    for (int y = 225; y < 255; ++y)
        for (int x = 0; x < 270; ++x) {
            Rgba p = At(*decoded, x, y);
            dark += p.r < 80;
            white += p.r > 240;
        }
    EXPECT_GT(dark, 150);
    EXPECT_GT(white, 2000);
    std::filesystem::remove(path);
}

// A glyph first needed once the page is on the GPU goes up as the rows it took, not as a
// fresh copy of the page, and shows at once.
TEST_F(OffscreenRenderTest, NewGlyphReachesTheGpuAsItsRowsOnly) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* box = UiBuilder::Panel(&canvas->gameObject(), "Box");
    UiBuilder::Fill(box, Color::White());
    auto* label = UiBuilder::Label(box, "Label", "Ж", 404, Color::Black(), TextAnchor::MiddleLeft);
    engine.Step();
    display->RenderFrame();
    auto darkRightHalf = [&] {
        Texture frame = display->renderer().ReadPixels(270, 480);
        int dark = 0;
        for (int y = 180; y < 300; ++y)
            for (int x = 150; x < 270; ++x)
                dark += At(frame, x, y).r < 80;
        return dark;
    };
    EXPECT_EQ(darkRightHalf(), 0);
    // Each step draws a frame.
    label->SetText("ЖЖЖ");
    engine.Step();
    EXPECT_EQ(display->renderer().stats().textureUploads, 0);
    label->SetText("ЖЩ");
    engine.Step();
    EXPECT_EQ(display->renderer().stats().textureUploads, 1);
    EXPECT_EQ(display->renderer().stats().textureAllocations, 0);
    display->RenderFrame();
    EXPECT_GT(darkRightHalf(), 200);
}

// Twelve overlapping pictures, each in its own texture, each a step further right: one
// draw call holds eight textures, so two calls, and every overlap still shows the later one.
TEST_F(OffscreenRenderTest, PicturesOfManyTexturesBatchInDrawingOrder) {
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    std::vector<TexturePtr> textures;
    for (int i = 0; i < 12; ++i) {
        auto t = std::make_shared<Texture>(1, 1);
        t->pixels() = {static_cast<std::uint8_t>(i * 20), static_cast<std::uint8_t>(255 - i * 20), 0, 255};
        textures.push_back(t);
        auto* box = UiBuilder::Box(&canvas->gameObject(), "Box" + std::to_string(i), {200, 400}, {0, 0.5f},
                                   {100.0f + i * 60, 0});
        box->AddComponent<RawImage>(t);
    }
    engine.Step();
    display->renderer().clearColor = Color::Black();
    display->RenderFrame();
    EXPECT_EQ(display->renderer().drawCallsLastFrame(), 2);
    Texture frame = display->renderer().ReadPixels(270, 480);
    for (int i = 0; i < 12; ++i) {
        // The strip where picture i lies on top: right of i's left edge, left of i+1's.
        int x = static_cast<int>((100.0f + i * 60 + 30) * 0.25f);
        Rgba p = At(frame, x, 240);
        EXPECT_NEAR(p.r, i * 20, 2) << i;
        EXPECT_NEAR(p.g, 255 - i * 20, 2) << i;
    }
}

// A headless run draws only the frames a screenshot reads; the others cost no drawing at all.
TEST_F(OffscreenRenderTest, OnDemandDrawsOnlyTheFramesAScreenshotReads) {
    display->SetDrawOnDemand(true);
    display->renderer().clearColor = Color::Black();
    auto* canvas = UiBuilder::MakeCanvas("Canvas");
    auto* red = UiBuilder::Box(&canvas->gameObject(), "Red", {540, 960}, {0, 0});
    UiBuilder::Fill(red, Color{1, 0, 0, 1});
    for (int i = 0; i < 3; ++i)
        engine.Step();
    EXPECT_EQ(display->renderer().drawCallsLastFrame(), 0);

    auto path = (std::filesystem::temp_directory_path() / "zentrel-on-demand-test.png").string();
    bool written = false;
    display->RequestScreenshot(path, [&](const Result<void>& result) { written = result.ok(); });
    engine.Step();
    ASSERT_TRUE(written);
    EXPECT_GT(display->renderer().drawCallsLastFrame(), 0);
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto result = ImageDecoder::Decode(bytes);
    ASSERT_TRUE(result) << result.error();
    const Engine::TexturePtr& decoded = *result;
    EXPECT_GT(At(*decoded, 30, 420).r, 240);
    EXPECT_LT(At(*decoded, 240, 420).r, 15);
    std::filesystem::remove(path);
}

} // namespace
