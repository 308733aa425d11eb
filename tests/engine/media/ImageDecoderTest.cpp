/*
 * Checks the picture decoder against files built in memory, so the right pixels are known from the
 * samples that went in. The tests cover colour decoding, grey decoding, header reading and the
 * texture handler that sits on top. Expected pixels are worked out separately from the decoder,
 * exactly for lossless formats and within a tolerance for lossy ones. Refusals are checked by a
 * fragment of the error text, and two helpers rewrite the size inside a finished JPEG or PNG to
 * declare a picture far larger than its data.
 */
#include "TestPictures.h"

#include "engine/media/ImageDecoder.h"
#include "engine/media/TextureResponseHandler.h"

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cstdlib>
#include <functional>

namespace {

using Engine::ImageDecoder;
using TestPictures::Bytes;

// A 16 x 8 picture, left half red, right half blue with an alpha of 128.
Bytes RedBlue(int channels) {
    Bytes out;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool left = x < 8;
            out.insert(out.end(), {std::uint8_t(left ? 255 : 0), 0, std::uint8_t(left ? 0 : 255)});
            // Three-channel output simply has no alpha, so a caller comparing it with RGBA must
            // expect 255 there.
            if (channels == 4) out.push_back(left ? 255 : 128);
        }
    return out;
}

// Pixel values that vary in every channel, as an encoder gets them.
Bytes Ramp(int width, int height, int channels) {
    // Values wrap at 256: x = 7 in the top row gives 259 in the first channel, stored as 3. These
    // sudden jumps are hard on lossy formats.
    Bytes out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                out.push_back(static_cast<std::uint8_t>(x * 37 + y * 11 + c * 80));
    return out;
}

// Compares a decoded picture with the expected RGBA bytes and reports only the largest difference,
// not one failure a byte. The sizes are asserted first because the loop indexes both buffers by
// the length of `rgba`. A failed ASSERT leaves this helper only, so the calling test carries on
// with its next case.
void ExpectPixels(const Engine::Result<Engine::TexturePtr>& decoded, int width, int height, const Bytes& rgba,
                  int tolerance) {
    ASSERT_TRUE(decoded) << decoded.error();
    const Engine::TexturePtr& texture = *decoded;
    ASSERT_EQ(texture->width(), width);
    ASSERT_EQ(texture->height(), height);
    ASSERT_EQ(texture->pixels().size(), rgba.size());
    int worst = 0;
    for (std::size_t i = 0; i < rgba.size(); ++i)
        worst = std::max(worst, std::abs(texture->pixels()[i] - rgba[i]));
    EXPECT_LE(worst, tolerance);
}

TEST(ImageDecoderTest, EachFormatWeShowBecomesRgbaInTheRightChannelOrder) {
    struct Case {
        const char* name;
        Bytes bytes;
        int tolerance;
    };
    // Lossless cases must match exactly. The flat halves meet at x = 8, on a JPEG block boundary,
    // so that case stays within 3.
    for (const Case& c : {Case{"png", TestPictures::Png(16, 8, RedBlue(4)), 0},
                          Case{"jpeg", TestPictures::Jpeg(16, 8, RedBlue(3), TJPF_RGB), 3},
                          Case{"webp lossless", TestPictures::WebP(16, 8, RedBlue(4), true), 0},
                          Case{"webp lossy", TestPictures::WebP(16, 8, RedBlue(4), false), 40}}) {
        SCOPED_TRACE(c.name);
        auto texture = ImageDecoder::Decode(c.bytes);
        ASSERT_TRUE(texture) << texture.error();
        // The JPEG was made from three channels, so its alpha of 128 on the right half becomes 255
        // in what is expected.
        Bytes expected = RedBlue(4);
        if (std::string(c.name) == "jpeg")
            for (std::size_t i = 3; i < expected.size(); i += 4)
                expected[i] = 255;
        if (c.tolerance < 40) {
            ExpectPixels(texture, 16, 8, expected, c.tolerance);
        } else { // lossy chroma smears the edge: the middle of each half only
            // Row 4, columns 3 and 12: the byte offsets are 268 and 304, one well inside each
            // half.
            for (std::size_t at : {(4u * 16 + 3) * 4, (4u * 16 + 12) * 4})
                for (std::size_t k = 0; k < 4; ++k)
                    EXPECT_NEAR((*texture)->pixels()[at + k], expected[at + k], c.tolerance) << at + k;
        }
        const auto header = ImageDecoder::ReadHeader(c.bytes);
        ASSERT_TRUE(header) << header.error();
        EXPECT_EQ(header->width, 16u);
        EXPECT_EQ(header->height, 8u);
    }
}

