// graphics_picture: one picture drawn with every drawing call (all colours, both line styles,
// the three fonts at two sizes, rectangles, pixels, text clipped at the edges), saved as
// graphics-test-picture.png in the build directory (beside the fir binary) for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics.h"
#include "platform/png_writer.h"

TEST(GraphicsPicture, EveryCallIntoOnePicture)
{
    int driver = 0, mode;
    initgraph(&driver, &mode, "");
    for (int c = 0; c < 16; ++c) {
        setcolor(c);
        rectangle(10 + c * 38, 10, 40 + c * 38, 40);
        for (int y = 12; y < 39; y += 2) line(12 + c * 38, y, 38 + c * 38, y);
    }
    setcolor(15);
    setlinestyle(SOLID_LINE, 0, 1);
    for (int a = 0; a < 16; ++a) line(100, 150, 100 + (a - 8) * 10, a < 8 ? 60 : 240);
    setlinestyle(DASHED_LINE, 0, 1);
    setcolor(11);
    for (int a = 0; a < 16; ++a) line(260, 150, 260 + (a - 8) * 10, a < 8 ? 60 : 240);
    rectangle(340, 230, 620, 60);  // rows given bottom first
    setlinestyle(SOLID_LINE, 0, 1);
    for (int i = 0; i < 60; ++i) putpixel(350 + i * 4, 70 + (i % 5) * 3, i % 16);

    struct Sample { int font, size, colour; const char* text; };
    const Sample samples[] = {
        {DEFAULT_FONT, 1, 15, "Font 0: The quick brown fox jumps over the lazy dog 0123456789"},
        {DEFAULT_FONT, 2, 10, "Size 2: ABC xyz"},
        {TRIPLEX_FONT, 1, 9, "RECTANGULAR LOWPASS FILTER  triplex abc 0123"},
        {SANS_SERIF_FONT, 1, 4, "  ACTUAL FILTER   sans-serif abc 0123"},
        {TRIPLEX_FONT, 2, 14, "NORMALIZED Ag"},
        {SANS_SERIF_FONT, 2, 12, "W --> PI 4"},
    };
    int y = 250;
    for (const Sample& s : samples) {
        settextstyle(s.font, 0, s.size);
        setcolor(s.colour);
        moveto(20, y);
        outtext(s.text);
        outtext(" +more");  // continues where the last text ended
        y += 16 * s.size + 6;
    }
    settextstyle(DEFAULT_FONT, 0, 1);
    setcolor(10);
    moveto(410, 460);
    outtext("PRESS ANY KEY TO GO BACK........");
    settextstyle(TRIPLEX_FONT, 0, 1);
    moveto(-30, 440);
    outtext("CLIPPED LEFT");
    moveto(560, 440);
    outtext("CLIPPED RIGHT");
    moveto(300, 472);
    outtext("CLIPPED BOTTOM");

    std::string build_dir = FIR_BINARY;
    build_dir.erase(build_dir.rfind('/') + 1);
    std::string error;
    ASSERT_TRUE(platform::write_png(platform::screen(), build_dir + "graphics-test-picture.png", error)) << error;
}
