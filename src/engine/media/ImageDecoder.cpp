#include "engine/media/ImageDecoder.h"

#include <png.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace Engine {
namespace {

using Format = PictureHeader::Format;
using Header = ImageDecoder::Header;

Result<void> WithinCaps(const Header& h) {
    if (h.width == 0 || h.height == 0) return Failure{"The picture has no pixels"};
    if (h.width > ImageDecoder::MaxSide || h.height > ImageDecoder::MaxSide ||
        std::uint64_t{h.width} * h.height > ImageDecoder::MaxPixels)
        return Failure{"The picture is " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                       " pixels, more than the " + std::to_string(ImageDecoder::MaxSide) + " a side and " +
                       std::to_string(ImageDecoder::MaxPixels) + " in all that are decoded"};
    return {};
}

// Each reader reads its format's header with that format's library and, when `pixels` is
// given, checks the caps on what it has just read and decodes in the same session.

struct JpegDecompressor {
    tjhandle h = tjInitDecompress();
    ~JpegDecompressor() {
        if (h) tjDestroy(h);
    }
};

// The picture's size into `header` and its colour space into `colourspace`.
Result<void> ReadJpegHeader(const JpegDecompressor& tj, const std::vector<std::uint8_t>& b, Header& header,
                            int& colourspace) {
    if (!tj.h) return Failure{"The JPEG decoder could not start"};
    int width = 0, height = 0, subsampling = 0;
    if (tjDecompressHeader3(tj.h, b.data(), b.size(), &width, &height, &subsampling, &colourspace) != 0)
        return Failure{std::string("The JPEG header is damaged: ") + tjGetErrorStr2(tj.h)};
    // Tables without a frame read as a header of no size.
    if (width <= 0 || height <= 0) return Failure{"The JPEG data holds no picture"};
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    return {};
}

Result<void> ReadJpeg(const std::vector<std::uint8_t>& b, Header& header, std::vector<std::uint8_t>* pixels) {
    JpegDecompressor tj;
    int colourspace = 0;
    if (auto read = ReadJpegHeader(tj, b, header, colourspace); !read) return read;
    if (!pixels) return {};
    const int width = static_cast<int>(header.width), height = static_cast<int>(header.height);
    if (auto within = WithinCaps(header); !within) return within;

    // libjpeg-turbo converts CMYK to nothing else; the conversion below takes the inverted
    // values that Adobe's encoders write, as nearly every CMYK JPEG has them.
    const bool cmyk = colourspace == TJCS_CMYK || colourspace == TJCS_YCCK;
    pixels->resize(std::size_t{header.width} * header.height * 4);
    // A warning is data missing or damaged (a transfer cut short decodes as grey below the cut);
    // the scan limit stops a progressive file of endless scans from holding a core for minutes.
    if (tjDecompress2(tj.h, b.data(), b.size(), pixels->data(), width, 0, height,
                      cmyk ? TJPF_CMYK : TJPF_RGBA, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
        return Failure{std::string("The JPEG picture is damaged or cut short: ") + tjGetErrorStr2(tj.h)};
    if (cmyk)
        for (std::size_t at = 0; at < pixels->size(); at += 4) {
            std::uint8_t* p = pixels->data() + at;
            const unsigned k = p[3];
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>((p[c] * k + 127) / 255);
            p[3] = 255;
        }
    return {};
}

// Straight to luma at the smallest scale the decoder offers that keeps the longer side at least
// `atLeast`. Nothing for CMYK, which only the RGBA path converts.
Result<std::optional<ImageDecoder::Grey>> ReadJpegGrey(const std::vector<std::uint8_t>& b, int atLeast) {
    JpegDecompressor tj;
    Header header;
    int colourspace = 0;
    if (auto read = ReadJpegHeader(tj, b, header, colourspace); !read) return Failure{read.error()};
    if (auto within = WithinCaps(header); !within) return Failure{within.error()};
    const int width = static_cast<int>(header.width), height = static_cast<int>(header.height);
    if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK) return std::optional<ImageDecoder::Grey>();

    tjscalingfactor chosen{1, 1};
    int factors = 0;
    if (const tjscalingfactor* offered = tjGetScalingFactors(&factors); offered && atLeast > 0)
        for (int i = 0; i < factors; ++i) {
            const tjscalingfactor f = offered[i];
            if (f.num * chosen.denom >= chosen.num * f.denom) continue; // not smaller than the one held
            if (std::max(TJSCALED(width, f), TJSCALED(height, f)) >= atLeast) chosen = f;
        }
    ImageDecoder::Grey grey;
    grey.width = TJSCALED(width, chosen);
    grey.height = TJSCALED(height, chosen);
    grey.pixels.resize(static_cast<std::size_t>(grey.width) * grey.height);
    if (tjDecompress2(tj.h, b.data(), b.size(), grey.pixels.data(), grey.width, 0, grey.height, TJPF_GRAY,
                      TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
        return Failure{std::string("The JPEG picture is damaged or cut short: ") + tjGetErrorStr2(tj.h)};
    return std::optional<ImageDecoder::Grey>(std::move(grey));
}

struct PngSource {
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
    char message[160] = {};
};

void PngError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->bytes.size() - source->at) png_error(png, "the data ends early");
    std::memcpy(out, source->bytes.data() + source->at, count);
    source->at += count;
}

// libpng reports an error by jumping back to the setjmp of the call that is running. Every call
// into it that can fail sits in one of these functions, which hold nothing with a destructor.
bool PngReadInfo(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    return true;
}

// To 8-bit RGBA whatever the file holds: palettes and grey widened, transparency made alpha,
// 16-bit rounded to 8, an opaque alpha added where there is none.
bool PngReadAsRgba(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_get_image_width(png, info) * 4)
        png_error(png, "the rows do not widen to RGBA");
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

Result<void> ReadPng(const std::vector<std::uint8_t>& b, Header& header, std::vector<std::uint8_t>* pixels) {
    PngSource source{b};
    struct Handle {
        png_structp png = nullptr;
        png_infop info = nullptr;
        ~Handle() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    } h;
    h.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PngError, PngWarning);
    if (h.png) h.info = png_create_info_struct(h.png);
    if (!h.png || !h.info) return Failure{"The PNG decoder could not start"};
    png_set_read_fn(h.png, &source, PngRead);
    // Text and profile chunks are held whole in memory: a few megabytes is more than any picture
    // we show needs.
    png_set_chunk_malloc_max(h.png, 8u << 20);
    if (!PngReadInfo(h.png, h.info))
        return Failure{std::string("The PNG header is damaged: ") + source.message};
    header.width = png_get_image_width(h.png, h.info);
    header.height = png_get_image_height(h.png, h.info);
    if (!pixels) return {};
    if (auto within = WithinCaps(header); !within) return within;

    pixels->resize(std::size_t{header.width} * header.height * 4);
    std::vector<png_bytep> rows(header.height);
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = pixels->data() + y * header.width * 4;
    if (!PngReadAsRgba(h.png, h.info, rows.data()))
        return Failure{std::string("The PNG picture is damaged or cut short: ") + source.message};
    return {};
}

const char* WebPProblem(VP8StatusCode status) {
    switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return "it is cut short";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return "it uses a feature that is not supported";
    case VP8_STATUS_OUT_OF_MEMORY:
        return "out of memory";
    default:
        return "it is damaged";
    }
}

