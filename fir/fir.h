// fir: what the units of the classic program share: the design functions, the plot screen
// functions, the frame and the two traces, and the amplitude-response sum they all evaluate.
#pragma once

#include <cstddef>
#include <iostream>

#include "designs/design_record.h"
#include "platform/classic/console.h"
#include "platform/classic/graphics.h"
#include "platform/classic/key_wait.h"

using std::cout;
using std::endl;

// pi as the program knows it: the single-precision value nearest to pi, 3.1415927
// (3.14159274101257324, about 8.74e-8 above pi).  Every use of pi in the program is this value.
extern const float pi;

// The dialogue: menu loop, parameter screens, design calls and the farewell (main.cpp).
void dialogue();

// Designs (func.cpp).  b: centre index, overwritten (the value passed in is not read);
// n: window length, 0 to 200; u: cutoff (band filters: lower cutoff) and l: upper cutoff, both
// in radians as typed; q: desired impulse response, x: coefficients, r: window, 200 floats each.
void lpfrec(float pi, short b, short n, float u, float* q, float* x, float* r);
void hpfrec(float pi, short b, short n, float u, float* q, float* x, float* r);
void bpfrec(float pi, short b, short n, float l, float u, float* q, float* x, float* r);
void brfrec(float pi, short b, short n, float l, float u, float* q, float* x, float* r);

// The amplitude-response sum (sums.cpp) at frequency z (normalised radians) of the
// coefficients x with centre index k, summed over i = 0 .. last: odd lengths add the centre
// sample x[k] once (last = k2), even lengths take the sum alone (last = k1).  Shared by the
// peak search and the traces, so that a frequency both grids contain gives the same bits.
float oddsum(float z, short k2, short k, const float* x);
float evensum(float z, short k1, short k, const float* x);

// The same sums at count frequencies z[0 .. count - 1] at once (vector_sums.cpp), into a[0 ..
// count - 1]: a[j] is oddsum or evensum at z[j], bit for bit, however the cosines were taken.
// sum_lanes says how many cosines are taken at a time (8 or 4 with the vector math library, 1
// with the scalar cos); use_sum_lanes chooses another width the machine has (false if it has
// not), for the tests and the benchmarks.
void oddsums(const float* z, std::size_t count, short k2, short k, const float* x, float* a);
void evensums(const float* z, std::size_t count, short k1, short k, const float* x, float* a);
int sum_lanes();
bool use_sum_lanes(int lanes);

// The same sums on a whole frequency grid (grid.cpp): z = 0, step, 2 step, ... <= pi, z
// accumulating in single precision, as the passes step it; step is 0.0004 (the peak search's
// grid) or 0.0005 (the scale search's).  sumgrids evaluates a design's sums on both grids, each
// distinct frequency once, shared out over the cores; oddgrid and evengrid return them: element
// j is oddsum or evensum, bit for bit, at the j-th frequency.  The values stay valid until the
// next design, or a call with other coefficients.
void sumgrids(float pi, short n, short k, short k1, short k2, const float* x);
const float* oddgrid(float pi, double step, short k2, short k, const float* x);
const float* evengrid(float pi, double step, short k1, short k, const float* x);

// Plot screens (rec.cpp): open the graphics screen, draw the frame and the captions, and hand
// over to odd or even.  s: peak amplitude, the reference of the gain; u: cutoff as typed.
void lpfrecgraph(short n, short k, short k1, short k2, float s, float u, float* x);
void hpfrecgraph(short n, short k, short k1, short k2, float s, float u, float* x);
void bpfrecgraph(short n, short k, short k1, short k2, float s, float u, float* x);
void brfrecgraph(short n, short k, short k1, short k2, float s, float u, float* x);

// The frame and axes (graph.cpp); mx, my: largest column and row of the screen.
void line(int mx, int my);
// The response traces (graph.cpp), with the key wait that ends the plot.
void odd(int mx, int my, float pi, short k2, short k, float s, float u, float* x);
void even(int mx, int my, float pi, short k1, short k, float s, float u, float* x);
