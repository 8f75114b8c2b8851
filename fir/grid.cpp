// grid: the amplitude sums of a design on its frequency grids, each distinct frequency
// evaluated once and the evaluations shared out over the helper threads (platform/system).
//
// A plot reads the sum on two grids, z = 0, step, 2 step, ... <= pi with z accumulating in
// single precision: step 0.0004 (7854 frequencies: the peak search, and the drawing pass of an
// even length) and step 0.0005 (6284: the scale search, and the drawing pass of an odd length).
// Each design has both evaluated at once as its peak search begins (sumgrids), a frequency that
// both grids hold once; its passes then read the stored values (oddgrid, evengrid), which are
// evaluated there and then should a pass ask for coefficients that were not evaluated last.
// Nothing is kept from one design for the next.  Every value is the sum's own result (oddsum
// or evensum at that z, bit for bit, as oddsums and evensums give it), whichever thread
// computed it, so a pass reads the very bits it would
// have computed itself, and it still scans them one by one in its own order: every comparison,
// tie and NaN goes as it would without the store.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "fir/fir.h"
#include "platform/system/helper_threads.h"

namespace {

// The steps of the design's grids: the peak search's and the scale search's.
const double design_steps[] = {0.0004, 0.0005};

std::uint32_t bits(float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// What the values of a grid depend on besides its step: the form of the sum, its last index and
// centre, pi (where the grid ends) and the coefficients the sum reads (x[0] .. x[last], and
// x[k] in the odd form), all as bits, so that a NaN or the sign of a zero counts.
struct Key {
    bool odd = false;
    short last = -1, k = 0;
    std::uint32_t pi = 0;
    std::vector<std::uint32_t> x;

    bool operator==(const Key& o) const
    {
        return odd == o.odd && last == o.last && k == o.k && pi == o.pi && x == o.x;
    }
};

Key key_of(bool odd, float pi, short last, short k, const float* x)
{
    Key key;
    key.odd = odd;
    key.last = last;
    key.k = k;
    key.pi = bits(pi);
    for (int i = 0; i <= last; i++) key.x.push_back(bits(x[i]));
    if (odd) key.x.push_back(bits(x[k]));
    return key;
}

// The frequencies of a grid, stepped exactly as the passes step them.
std::vector<float> frequencies(float pi, double step)
{
    std::vector<float> z;
    for (float f = 0; f <= pi; f = f + step) z.push_back(f);
    return z;
}

// How many parts share `cosines` cosines: waking a helper and waiting for it costs some
// thousands of cosines, so each part gets at least 32,768 of them; the pool cuts the count to
// the cores this process may run on.
unsigned parts_for(std::size_t cosines)
{
    return static_cast<unsigned>(std::min<std::size_t>(8, cosines / 32768 + 1));
}

// One grid's values, A(z) at each of its frequencies in grid order.
struct Grid {
    double step;
    std::vector<float> a;
};

// The grids of the design asked for last.
struct Store {
    bool valid = false;
    Key key;
    std::vector<Grid> grids;
};
Store kept;

// Evaluates the sum of the kept key on the grids of `steps` and adds them to the store.
void evaluate(const std::vector<double>& steps, float pi, const float* x)
{
    const Key& key = kept.key;
    // Every grid rises strictly, so their distinct frequencies are their merge, once each.
    std::vector<std::vector<float>> z;
    std::vector<float> distinct, merged;
    for (double step : steps) {
        z.push_back(frequencies(pi, step));
        merged.clear();
        std::merge(distinct.begin(), distinct.end(), z.back().begin(), z.back().end(), std::back_inserter(merged));
        merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
        distinct.swap(merged);
    }

    // The threads take the frequencies 128 at a time, each block the next one nobody has taken,
    // so that a thread the machine runs late leaves its share to the others; each value is
    // written once, by the thread that took its block.
    std::vector<float> a(distinct.size());
    const std::size_t count = distinct.size(), block = 128;
    const std::size_t terms = static_cast<std::size_t>(std::max(0, key.last + 1));
    std::atomic<std::size_t> next{0};
    platform::run_parts(parts_for(count * terms), [&](unsigned) {
        for (std::size_t first; (first = next.fetch_add(block)) < count;) {
            const std::size_t n = std::min(block, count - first);
            if (key.odd)
                oddsums(distinct.data() + first, n, key.last, key.k, x, a.data() + first);
            else
                evensums(distinct.data() + first, n, key.last, key.k, x, a.data() + first);
        }
    });

    for (std::size_t g = 0; g < steps.size(); g++) {
        Grid grid{steps[g], std::vector<float>(z[g].size())};
        std::size_t at = 0;  // where z[g][i] stands among the distinct frequencies
        for (std::size_t i = 0; i < z[g].size(); i++) {
            while (distinct[at] != z[g][i]) at++;
            grid.a[i] = a[at];
        }
        kept.grids.push_back(std::move(grid));
    }
}

// The store made anew for `key`, with the design's grids and the grid of `step`.
void evaluate_design(Key key, float pi, double step, const float* x)
{
    kept.valid = false;
    kept.key = std::move(key);
    kept.grids.clear();
    std::vector<double> steps(std::begin(design_steps), std::end(design_steps));
    if (std::find(steps.begin(), steps.end(), step) == steps.end()) steps.push_back(step);
    evaluate(steps, pi, x);
    kept.valid = true;
}

const float* grid(bool odd, float pi, double step, short last, short k, const float* x)
{
    Key key = key_of(odd, pi, last, k, x);
    if (!kept.valid || !(kept.key == key)) evaluate_design(std::move(key), pi, step, x);
    for (const Grid& g : kept.grids)
        if (g.step == step) return g.a.data();
    evaluate({step}, pi, x);
    return kept.grids.back().a.data();
}

}  // namespace

void sumgrids(float pi, short n, short k, short k1, short k2, const float* x)
{
    bool odd = n % 2 != 0;
    short last = odd ? k2 : k1;
    evaluate_design(key_of(odd, pi, last, k, x), pi, design_steps[0], x);
}

const float* oddgrid(float pi, double step, short k2, short k, const float* x)
{
    return grid(true, pi, step, k2, k, x);
}

const float* evengrid(float pi, double step, short k1, short k, const float* x)
{
    return grid(false, pi, step, k1, k, x);
}
