/*
 * Encodes a small two-colour picture with OpenCV in several formats and decodes it with
 * ImageDecoder, checking size, channel order and alpha pixel by pixel. Data that is no image must
 * give no texture and a reason. The last test feeds the same bytes through TextureResponseHandler,
 * which decodes when the texture is asked for and keeps the result.
 */
#include "engine/media/ImageDecoder.h"
#include "engine/media/TextureResponseHandler.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

namespace {

// A 4 x 2 picture, left half pure red, right half pure blue, encoded by OpenCV (BGR order).
std::vector<std::uint8_t> Encode(const std::string& extension, int channels = 3) {
    // For three channels OpenCV ignores the fourth scalar value, so the same fill serves both
    // picture types.
    cv::Mat picture(2, 4, channels == 4 ? CV_8UC4 : CV_8UC3, cv::Scalar(0, 0, 0, 255));
    picture(cv::Rect(0, 0, 2, 2)).setTo(channels == 4 ? cv::Scalar(0, 0, 255, 128) : cv::Scalar(0, 0, 255));
    picture(cv::Rect(2, 0, 2, 2)).setTo(channels == 4 ? cv::Scalar(255, 0, 0, 255) : cv::Scalar(255, 0, 0));
    std::vector<std::uint8_t> bytes;
    std::vector<int> params;
    if (extension == ".jpg") params = {cv::IMWRITE_JPEG_QUALITY, 100};
    // In OpenCV a WebP quality above 100 selects lossless coding, which lets the test demand exact
    // colours.
    if (extension == ".webp") params = {cv::IMWRITE_WEBP_QUALITY, 101};
    EXPECT_TRUE(cv::imencode(extension, picture, bytes, params));
    return bytes;
}

TEST(ImageDecoderTest, EveryFormatBecomesRgbaInTheRightChannelOrder) {
    for (const char* extension : {".png", ".jpg", ".bmp", ".tiff", ".webp"}) {
        SCOPED_TRACE(extension);
        std::string error;
        auto texture = Engine::ImageDecoder::Decode(Encode(extension), &error);
        ASSERT_TRUE(texture) << error;
        EXPECT_EQ(texture->width(), 4);
        EXPECT_EQ(texture->height(), 2);
        ASSERT_EQ(texture->pixels().size(), 4u * 2 * 4);
        const auto& p = texture->pixels();
        // JPEG stays lossy even at quality 100, and its colour is blurred where red meets blue;
        // the other formats must match exactly.
        const int tolerance = std::string(extension) == ".jpg" ? 40 : 0;
        EXPECT_NEAR(p[0], 255, tolerance); // red first
        EXPECT_NEAR(p[2], 0, tolerance);
        EXPECT_EQ(p[3], 255);
        // Pixel 3 of the first row starts at byte 12, so its blue is byte 14.
        EXPECT_NEAR(p[3 * 4 + 2], 255, tolerance); // blue at the right
        EXPECT_NEAR(p[3 * 4 + 0], 0, tolerance);
    }
}

TEST(ImageDecoderTest, AlphaIsKeptAndJunkIsRefusedWithAReason) {
    auto texture = Engine::ImageDecoder::Decode(Encode(".png", 4));
    ASSERT_TRUE(texture);
    // Half-transparent red on the left keeps its alpha of 128, not forced to 255.
    EXPECT_EQ(texture->pixels()[3], 128);

    std::string error;
    EXPECT_FALSE(Engine::ImageDecoder::Decode({'n', 'o', 't'}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Engine::ImageDecoder::Decode({}, &error));
}

TEST(ImageDecoderTest, TextureHandlerDecodesOnFirstUseOnly) {
    Engine::TextureResponseHandler handler;
    auto bytes = Encode(".png");
    handler.Receive(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto first = handler.texture();
    ASSERT_TRUE(first);
    // The same pointer twice means the second call did not decode again.
    EXPECT_EQ(handler.texture(), first);

    Engine::TextureResponseHandler junk;
    junk.Receive("<html>", 6);
    EXPECT_FALSE(junk.texture());
    EXPECT_FALSE(junk.error().empty());
}

} // namespace
