// png_writer: the canvas as an 8-bit paletted PNG (libpng), written safely over an existing file,
// and the numbered plot files of --save-plots.
#include "platform/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace platform {
namespace {

std::string plot_dir;  // empty: plots are not saved
int plots_saved = 0;
bool save_failed = false;
constexpr std::size_t message_capacity = 256;  // of libpng's error messages

std::string reason(int err) { return std::strerror(err); }

// libpng reports errors by longjmp; this frame holds nothing that needs destroying, so the jump
// back to its setjmp is safe.  Returns false and copies libpng's message into `message`.
bool encode(FILE* file, const Canvas& canvas, char* message, std::size_t message_size)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message,
        [](png_structp p, png_const_charp msg) {
            char* out = static_cast<char*>(png_get_error_ptr(p));
            std::snprintf(out, message_capacity, "%s", msg);
            png_longjmp(p, 1);
        },
        nullptr);
    if (!png) {
        std::snprintf(message, message_size, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!info) std::snprintf(message, message_size, "out of memory");
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, canvas_width, canvas_height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
    png_set_PLTE(png, info, colours, 16);
    // A paletted picture of few colours compresses best unfiltered.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < canvas_height; ++y) png_write_row(png, canvas.data() + y * canvas_width);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string directory_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// mkdir -p: creates every missing component of `dir`.
bool make_directories(const std::string& dir, std::string& error)
{
    for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        std::string part = dir.substr(0, pos);
        if (part.empty() || part.back() == '/') continue;
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            error = "cannot create " + part + ": " + reason(errno);
            return false;
        }
    }
    return true;
}

}  // namespace

bool write_png(const Canvas& canvas, const std::string& path, std::string& error)
{
    // The temporary file is new (O_EXCL) and never a symlink, and rename() replaces the target
    // itself: an existing file or symlink there is replaced, never written through.
    std::string dir = directory_of(path);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir + "/.fir-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".png.tmp";
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = reason(errno);
        return false;
    }
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        error = reason(errno);
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    char message[message_capacity] = "";
    bool ok = encode(file, canvas, message, sizeof message);
    if (!ok) error = message;
    errno = 0;
    if (std::fflush(file) != 0 || std::ferror(file)) {
        if (ok) error = reason(errno ? errno : EIO);
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        error = reason(errno);
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        error = reason(errno);
        ok = false;
    }
    if (!ok) unlink(temp.c_str());
    return ok;
}

bool set_plot_directory(const std::string& dir, std::string& error)
{
    if (dir.empty()) {
        error = "no directory given";
        return false;
    }
    if (!make_directories(dir, error)) return false;
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) {
        error = reason(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = reason(ENOTDIR);
        return false;
    }
    // Writable in fact, not only by its mode bits: create and remove a probe file.
    std::string probe = dir + "/.fir-probe-" + std::to_string(getpid());
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write in it: " + reason(errno);
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    plot_dir = dir;
    plots_saved = 0;
    save_failed = false;
    return true;
}

void save_plot(const Canvas& canvas)
{
    if (plot_dir.empty()) return;
    char name[32];
    std::snprintf(name, sizeof name, "plot-%03d.png", ++plots_saved);
    std::string path = plot_dir + (plot_dir.back() == '/' ? "" : "/") + name;
    std::string error;
    if (!write_png(canvas, path, error)) {
        std::cerr << "fir: cannot write " << path << ": " << error << std::endl;
        save_failed = true;
    }
}

bool plot_save_failed()
{
    return save_failed;
}

void stop_saving_plots()
{
    plot_dir.clear();
    plots_saved = 0;
    save_failed = false;
}

}  // namespace platform
