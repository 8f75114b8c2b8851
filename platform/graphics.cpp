// graphics: STUB until the graphics layer lands.
#include "platform/graphics.h"
#include "platform/display.h"
#include "platform/png_writer.h"

namespace platform {
static Canvas the_screen;
static bool open_plot = false;
static int colour = 15;
Canvas& screen() { return the_screen; }
bool plot_open() { return open_plot; }
void plot_complete() { display().show(the_screen); save_plot(the_screen); }
void plot_dismissed() { open_plot = false; display().plot_ends(); }
}  // namespace platform

using platform::the_screen;
void initgraph(int*, int*, const char*) { the_screen.clear(0); platform::open_plot = true; platform::colour = 15; platform::display().plot_begins(the_screen); }
int getmaxx() { return platform::canvas_width - 1; }
int getmaxy() { return platform::canvas_height - 1; }
void setcolor(int c) { platform::colour = c; }
void setlinestyle(int, unsigned, int) {}
void settextstyle(int, int, int) {}
void moveto(int, int) {}
void outtext(const char*) {}
void line(int x1, int y1, int x2, int y2) { if (x1 == x2) for (int y = y1; y <= y2; y++) the_screen.set(x1, y, platform::colour); else if (y1 == y2) for (int x = x1; x <= x2; x++) the_screen.set(x, y1, platform::colour); }
void rectangle(int l, int t, int r, int b) { line(l, t, r, t); line(l, b, r, b); line(l, b < t ? b : t, l, b < t ? t : b); line(r, b < t ? b : t, r, b < t ? t : b); }
void putpixel(int x, int y, int c) { the_screen.set(x, y, c); platform::display().canvas_changed(the_screen); }