// Writes the same few sample sets in many PNG layouts and demands exact RGBA from each. The width
// of 13 is not a multiple of 8, so one-bit rows end in padding bits that must not turn into
// pixels.
TEST(ImageDecoderTest, EveryPngLayoutWidensToRgba) {
    const int w = 13, h = 5;
    const Bytes grey = Ramp(w, h, 1), greyAlpha = Ramp(w, h, 2), rgb = Ramp(w, h, 3), rgba = Ramp(w, h, 4);
    // Builds the expected picture by calling `pixel` with each pixel's index and a pointer to its
    // four output bytes.
    auto expand = [&](std::function<void(std::size_t, std::uint8_t*)> pixel) {
        Bytes out(std::size_t{w} * h * 4);
        for (std::size_t i = 0; i < std::size_t{w} * h; ++i)
            pixel(i, out.data() + i * 4);
        return out;
    };
    auto wide = [](const Bytes& samples) { // each 8-bit sample v as the 16-bit v * 257 + 100
        Bytes out;
        for (std::uint8_t v : samples) {
            // The extra 100 tells scaling from cutting off the low byte. A sample of 200 becomes
            // 51,500, whose high byte is 201, while 51,500 / 257 rounds to 200, the value
            // expected. The cap keeps 255 from overflowing 16 bits.
            const unsigned s = std::min(65535u, v * 257u + 100);
            out.insert(out.end(), {std::uint8_t(s >> 8), std::uint8_t(s)});
        }
        return out;
    };
    Bytes palette, alpha;
    for (int i = 0; i < 256; ++i)
        palette.insert(palette.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3)});
    // Only the first 100 of the 256 colours get an alpha, from 0 to 198; a PNG treats the colours
    // after the end of that list as opaque.
    for (int i = 0; i < 100; ++i)
        alpha.push_back(static_cast<std::uint8_t>(i * 2));
    Bytes bits; // one bit a pixel, rows padded to whole bytes
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < (w + 7) / 8; ++i)
            bits.push_back(static_cast<std::uint8_t>(y * 7 + i * 13 + 0x5A));

    auto layout = [&](int type, int depth, const Bytes& rows, const Bytes& colours = {},
                      const Bytes& alphas = {}, bool interlaced = false) {
        return TestPictures::PngLayout{w, h, type, depth, rows, colours, alphas, interlaced};
    };
    struct Case {
        const char* name;
        TestPictures::PngLayout layout;
        Bytes expected;
    };
    const Case cases[] = {
        {"grey", layout(PNG_COLOR_TYPE_GRAY, 8, grey), expand([&](std::size_t i, std::uint8_t* p) {
             p[0] = p[1] = p[2] = grey[i];
             p[3] = 255;
         })},
        {"grey, one bit", layout(PNG_COLOR_TYPE_GRAY, 1, bits), expand([&](std::size_t i, std::uint8_t* p) {
             const std::size_t x = i % w, y = i / w;
             // A row takes two bytes, and the leftmost pixel sits in the highest bit. For x = 10
             // this reads the row's second byte with the mask 0x20.
             const bool on = bits[y * ((w + 7) / 8) + x / 8] & (0x80 >> (x % 8));
             p[0] = p[1] = p[2] = on ? 255 : 0;
             p[3] = 255;
         })},
        {"grey with alpha", layout(PNG_COLOR_TYPE_GRAY_ALPHA, 8, greyAlpha),
         expand([&](std::size_t i, std::uint8_t* p) {
             p[0] = p[1] = p[2] = greyAlpha[i * 2];
             p[3] = greyAlpha[i * 2 + 1];
         })},
        {"palette", layout(PNG_COLOR_TYPE_PALETTE, 8, grey, palette),
         expand([&](std::size_t i, std::uint8_t* p) {
             // The grey samples serve as palette indices here, with three palette bytes to a
             // colour.
             for (int c = 0; c < 3; ++c)
                 p[c] = palette[grey[i] * 3 + c];
             p[3] = 255;
         })},
        {"palette with transparency", layout(PNG_COLOR_TYPE_PALETTE, 8, grey, palette, alpha),
         expand([&](std::size_t i, std::uint8_t* p) {
             for (int c = 0; c < 3; ++c)
                 p[c] = palette[grey[i] * 3 + c];
             p[3] = grey[i] < alpha.size() ? alpha[grey[i]] : 255;
         })},
        {"rgb", layout(PNG_COLOR_TYPE_RGB, 8, rgb), expand([&](std::size_t i, std::uint8_t* p) {
             for (int c = 0; c < 3; ++c)
                 p[c] = rgb[i * 3 + c];
             p[3] = 255;
         })},
        {"rgb, interlaced", layout(PNG_COLOR_TYPE_RGB, 8, rgb, {}, {}, true),
         expand([&](std::size_t i, std::uint8_t* p) {
             // Interlacing changes the order in which pixels are stored, not their values, so the
             // expected picture is that of the plain rgb case.
             for (int c = 0; c < 3; ++c)
                 p[c] = rgb[i * 3 + c];
             p[3] = 255;
         })},
        {"rgba, 16 bits", layout(PNG_COLOR_TYPE_RGBA, 16, wide(rgba)),
         expand([&](std::size_t i, std::uint8_t* p) {
             // The 16-bit samples must come back as the 8-bit ones they were widened from.
             for (int c = 0; c < 4; ++c)
                 p[c] = rgba[i * 4 + c];
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPixels(ImageDecoder::Decode(TestPictures::Png(c.layout)), w, h, c.expected, 0);
    }
}

// Checks JPEG variants against what their samples mean in RGB. The ramp is too rough for a close
// match, so the baseline file gets a wide tolerance and then serves as the reference for the
// progressive one.
TEST(ImageDecoderTest, GreyProgressiveAndCmykJpegsBecomeRgb) {
    const int w = 16, h = 8;
    auto opaque = [](Bytes rgb) {
        Bytes out;
        for (std::size_t i = 0; i < rgb.size(); i += 3)
            out.insert(out.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
        return out;
    };
    const Bytes rgb = Ramp(w, h, 3);
    const auto baseline = ImageDecoder::Decode(TestPictures::Jpeg(w, h, rgb, TJPF_RGB, 90));
    ASSERT_TRUE(baseline) << baseline.error();
    ExpectPixels(baseline, w, h, opaque(rgb), 40);
    // At the same quality a progressive file holds the same coefficients in another order, so it
    // must agree with the baseline result almost exactly.
    ExpectPixels(ImageDecoder::Decode(TestPictures::Jpeg(w, h, rgb, TJPF_RGB, 90, true)), w, h,
                 (*baseline)->pixels(), 1);

    Bytes grey(std::size_t{w} * h, 0), greyAsRgb;
    for (std::size_t i = 0; i < grey.size(); ++i) {
        // The top four rows are 40 and the bottom four 200.
        grey[i] = i < grey.size() / 2 ? 40 : 200;
        greyAsRgb.insert(greyAsRgb.end(), {grey[i], grey[i], grey[i]});
    }
    ExpectPixels(ImageDecoder::Decode(TestPictures::Jpeg(w, h, grey, TJPF_GRAY)), w, h, opaque(greyAsRgb), 3);

    // Inverted CMYK as Adobe's encoders store it: 255 is no ink. Left red, right half-grey.
    Bytes cmyk, expected;
    // With inverted values each colour is its ink value times K over 255. On the left, red is 255
    // * 255 / 255 = 255 and the others are 0; on the right, all three are 255 * 128 / 255 = 128.
    for (int i = 0; i < w * h; ++i) {
        const bool left = i % w < w / 2;
        cmyk.insert(cmyk.end(), {255, std::uint8_t(left ? 0 : 255), std::uint8_t(left ? 0 : 255),
                                 std::uint8_t(left ? 255 : 128)});
        expected.insert(expected.end(), {std::uint8_t(left ? 255 : 128), std::uint8_t(left ? 0 : 128),
                                         std::uint8_t(left ? 0 : 128)});
    }
    ExpectPixels(ImageDecoder::Decode(TestPictures::Jpeg(w, h, cmyk, TJPF_CMYK)), w, h, opaque(expected), 3);
}

// Feeds in formats that must be turned away and looks for the reason in the message. ReadHeader
// has to give exactly the same error as Decode, so both must identify the format alike.
TEST(ImageDecoderTest, OtherFormatsAreRefusedByNameWhateverTheirHeaderSays) {
    // A WebP header with a damaged lossless signature and a 1 x 1 size, which is also the
    // preamble of a DICOM file of 9,000 x 1 pixels: no other decoder gets to read it.
    const Bytes vp8l{'R', 'I', 'F', 'F', 0, 0, 0, 0,    'W', 'E', 'B', 'P', 'V',
                     'P', '8', 'L', 10,  0, 0, 0, 0x2E, 0,   0,   0,   0};
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    for (const Case& c : {
             Case{"webp header on a DICOM file", TestPictures::Dicom(9000, 1, vp8l), "WebP"},
             // The small width last, the large first: the large one is what a TIFF reader uses.
             Case{"TIFF with two widths", TestPictures::Tiff({9000, 10}, 1), "TIFF format"},
             Case{"DICOM", TestPictures::Dicom(4, 4), "DICOM format"},
             Case{"BMP",
                  Bytes{'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
                  "BMP format"},
             Case{"GIF", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, "GIF format"},
             Case{"text", Bytes{'<', 'h', 't', 'm', 'l', '>'}, "not a JPEG, PNG or WebP picture"},
             Case{"nothing", Bytes{}, "empty"},
         }) {
        SCOPED_TRACE(c.name);
        const auto decoded = ImageDecoder::Decode(c.bytes);
        EXPECT_FALSE(decoded);
        EXPECT_NE(decoded.error().find(c.reason), std::string::npos) << decoded.error();
        const auto header = ImageDecoder::ReadHeader(c.bytes);
        EXPECT_FALSE(header);
        EXPECT_EQ(header.error(), decoded.error());
    }
}

// Rewrites the size in a JPEG's frame header and leaves the picture data alone, so the file
// declares a size it does not hold. It finds baseline (0xC0) and progressive (0xC2) headers only;
// without one it records a test failure and returns the bytes unchanged.
Bytes WithJpegSize(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
    // Starts after the two-byte start marker. The bound keeps the size bytes, up to `at + 8`,
    // inside the buffer.
    for (std::size_t at = 2; at + 9 < jpeg.size();) {
        const std::uint8_t marker = jpeg[at + 1];
        if (marker == 0xC0 || marker == 0xC2) {
            // Height comes before width, both high byte first: a width of 9,000 is stored as 0x23,
            // 0x28.
            jpeg[at + 5] = std::uint8_t(height >> 8), jpeg[at + 6] = std::uint8_t(height);
            jpeg[at + 7] = std::uint8_t(width >> 8), jpeg[at + 8] = std::uint8_t(width);
            return jpeg;
        }
        // The stored length counts its own two bytes but not the two of the marker, so a length of
        // 16 means a step of 18.
        at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// Rewrites the size in a PNG's first chunk. Width starts at byte 16, after the 8-byte signature,
// the chunk's length and its type; height follows at 20 and the checksum at 29. The input must
// hold at least those 33 bytes.
Bytes WithPngSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = std::uint8_t(width >> (24 - 8 * i));
        png[20 + i] = std::uint8_t(height >> (24 - 8 * i));
    }
    const auto crc = crc32(0, png.data() + 12, 17); // type and data of IHDR, so it stays well formed
    for (int i = 0; i < 4; ++i)
        png[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
    return png;
}

// Grey is the luma of what Decode gives, whichever way each format gets there; a JPEG is shrunk
// while decoded to the smallest size whose longer side is still what was asked for.
TEST(ImageDecoderTest, GreyIsTheLumaOfTheColourPictureAndJpegsShrinkWhileDecoded) {
    const int w = 64, h = 32;
    Bytes cmyk;
    // The third ink and K stay fixed, so only green changes between the halves: 0 on the left, 180
    // on the right.
    for (int i = 0; i < w * h; ++i)
        cmyk.insert(cmyk.end(), {255, std::uint8_t(i % w < w / 2 ? 0 : 255), 200, 180});
    struct Case {
        const char* name;
        Bytes bytes;
        int tolerance;
    };
    for (const Case& c : {Case{"png", TestPictures::Png(w, h, Ramp(w, h, 4)), 1},
                          Case{"jpeg", TestPictures::Jpeg(w, h, Ramp(w, h, 3), TJPF_RGB, 95), 4},
                          Case{"cmyk jpeg", TestPictures::Jpeg(w, h, cmyk, TJPF_CMYK, 95), 1},
                          Case{"webp lossless", TestPictures::WebP(w, h, Ramp(w, h, 4), true), 1}}) {
        SCOPED_TRACE(c.name);
        const auto colour = ImageDecoder::Decode(c.bytes);
        ASSERT_TRUE(colour) << colour.error();
        // With 0 the full size is expected back, even from a JPEG.
        const auto grey = ImageDecoder::DecodeGrey(c.bytes, 0);
        ASSERT_TRUE(grey) << grey.error();
        ASSERT_EQ(grey->width, w);
        ASSERT_EQ(grey->height, h);
        ASSERT_EQ(grey->pixels.size(), std::size_t{w} * h);
        const auto& rgba = (*colour)->pixels();
        for (std::size_t i = 0; i < grey->pixels.size(); ++i) {
            // The weights add up to 1, so a pixel with three equal channels keeps its value. Alpha
            // plays no part.
            const double luma = 0.299 * rgba[i * 4] + 0.587 * rgba[i * 4 + 1] + 0.114 * rgba[i * 4 + 2];
            ASSERT_NEAR(grey->pixels[i], luma, c.tolerance) << "pixel " << i;
        }
    }

    const Bytes jpeg = TestPictures::Jpeg(w, h, Ramp(w, h, 3), TJPF_RGB, 95);
    const Bytes png = TestPictures::Png(w, h, Ramp(w, h, 4));
    struct Size {
        const Bytes* bytes;
        int atLeast, width, height;
    };
    // JPEG scales go in eighths. For 64 x 32, asking for 16 gives 2/8, or 16 x 8; asking for 17
    // needs 3/8, or 24 x 12. Asking for 500 does not enlarge the picture, and a PNG keeps its full
    // size whatever is asked.
    for (const Size& s : {Size{&jpeg, 16, 16, 8}, Size{&jpeg, 17, 24, 12}, Size{&jpeg, 64, 64, 32},
                          Size{&jpeg, 500, 64, 32}, Size{&png, 16, 64, 32}}) {
        SCOPED_TRACE(s.atLeast);
        const auto grey = ImageDecoder::DecodeGrey(*s.bytes, s.atLeast);
        ASSERT_TRUE(grey) << grey.error();
        EXPECT_EQ(grey->width, s.width);
        EXPECT_EQ(grey->height, s.height);
        EXPECT_EQ(grey->pixels.size(), std::size_t(s.width) * s.height);
    }

    Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2));
    const auto damaged = ImageDecoder::DecodeGrey(cut, 16);
    ASSERT_FALSE(damaged);
    EXPECT_NE(damaged.error().find("cut short"), std::string::npos) << damaged.error();
    // The declared 9,000 x 10 is only 90,000 pixels, so this refusal concerns the long side, and
    // asking for a small result must not get round it.
    const auto huge = ImageDecoder::DecodeGrey(WithJpegSize(jpeg, 9000, 10), 16);
    ASSERT_FALSE(huge);
    EXPECT_NE(huge.error().find("more than"), std::string::npos) << huge.error();
}

TEST(ImageDecoderTest, PicturesDeclaredTooLargeAreRefusedFromTheDecodersOwnHeader) {
    const Bytes jpeg = TestPictures::Jpeg(16, 8, Ramp(16, 8, 3), TJPF_RGB);
    const Bytes png = TestPictures::Png(16, 8, RedBlue(4));
    Bytes webp = TestPictures::WebP(16, 8, RedBlue(4), true);
    ASSERT_EQ(webp[20], 0x2F);
    webp[21] = webp[22] = 0xFF; // 14 bits of width minus one, then height: 16,384 x 16,384
    // The 14 height bits are the top two of byte 22, all of byte 23 and the low four of byte 24.
    // The high four bits of byte 24 are not part of the size and are kept. Both fields then hold
    // 16,383, one less than the size.
    webp[23] = 0xFF, webp[24] = (webp[24] & 0xF0) | 0x0F;
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint32_t width, height;
    };
    // The third case has shorter sides than the others but 32,008,000 pixels in all, so it tests
    // the total and not the side length.
    for (const Case& c : {Case{"png", WithPngSize(png, 30000, 30000), 30000, 30000},
                          Case{"jpeg", WithJpegSize(jpeg, 30000, 30000), 30000, 30000},
                          Case{"jpeg over the pixel cap", WithJpegSize(jpeg, 8000, 4001), 8000, 4001},
                          Case{"webp", webp, 16384, 16384}}) {
        SCOPED_TRACE(c.name);
        const auto decoded = ImageDecoder::Decode(c.bytes);
        EXPECT_FALSE(decoded);
        EXPECT_NE(decoded.error().find("pixels, more than"), std::string::npos) << decoded.error();
        // The size is still told, for a caller that explains the refusal.
        const auto header = ImageDecoder::ReadHeader(c.bytes);
        ASSERT_TRUE(header) << header.error();
        EXPECT_EQ(header->width, c.width);
        EXPECT_EQ(header->height, c.height);
    }
}

// Cuts valid files at several lengths and alters bytes in them. A case's name is also the text its
// error must contain, which is why both JPEG cases share one name.
TEST(ImageDecoderTest, DamagedAndCutShortPicturesEndInAClearError) {
    const Bytes ramp = Ramp(64, 48, 4);
    Bytes rgb;
    for (std::size_t i = 0; i < ramp.size(); i += 4)
        rgb.insert(rgb.end(), {ramp[i], ramp[i + 1], ramp[i + 2]});
    struct Case {
        const char* name;
        Bytes whole;
    };
    for (const Case& c :
         {Case{"JPEG", TestPictures::Jpeg(64, 48, rgb, TJPF_RGB, 90)},
          Case{"JPEG", TestPictures::Jpeg(64, 48, rgb, TJPF_RGB, 90, true)},
          Case{"PNG", TestPictures::Png(64, 48, ramp)}, Case{"WebP", TestPictures::WebP(64, 48, ramp, false)},
          Case{"WebP", TestPictures::WebP(64, 48, ramp, true)}}) {
        // The whole file must decode first, or the refusals below would prove nothing about the
        // cutting.
        ASSERT_TRUE(ImageDecoder::Decode(c.whole)) << c.name;
        // The fixed lengths reach into the headers: 12 bytes is just the RIFF header of a WebP,
        // with no picture chunk after it.
        for (std::size_t keep :
             {c.whole.size() * 3 / 4, c.whole.size() / 2, std::size_t{40}, std::size_t{12}}) {
            SCOPED_TRACE(std::string(c.name) + " cut to " + std::to_string(keep) + " of " +
                         std::to_string(c.whole.size()) + " bytes");
            const auto decoded = ImageDecoder::Decode(Bytes(c.whole.begin(), c.whole.begin() + keep));
            EXPECT_FALSE(decoded);
            EXPECT_NE(decoded.error().find(c.name), std::string::npos) << decoded.error();
        }
        // Damaged data may still decode to some picture of the declared size, or be refused.
        Bytes flipped = c.whole;
        // Alters every seventh byte from a third of the way in, which leaves the front of the file
        // as it was.
        for (std::size_t i = flipped.size() / 3; i < flipped.size(); i += 7)
            flipped[i] ^= 0x5A;
        if (auto texture = ImageDecoder::Decode(flipped)) {
            EXPECT_EQ((*texture)->width(), 64) << c.name;
        } else {
            EXPECT_NE(texture.error().find(c.name), std::string::npos) << texture.error();
        }
    }
}

TEST(ImageDecoderTest, TextureHandlerDecodesOnFirstUseOnly) {
    Engine::TextureResponseHandler handler;
    auto bytes = TestPictures::Png(16, 8, RedBlue(4));
    handler.Receive(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto first = handler.texture();
    ASSERT_TRUE(first);
    // This compares pointers, not pixels: the second call must return the same texture object, not
    // a newly decoded one.
    EXPECT_EQ(handler.texture(), first);

    Engine::TextureResponseHandler junk;
    junk.Receive("<html>", 6);
    EXPECT_FALSE(junk.texture());
    EXPECT_FALSE(junk.error().empty());
}

} // namespace
