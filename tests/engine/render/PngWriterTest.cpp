/*
 * Checks the PNG writer by a round trip through the image decoder, then checks that two writes
 * which cannot succeed report an error.
 */
#include "engine/render/PngWriter.h"
#include "engine/media/ImageDecoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

TEST(PngWriterTest, WritesEveryPixelAndAlphaExactlyAndReportsAPathItCannotWrite) {
    const int w = 37, h = 9; // rows of an odd length
    std::vector<std::uint8_t> rgba;
    // Bytes wrap at 256 (i = 40 gives 293, stored as 37), and alpha varies like the colours, so a
    // dropped or premultiplied alpha would show.
    for (int i = 0; i < w * h * 4; ++i)
        rgba.push_back(static_cast<std::uint8_t>(i * 7 + i / 3));
    Engine::Texture picture;
    picture.SetPixels(w, h, rgba);
    const auto dir = std::filesystem::temp_directory_path() / "zentrel-png-writer-test";
    // Clears leftovers of an earlier run, so the first write has to create both folders itself.
    std::filesystem::remove_all(dir);
    const auto path = dir / "nested" / "shot.png";
    const auto written = Engine::PngWriter::Write(path.string(), picture);
    ASSERT_TRUE(written) << written.error();

    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const auto decoded = Engine::ImageDecoder::Decode(bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ((*decoded)->width(), w);
    EXPECT_EQ((*decoded)->height(), h);
    EXPECT_EQ((*decoded)->pixels(), rgba);

    // A file where a folder should be.
    const auto blocked = dir / "nested" / "shot.png" / "inside.png";
    // The first write left shot.png as a regular file, so no folder of that name can be made; the
    // error must name the full path.
    const auto refused = Engine::PngWriter::Write(blocked.string(), picture);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error().find(blocked.string()), std::string::npos) << refused.error();
    // The folder exists by now, so only the picture without pixels can be the reason for failing,
    // and no file may be left behind.
    const auto empty = Engine::PngWriter::Write((dir / "empty.png").string(), Engine::Texture{});
    EXPECT_FALSE(empty);
    EXPECT_FALSE(empty.error().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.png"));
    std::filesystem::remove_all(dir);
}

} // namespace