Result<void> ReadWebP(const std::vector<std::uint8_t>& b, Header& header, std::vector<std::uint8_t>* pixels) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return Failure{"The WebP decoder could not start"};
    const VP8StatusCode status = WebPGetFeatures(b.data(), b.size(), &config.input);
    if (status != VP8_STATUS_OK)
        return Failure{std::string("The WebP header cannot be read: ") + WebPProblem(status)};
    header.width = static_cast<std::uint32_t>(config.input.width);
    header.height = static_cast<std::uint32_t>(config.input.height);
    if (!pixels) return {};
    if (auto within = WithinCaps(header); !within) return within;
    if (config.input.has_animation)
        return Failure{"The WebP picture is animated; only still pictures are shown"};

    pixels->resize(std::size_t{header.width} * header.height * 4);
    // Into our buffer: the decoder refuses to write beyond its size whatever the data claims.
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels->data();
    config.output.u.RGBA.stride = static_cast<int>(header.width * 4);
    config.output.u.RGBA.size = pixels->size();
    const VP8StatusCode decoded = WebPDecode(b.data(), b.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (decoded != VP8_STATUS_OK)
        return Failure{std::string("The WebP picture cannot be decoded: ") + WebPProblem(decoded)};
    return {};
}

Result<void> Read(const std::vector<std::uint8_t>& bytes, Header& header, std::vector<std::uint8_t>* pixels) {
    const auto format = PictureHeader::Identify(bytes);
    if (!format) return Failure{format.error()};
    header.format = *format;
    try {
        switch (*format) {
        case Format::Jpeg:
            return ReadJpeg(bytes, header, pixels);
        case Format::Png:
            return ReadPng(bytes, header, pixels);
        case Format::WebP:
            return ReadWebP(bytes, header, pixels);
        }
    } catch (const std::bad_alloc&) {
        return Failure{"There is not enough memory to decode the picture"};
    }
    return Failure{"The picture format is not handled"};
}

} // namespace

Result<TexturePtr> ImageDecoder::Decode(const std::vector<std::uint8_t>& bytes) {
    Header header;
    std::vector<std::uint8_t> pixels;
    if (auto read = Read(bytes, header, &pixels); !read) return Failure{read.error()};
    auto texture = std::make_shared<Texture>();
    texture->SetPixels(static_cast<int>(header.width), static_cast<int>(header.height), std::move(pixels));
    return texture;
}

Result<ImageDecoder::Grey> ImageDecoder::DecodeGrey(const std::vector<std::uint8_t>& bytes, int atLeast) {
    if (auto format = PictureHeader::Identify(bytes); format && *format == Format::Jpeg) {
        try {
            auto jpeg = ReadJpegGrey(bytes, atLeast);
            if (!jpeg) return Failure{jpeg.error()};
            if (*jpeg) return std::move(**jpeg);
        } catch (const std::bad_alloc&) {
            return Failure{"There is not enough memory to decode the picture"};
        }
    }
    auto texture = Decode(bytes);
    if (!texture) return Failure{texture.error()};
    Grey grey;
    grey.width = (*texture)->width();
    grey.height = (*texture)->height();
    grey.pixels.resize(static_cast<std::size_t>(grey.width) * grey.height);
    const std::uint8_t* rgba = (*texture)->pixels().data();
    // The luma weights of JPEG's own colour transform, in 14-bit fixed point.
    for (std::size_t i = 0; i < grey.pixels.size(); ++i, rgba += 4)
        grey.pixels[i] =
            static_cast<std::uint8_t>((rgba[0] * 4899 + rgba[1] * 9617 + rgba[2] * 1868 + 8192) >> 14);
    return grey;
}

Result<ImageDecoder::Header> ImageDecoder::ReadHeader(const std::vector<std::uint8_t>& bytes) {
    Header header;
    if (auto read = Read(bytes, header, nullptr); !read) return Failure{read.error()};
    return header;
}

} // namespace Engine
