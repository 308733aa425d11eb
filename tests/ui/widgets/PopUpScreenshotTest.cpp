/*
 * Renders a pop-up over the loading overlay into an image file, reads it back and judges the
 * result by its pixels. The widgets' own rectangles say where to look, so the checks follow the
 * layout instead of fixed positions. Canvas units and image pixels differ in scale and in the
 * direction of y, and each lookup has to convert both.
 */
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/media/ImageDecoder.h"
#include "engine/ui/Display.h"
#include "engine/ui/UiBuilder.h"
#include "ui/widgets/AppWidgets.h"
#include "ui/widgets/LoadingScreenManager.h"
#include "ui/widgets/PopUpMessageManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

struct Px {
    int r, g, b;
};

// Pixels lie row by row from the top, four bytes each, of which the fourth is dropped. In a 540
// wide image, (10, 10) starts at byte (10 * 540 + 10) * 4 = 21640. Nothing checks the range, so
// callers must stay inside the image.
Px At(const Engine::Texture& t, int x, int yFromTop) {
    std::size_t i = (static_cast<std::size_t>(yFromTop) * t.width() + x) * 4;
    return {t.pixels()[i], t.pixels()[i + 1], t.pixels()[i + 2]};
}

TEST(PopUpScreenshotTest, PopUpBoxAndTextShowOverTheLoadingOverlay) {
    Engine::Engine engine;
    // Half of 1080 by 1920, which makes one image pixel two canvas units; the divisions by 2 below
    // depend on it.
    auto opened = Engine::Display::Open(engine, {"test", 540, 960, true});
    ASSERT_TRUE(opened) << opened.error();
    auto display = std::move(opened).value();
    display->renderer().clearColor = Engine::Color::White();

    // A bright page under everything, so the overlay's dimming shows.
    auto* page = Engine::UiBuilder::MakeCanvas("Page");
    Engine::UiBuilder::Fill(Engine::UiBuilder::Panel(&page->gameObject(), "Back"), Engine::Color::White());
    Zentrel::Framework::UI::AppWidgets::CreateAppWidgets();
    Zentrel::Framework::UI::LoadingScreenManager::ShowLoading();
    std::make_shared<Vextan::PopUpUI::PopUpMessage>("WWWW MMMM WWWW")->ShowMessage();
    engine.Step();
    engine.Step();

    auto path = (std::filesystem::temp_directory_path() / "zentrel-popup-test.png").string();
    const auto written = display->SaveScreenshot(path);
    ASSERT_TRUE(written) << written.error();
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto decoded = Engine::ImageDecoder::Decode(bytes);
    // Deleted before the decoding result is asserted, because a failing ASSERT leaves the test at
    // once and the file would stay behind. The decoder worked from the bytes in memory.
    std::filesystem::remove(path);
    ASSERT_TRUE(decoded) << decoded.error();
    const Engine::TexturePtr& shot = *decoded;
    ASSERT_EQ(shot->width(), 540);

    // Outside the box: the page darkened by two overlays.
    Px corner = At(*shot, 10, 10);
    EXPECT_LT(corner.r, 60);
    // The box (900 of 1080 units wide, centred) is white where there is no text.
    auto* box = Vextan::PopUpUI::PopUpMessageManager::Instance()->popUpObject->FindChild("Box");
    Engine::Rect r = Engine::UiBuilder::RectOf(box)->canvasRect();
    // A box 900 units wide and centred starts at unit 90, so left is 45 and right is 495.
    int left = static_cast<int>(r.x / 2), right = static_cast<int>((r.x + r.width) / 2);
    // Canvas y grows upwards and image rows count downwards, so the upper edge (y + height) gives
    // the smaller row number.
    int top = 960 - static_cast<int>((r.y + r.height) / 2), bottom = 960 - static_cast<int>(r.y / 2);
    ASSERT_GT(bottom - top, 100);
    Px inside = At(*shot, left + 12, top + 30);
    EXPECT_GT(inside.r, 240);
    EXPECT_GT(inside.b, 240);
    // The message's row holds dark glyph pixels; the buttons' row holds the accent-free close button only.
    auto* message = Vextan::PopUpUI::PopUpMessageManager::Instance()->messageText.Get();
    Engine::Rect m = Engine::UiBuilder::RectOf(&message->gameObject())->canvasRect();
    int dark = 0;
    for (int y = 960 - static_cast<int>((m.y + m.height) / 2); y < 960 - static_cast<int>(m.y / 2); ++y)
        for (int x = left; x < right; ++x)
            dark += At(*shot, x, y).r < 90;
    EXPECT_GT(dark, 200);
    // This 540 is in canvas units, half of 1080, and not the width of the image.
    EXPECT_EQ(Engine::UiBuilder::RectOf(box)->canvasCenter().x, 540);
}

} // namespace
