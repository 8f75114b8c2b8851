// png_io: paletted PNG files for the image tests, through libpng.
#include "support/png_io.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace fir_test {

namespace {
struct File {
    std::FILE* f;
    ~File() { if (f) std::fclose(f); }
};
}  // namespace

bool read_indexed_png(const std::string& path, IndexedImage& image, std::string& error)
{
    File file{std::fopen(path.c_str(), "rb")};
    if (!file.f) {
        error = "cannot open " + path;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "out of memory";
        return false;
    }
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "not a readable PNG: " + path;
        return false;
    }
    png_init_io(png, file.f);
    png_read_info(png, info);
    const int colour_type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (colour_type != PNG_COLOR_TYPE_PALETTE || depth != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + ": colour type " + std::to_string(colour_type) + ", depth " + std::to_string(depth) +
                " (want a palette of depth 8)";
        return false;
    }
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    image.palette.clear();
    for (int i = 0; i < count; i++) image.palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    for (int y = 0; y < image.height; y++) rows.push_back(image.pixels.data() + static_cast<std::size_t>(y) * image.width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool write_indexed_png(const std::string& path, const platform::Canvas& canvas, std::string& error)
{
    File file{std::fopen(path.c_str(), "wb")};
    if (!file.f) {
        error = "cannot create " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "cannot write " + path;
        return false;
    }
    png_init_io(png, file.f);
    png_set_IHDR(png, info, platform::canvas_width, platform::canvas_height, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[16];
    for (int i = 0; i < 16; i++)
        entries[i] = {platform::palette[i].r, platform::palette[i].g, platform::palette[i].b};
    png_set_PLTE(png, info, entries, 16);
    png_write_info(png, info);
    for (int y = 0; y < platform::canvas_height; y++)
        png_write_row(png, const_cast<png_bytep>(canvas.data() + static_cast<std::size_t>(y) * platform::canvas_width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace fir_test
