// png: the canvas written as a paletted PNG and read back with libpng; replacing files and
// symlinks; the plot directory of --save-plots with its numbered files and its errors.
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <sys/sysmacros.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/messages.h"
#include "platform/files/plot_files.h"
#include "platform/encode/png_writer.h"
#include "support/png_io.h"
#include "support/temp_dir.h"

namespace {

using platform::Canvas;
using fir_test::TempDir;

using Decoded = fir_test::IndexedImage;

// Reads a plot back with libpng; only an 8-bit paletted PNG (colour type 3) is accepted.
bool decode(const std::string& path, Decoded& out)
{
    std::string error;
    bool ok = fir_test::read_indexed_png(path, out, error);
    if (!ok) ADD_FAILURE() << error;
    return ok;
}

Canvas every_colour()
{
    Canvas c;
    for (int y = 0; y < platform::canvas_height; ++y)
        for (int x = 0; x < platform::canvas_width; ++x) c.set(x, y, (x / 7 + y / 5 + x * y) % 16);
    return c;
}

TEST(Png, RoundTripThroughLibpng)
{
    TempDir dir;
    Canvas canvas = every_colour();
    std::string error;
    ASSERT_TRUE(platform::write_png(canvas, dir.path() + "/p.png", error)) << error;
    Decoded d;
    ASSERT_TRUE(decode(dir.path() + "/p.png", d));
    EXPECT_EQ(d.width, 640);
    EXPECT_EQ(d.height, 480);
    const unsigned expected_palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                           0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                           0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    ASSERT_EQ(d.palette.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        unsigned rgb = d.palette[i].r << 16 | d.palette[i].g << 8 | d.palette[i].b;
        EXPECT_EQ(rgb, expected_palette[i]) << "palette entry " << i;
    }
    ASSERT_EQ(d.pixels.size(), 640u * 480u);
    EXPECT_TRUE(std::equal(d.pixels.begin(), d.pixels.end(), canvas.data()));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"p.png"}) << "no temporary file is left";
    struct stat st;
    ASSERT_EQ(stat((dir.path() + "/p.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777 & ~0644, 0u);
}

TEST(Png, ReplacesAFileAndFollowsASymlinkToTheFileItNames)
{
    TempDir dir;
    std::string target = dir.path() + "/plot.png", elsewhere = dir.path() + "/elsewhere";
    std::ofstream(target) << "old contents, longer than nothing";
    std::ofstream(elsewhere) << "replaced through the link";
    std::string error;
    Canvas canvas = every_colour();
    ASSERT_TRUE(platform::write_png(canvas, target, error)) << error;
    Decoded d;
    ASSERT_TRUE(decode(target, d));
    EXPECT_TRUE(std::equal(d.pixels.begin(), d.pixels.end(), canvas.data()));

    std::string link = dir.path() + "/link.png";
    ASSERT_EQ(symlink("elsewhere", link.c_str()), 0);
    ASSERT_TRUE(platform::write_png(canvas, link, error)) << error;
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    Decoded through;
    ASSERT_TRUE(decode(elsewhere, through)) << "the file the link names holds the picture";
    EXPECT_TRUE(std::equal(through.pixels.begin(), through.pixels.end(), canvas.data()));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"elsewhere", "link.png", "plot.png"}));
}

// A character device or a FIFO named as the output is written in place, as the shell's > would,
// and stays what it is (a rename over /dev/null, as root, left a regular file in its place).
TEST(Png, ADeviceOrAFifoIsWrittenInPlace)
{
    TempDir dir;
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader's end is open before the program looks (a FIFO that no process reads is
    // refused, not waited on), and a second writer's end keeps the reader from seeing the end
    // of the stream before the program has written.
    const int read_end = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(read_end, 0);
    const int held = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(held, 0);
    fcntl(read_end, F_SETFL, fcntl(read_end, F_GETFL) & ~O_NONBLOCK);
    std::string received;
    std::thread reader([&] {
        char buf[4096];
        for (ssize_t n; (n = read(read_end, buf, sizeof buf)) > 0;) received.append(buf, static_cast<std::size_t>(n));
    });
    std::string error;
    EXPECT_TRUE(platform::write_png(Canvas(), fifo, error)) << error;
    close(held);
    reader.join();
    close(read_end);
    EXPECT_EQ(received.substr(1, 3), "PNG");
    struct stat st;
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // the null device, made here (tests run as root in CI; elsewhere mknod is not allowed)
    const std::string null = dir.path() + "/null";
    if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod: not allowed here";
    EXPECT_TRUE(platform::write_png(Canvas(), null, error)) << error;
    ASSERT_EQ(stat(null.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device was replaced";
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"fifo", "null"}));  // no temporary left
}

