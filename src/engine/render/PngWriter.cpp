/*
 * Turns a texture's RGBA bytes into a PNG file through libpng. Write checks the picture, makes the
 * folder, opens the file and points one row pointer at each line of pixels, which WriteRows feeds
 * to libpng. An error jumps back into WriteRows, with its text kept in the PngSink, and Write then
 * removes the partial file.
 */
#include "engine/render/PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace Engine {
namespace {

struct PngSink {
    std::FILE* file = nullptr;
    char message[160] = {};
};

// libpng requires that an error handler does not return. The text is copied first, cut to 159
// characters.
void PngError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// libpng leaves by longjmp on an error: nothing here has a destructor.
bool WriteRows(png_structp png, png_infop info, const Texture& picture, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, static_cast<PngSink*>(png_get_error_ptr(png))->file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width()),
                 static_cast<png_uint_32>(picture.height()), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Screenshots are taken while the app runs: the fastest settings that still shrink flat UI
    // well.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

Result<void> PngWriter::Write(const std::string& path, const Texture& picture) {
    auto fail = [](std::string why) { return Failure{std::move(why)}; };
    if (picture.width() <= 0 || picture.height() <= 0) return fail("empty picture");
    // Widened before multiplying, so large sizes do not overflow an int; 100 pixels make 400
    // bytes.
    const std::size_t stride = static_cast<std::size_t>(picture.width()) * 4;
    if (picture.pixels().size() < stride * static_cast<std::size_t>(picture.height()))
        return fail("the picture holds fewer pixels than its size");
    auto parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);

    PngSink sink;
    sink.file = std::fopen(path.c_str(), "wb");
    if (!sink.file) return fail("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Lives here and not in WriteRows, because a longjmp would skip the vector's destructor.
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = const_cast<png_bytep>(picture.pixels().data() + y * stride);
    const bool written = png && info && WriteRows(png, info, picture, rows.data());
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show only now.
    const bool closed = std::fclose(sink.file) == 0;
    if (written && closed) return {};
    std::filesystem::remove(path, ec);
    return fail("cannot write " + path +
                (sink.message[0] ? std::string(": ") + sink.message : std::string()));
}

} // namespace Engine
