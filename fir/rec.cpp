// rec: the plot screens of the four designs.  Each opens the graphics screen, has the frame
// drawn, writes the two captions that name the window and the filter, and hands over to the
// trace of its window length's parity.  They differ in their caption texts alone.
#include "fir/fir.h"

// The two captions under the frame, in light blue triplex: the window, then the filter type.
static void captions(int mx, int my, const char* first, const char* second)
{
    settextstyle(1, 0, 1);
    setcolor(9);
    moveto(mx - 420, my / 2 + 115);
    outtext(first);
    moveto(mx - 429, my / 2 + 135);
    outtext(second);
}

void lpfrecgraph(short n, short k, short k1, short k2, float s, float u, float* x)
{
    int gdriver, gmode, mx, my;
    gdriver = 0;
    initgraph(&gdriver, &gmode, "");
    mx = getmaxx();
    my = getmaxy();
    if (n % 2 != 0) {
        line(mx, my);
        captions(mx, my, "RECTANGULAR ", "LOWPASS FILTER");
        odd(mx, my, pi, k2, k, s, u, x);
    } else {
        line(mx, my);
        captions(mx, my, "RECTANGULAR", "LOWPASS FILTER");
        even(mx, my, pi, k1, k, s, u, x);
    }
}

void hpfrecgraph(short n, short k, short k1, short k2, float s, float u, float* x)
{
    int gdriver, gmode, mx, my;
    gdriver = 0;
    initgraph(&gdriver, &gmode, "");
    mx = getmaxx();
    my = getmaxy();
    if (n % 2 != 0) {
        line(mx, my);
        captions(mx, my, "RECTANGULAR", "HIGHPASS FILTER");
        odd(mx, my, pi, k2, k, s, u, x);
    } else {
        line(mx, my);
        captions(mx, my, "RECTANGULAR'S", "HIGHPASS FILTER");
        even(mx, my, pi, k1, k, s, u, x);
    }
}

void bpfrecgraph(short n, short k, short k1, short k2, float s, float u, float* x)
{
    int gdriver, gmode, mx, my;
    gdriver = 0;
    initgraph(&gdriver, &gmode, "");
    mx = getmaxx();
    my = getmaxy();
    if (n % 2 != 0) {
        line(mx, my);
        captions(mx, my, "RECTANGULAR", "BANDPASS FILTER");
        odd(mx, my, pi, k2, k, s, u, x);
    } else {
        line(mx, my);
        captions(mx, my, "RECTANGULAR", "BANDPASS FILTER");
        even(mx, my, pi, k1, k, s, u, x);
    }
}

void brfrecgraph(short n, short k, short k1, short k2, float s, float u, float* x)
{
    int gdriver, gmode, mx, my;
    gdriver = 0;
    initgraph(&gdriver, &gmode, "");
    mx = getmaxx();
    my = getmaxy();
    if (n % 2 != 0) {
        line(mx, my);
        captions(mx, my, " RECTANGULAR", "BANDREJECT FILTER");
        odd(mx, my, pi, k2, k, s, u, x);
    } else {
        line(mx, my);
        captions(mx, my, "RECTANGULAR", "BANDREJECT FILTER");
        even(mx, my, pi, k1, k, s, u, x);
    }
}