TEST(Png, FailuresSayWhy)
{
    TempDir dir;
    struct Case { std::string path, reason; };
    const Case cases[] = {
        {dir.path() + "/missing/p.png", "No such file or directory"},
        {"/dev/null/p.png", "Not a directory"},
        {dir.path(), "Is a directory"},  // rename cannot put a file over a directory
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::write_png(Canvas(), c.path, error)) << c.path;
        EXPECT_EQ(error, c.reason) << c.path;
    }
    // A write that fails half way (a full disk; here the file-size limit) names the system's
    // reason, not the encoder's bare "Write Error", and leaves no file behind.
    std::string path = dir.path() + "/big.png";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        bool ok = platform::write_png(every_colour(), path, error);
        _exit(!ok && error == "File too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reason is not the system's";
    EXPECT_TRUE(dir.entries().empty()) << "no temporary file is left";
}

// The complete plot number `number` of the canvas, as graphics hands it to the outputs.
void complete(platform::Output& files, const Canvas& canvas, int number)
{
    platform::Plot plot;
    plot.number = number;
    plot.canvas = &canvas;
    files.plot_complete(plot);
}

std::unique_ptr<platform::Output> plot_files(const std::string& dir)
{
    std::string error;
    std::unique_ptr<platform::Output> files = platform::make_plot_files(dir, error);
    EXPECT_TRUE(files) << error;
    return files;
}

TEST(PlotDirectory, CreatedWhenMissingAndNumberedByThePlot)
{
    TempDir dir;
    std::string plots = dir.path() + "/a/b/plots";
    std::unique_ptr<platform::Output> files = plot_files(plots);
    ASSERT_TRUE(files);
    struct stat st;
    ASSERT_EQ(stat(plots.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    Canvas first, second;
    first.set(1, 1, 3);
    second.set(2, 2, 14);
    complete(*files, first, 1);
    complete(*files, second, 2);
    Decoded d1, d2;
    ASSERT_TRUE(decode(plots + "/plot-001.png", d1));
    ASSERT_TRUE(decode(plots + "/plot-002.png", d2));
    EXPECT_EQ(d1.pixels[1 * 640 + 1], 3);
    EXPECT_EQ(d2.pixels[2 * 640 + 2], 14);

    // An existing directory is accepted as it is, and an existing file is replaced.
    files = plot_files(plots + "/");
    ASSERT_TRUE(files);
    complete(*files, second, 1);
    ASSERT_TRUE(decode(plots + "/plot-001.png", d1));
    EXPECT_EQ(d1.pixels[2 * 640 + 2], 14);
    complete(*files, first, 1000);
    EXPECT_TRUE(decode(plots + "/plot-1000.png", d1)) << "numbers beyond 999 take more digits";
    DIR* d = opendir(plots.c_str());
    int files_there = 0;
    while (dirent* e = readdir(d)) files_there += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(files_there, 3);
}

TEST(PlotDirectory, RefusedWhenItCannotBeADirectoryOrWritten)
{
    TempDir dir;
    std::string file = dir.path() + "/file";
    std::ofstream(file) << "x";
    struct Case { std::string path, reason; };
    const Case cases[] = {
        {"/dev/null/x", "cannot create /dev/null/x: Not a directory"},
        {file, "Not a directory"},
        {file + "/sub", "cannot create " + file + "/sub: Not a directory"},
        {"", "no directory given"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::make_plot_files(c.path, error)) << c.path;
        EXPECT_EQ(error, c.reason) << c.path;
    }
}

TEST(PlotDirectory, AFailedSaveIsReportedAndTheRunGoesOn)
{
    TempDir dir;
    std::string plots = dir.path() + "/plots";
    std::unique_ptr<platform::Output> files = plot_files(plots);
    ASSERT_TRUE(files);
    ASSERT_EQ(rmdir(plots.c_str()), 0);
    platform::reset_messages();
    testing::internal::CaptureStderr();
    complete(*files, Canvas(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "fir: cannot write " + plots + "/plot-001.png: No such file or directory\n");
    EXPECT_TRUE(platform::run_failed()) << "the run is to end as a failure";
    ASSERT_EQ(mkdir(plots.c_str(), 0755), 0);
    complete(*files, Canvas(), 2);
    Decoded d;
    EXPECT_TRUE(decode(plots + "/plot-002.png", d));
    platform::reset_messages();
}

}  // namespace
