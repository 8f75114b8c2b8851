// designer_test: the designer's numbers against scipy.signal's (tests/data/designer, written by
// tests/tools/designer_vectors.py): the windows and I0, the window-method designs, the true
// response, the figures; the designs it refuses; and the readers of coefficient files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/coefficient_formats.h"
#include "formats/response_csv.h"
#include "analysis/figures.h"
#include "analysis/response.h"
#include "analysis/fourier.h"
#include "methods/window_design.h"
#include "methods/windows.h"
#include "support/temp_dir.h"

namespace {

using namespace methods;
using namespace analysis;
using namespace formats;
using fir_test::TempDir;

// One block of a vector file: its head line's words, then its value lines.
struct Block {
    std::vector<std::string> head;
    std::vector<std::vector<double>> rows;
};

std::vector<Block> blocks(const std::string& file, const std::string& kind)
{
    std::ifstream in(std::string(FIR_TEST_DATA) + "/designer/" + file);
    EXPECT_TRUE(in) << file;
    std::vector<Block> out;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (std::isalpha(static_cast<unsigned char>(w[0][0]))) {
            inside = w[0] == kind;
            if (inside) out.push_back(Block{w, {}});
            continue;
        }
        if (!inside) continue;
        std::vector<double> row;
        for (const std::string& s : w) row.push_back(std::strtod(s.c_str(), nullptr));
        out.back().rows.push_back(row);
    }
    return out;
}

std::vector<double> numbers(const std::string& list)
{
    std::vector<double> v;
    std::istringstream in(list);
    for (std::string s; std::getline(in, s, ',');) v.push_back(std::strtod(s.c_str(), nullptr));
    return v;
}

// A request from the words TYPE TAPS WINDOW SCALE FS CUTOFFS (FS 0: cutoffs as fractions of
// Nyquist), the way fir design turns Hz into fractions: f / (FS / 2).
DesignRequest request_of(const std::vector<std::string>& w)
{
    DesignRequest r;
    EXPECT_TRUE(parse_filter_type(w[1], r.type));
    r.taps = std::stoi(w[2]);
    EXPECT_TRUE(parse_window(w[3], r.window)) << w[3];
    r.scale = w[4] == "1";
    const double fs = std::strtod(w[5].c_str(), nullptr);
    for (double c : numbers(w[6])) r.cutoffs.push_back(fs == 0 ? c : c / (0.5 * fs));
    return r;
}

std::string name_of(const Block& b)
{
    std::string s;
    for (std::size_t i = 1; i < b.head.size(); i++) s += b.head[i] + " ";
    return s;
}

TEST(DesignerWindows, EqualScipyGetWindow)
{
    const std::vector<Block> windows = blocks("windows.txt", "window");
    ASSERT_GT(windows.size(), 40u);
    for (const Block& b : windows) {
        Window w;
        ASSERT_TRUE(parse_window(b.head[1], w)) << b.head[1];
        const int n = std::stoi(b.head[2]);
        const std::vector<double> got = window_values(w, n);
        ASSERT_EQ(got.size(), b.rows.size()) << name_of(b);
        for (int i = 0; i < n; i++) EXPECT_NEAR(got[i], b.rows[i][0], 1e-14) << name_of(b) << " at " << i;
    }
}

TEST(DesignerWindows, BesselI0EqualsScipy)
{
    std::ifstream in(std::string(FIR_TEST_DATA) + "/designer/windows.txt");
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("i0 ", 0) != 0) continue;
        std::istringstream words(line.substr(3));
        double x = 0, want = 0;
        words >> x >> want;
        EXPECT_NEAR(bessel_i0(x) / want, 1.0, 1e-14) << "x = " << x;
        count++;
    }
    EXPECT_GT(count, 5);
}

TEST(DesignerWindows, NamesReadAndWrittenAlike)
{
    const struct {
        const char* text;
        bool ok;
        const char* name;
    } cases[] = {{"rectangular", true, "rectangular"}, {"hamming", true, "hamming"},   {"hann", true, "hann"},
                 {"blackman", true, "blackman"},       {"kaiser:8", true, "kaiser:8"},  {"kaiser:0", true, "kaiser:0"},
                 {"kaiser:8.60", true, "kaiser:8.6"},  {"kaiser:700", true, "kaiser:700"},
                 {"kaiser:", false, ""},               {"kaiser:-1", false, ""},        {"kaiser:701", false, ""},
                 {"kaiser:nan", false, ""},            {"kaiser:8x", false, ""},        {"kaiser", false, ""},
                 {"Hamming", false, ""},               {"boxcar", false, ""},           {"", false, ""}};
    for (const auto& c : cases) {
        Window w;
        ASSERT_EQ(parse_window(c.text, w), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(window_name(w), c.name) << c.text;
        }
    }
}

TEST(DesignerDesign, EqualsScipyFirwin)
{
    const std::vector<Block> designs = blocks("designs.txt", "design");
    ASSERT_GT(designs.size(), 70u);
    for (const Block& b : designs) {
        const DesignRequest r = request_of(b.head);
        std::vector<double> got;
        std::string problem;
        ASSERT_TRUE(design(r, got, problem)) << name_of(b) << problem;
        ASSERT_EQ(got.size(), b.rows.size()) << name_of(b);
        for (std::size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], b.rows[i][0], 1e-12) << name_of(b) << " tap " << i;
    }
}

TEST(DesignerDesign, RefusesWhatHasNoFilter)
{
    const struct {
        FilterType type;
        int taps;
        std::vector<double> cutoffs;
        const char* window;
        const char* says;
    } cases[] = {
        {FilterType::highpass, 20, {0.5}, "rectangular", "odd number of taps (an even one has a zero at Nyquist): try 21"},
        {FilterType::bandstop, 64, {0.2, 0.4}, "hamming", "try 65"},
        {FilterType::lowpass, 0, {0.5}, "rectangular", "from 1 to 65535"},
        {FilterType::lowpass, 65536, {0.5}, "rectangular", "from 1 to 65535"},
        {FilterType::lowpass, 21, {0.0}, "rectangular", "above 0 and below Nyquist"},
        {FilterType::lowpass, 21, {1.0}, "rectangular", "above 0 and below Nyquist"},
        {FilterType::lowpass, 20, {0.2, 0.4}, "rectangular", "passes Nyquist needs an odd number of taps"},
        {FilterType::lowpass, 21, {0.2, 0.4, 0.3}, "rectangular", "the cutoffs must rise"},
        {FilterType::bandpass, 21, {0.2}, "rectangular", "takes two cutoffs"},
        {FilterType::bandpass, 21, {0.4, 0.2}, "rectangular", "must rise"},
        {FilterType::bandpass, 21, {0.4, 0.4}, "rectangular", "must rise"},
        {FilterType::lowpass, 2, {0.5}, "hann", "hann window of 2 taps is zero at both"},
        {FilterType::lowpass, 2, {0.5}, "blackman", "blackman window of 2 taps"},
    };
    for (const auto& c : cases) {
        DesignRequest r;
        r.type = c.type;
        r.taps = c.taps;
        r.cutoffs = c.cutoffs;
        ASSERT_TRUE(parse_window(c.window, r.window));
        std::vector<double> taps;
        std::string problem;
        EXPECT_FALSE(design(r, taps, problem)) << c.says;
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
}

TEST(DesignerResponse, EqualsScipyFreqz)
{
    const std::vector<Block> responses = blocks("responses.txt", "response");
    ASSERT_GE(responses.size(), 5u);
    for (const Block& b : responses) {
        const DesignRequest r = request_of(b.head);
        const int points = std::stoi(b.head[7]);
        const Response got = frequency_response(design_taps(r), points);
        ASSERT_EQ(got.magnitude.size(), b.rows.size()) << name_of(b);
        const double fs = std::strtod(b.head[5].c_str(), nullptr);
        const double nyquist = fs == 0 ? 1 : fs / 2;
        for (std::size_t k = 0; k < b.rows.size(); k++) {
            const double f = b.rows[k][0], m = b.rows[k][1], p = b.rows[k][2];
            EXPECT_NEAR(got.frequency[k] * nyquist, f, 1e-12 * nyquist) << name_of(b) << " point " << k;
            EXPECT_NEAR(got.magnitude[k], m, 1e-9 * m + 1e-15) << name_of(b) << " point " << k;
            // The phase of a response that is zero to within rounding (an even length's
            // Nyquist) is the angle of rounding errors: not compared.  Where H is real to within
            // rounding, the sign of a rounding-level imaginary part picks +pi or -pi: the phases
            // are compared modulo whole turns.
            if (m > 1e-12) {
                const double turns = std::remainder(got.phase[k] - p, 2 * M_PI);
                EXPECT_NEAR(turns, 0, 1e-9 * std::max(1.0, std::fabs(p))) << name_of(b) << " point " << k;
            }
        }
    }
}

// Taps longer than the transform are folded; the response at the transform's points must be the
// direct sum's.
TEST(DesignerResponse, FoldedTapsGiveTheDirectSum)
{
    std::vector<double> taps(1000);
    for (std::size_t i = 0; i < taps.size(); i++) taps[i] = std::sin(0.37 * i) / (1.0 + i);
    const int points = 9;
    const Response r = frequency_response(taps, points);
    for (int k = 0; k < points; k++) {
        const double w = M_PI * k / (points - 1);
        double re = 0, im = 0;
        for (std::size_t i = 0; i < taps.size(); i++) {
            re += taps[i] * std::cos(w * i);
            im -= taps[i] * std::sin(w * i);
        }
        EXPECT_NEAR(r.re[k], re, 1e-12) << k;
        EXPECT_NEAR(r.im[k], im, 1e-12) << k;
    }
}

// Small designs are summed directly and large ones transformed (above direct_sum_limit taps
// times points): a response at 2 P - 1 points holds every point of the one at P, so each pair
// below puts the same frequencies on both sides of the limit, taps longer than the transform
// (folded) among them.  They agree within rounding of the sum of |h|.
TEST(DesignerResponse, TheDirectSumAndTheTransformAgreeAcrossTheLimit)
{
    struct Pair {
        int taps, points;  // taps x points below the limit; taps x (2 points - 1) above it
    };
    for (const Pair c : {Pair{300, 2049}, Pair{2500, 257}, Pair{600, 1025}}) {
        ASSERT_LE(static_cast<double>(c.taps) * c.points, direct_sum_limit) << c.taps << " taps";
        ASSERT_GT(static_cast<double>(c.taps) * (2 * c.points - 1), direct_sum_limit) << c.taps << " taps";
        std::vector<double> taps(static_cast<std::size_t>(c.taps));
        double size = 0;
        for (std::size_t i = 0; i < taps.size(); i++) {
            taps[i] = std::sin(0.37 * i + 0.2) / (1.0 + 0.01 * i);
            size += std::fabs(taps[i]);
        }
        const Response small = frequency_response(taps, c.points), large = frequency_response(taps, 2 * c.points - 1);
        for (int k = 0; k < c.points; k++) {
            const std::string what = std::to_string(c.taps) + " taps, point " + std::to_string(k);
            ASSERT_NEAR(small.re[k], large.re[2 * k], 1e-14 * size) << what;
            ASSERT_NEAR(small.im[k], large.im[2 * k], 1e-14 * size) << what;
            ASSERT_EQ(small.frequency[k], large.frequency[2 * k]) << what;
        }
    }
}

// The response file written in pieces on the helper threads is the whole text made at once,
// byte for byte, with and without the quantised columns, for a response of many pieces and one of
// a single short piece.
TEST(DesignerResponse, TheFileWrittenInPiecesIsTheWholeText)
{
    TempDir dir;
    for (const int points : {100001, 3}) {
        std::vector<double> taps(301);
        for (std::size_t i = 0; i < taps.size(); i++) taps[i] = std::sin(0.3 * i + 0.1) / (1.0 + i);
        const Response r = frequency_response(taps, points);
        std::vector<double> quantised = r.magnitude;
        for (double& m : quantised) m *= 1.0009765625;
        for (const bool with_quantised : {false, true}) {
            ResponseColumns columns{&r.frequency, &r.magnitude, &r.gain_db, &r.phase};
            if (with_quantised) {
                columns.quantized_magnitude = &quantised;
                columns.quantized_gain = 1.5;
            }
            std::string why;
            ASSERT_TRUE(write_response_csv(dir.file("r.csv"), columns, why)) << why;
            const std::string what = std::to_string(points) + " points" + (with_quantised ? ", quantised" : "");
            const std::string whole = response_csv(columns);
            ASSERT_EQ(dir.read("r.csv"), whole) << what;
            EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), points + 1) << what;
        }
    }
}

// A plan kept for the next transform of its size (KeepTransforms) gives the very bits of a plan
// made for each, also when a transform of another size comes between.
TEST(DesignerResponse, AKeptPlanGivesTheSameBits)
{
    std::vector<double> taps(3001);
    for (std::size_t i = 0; i < taps.size(); i++) taps[i] = std::cos(0.11 * i) / (2.0 + i);
    std::vector<double> other = taps;
    for (double& v : other) v = -0.5 * v;
    const int sizes[] = {4097, 4097, 1025, 4097};  // above the direct sum's limit
    std::vector<Response> alone, kept;
    for (int points : sizes) alone.push_back(frequency_response(alone.size() % 2 ? other : taps, points));
    {
        KeepTransforms keep;
        for (int points : sizes) kept.push_back(frequency_response(kept.size() % 2 ? other : taps, points));
    }
    for (std::size_t i = 0; i < alone.size(); i++) {
        ASSERT_GT(static_cast<double>(taps.size()) * sizes[i], direct_sum_limit);
        EXPECT_EQ(alone[i].re, kept[i].re) << "transform " << i;
        EXPECT_EQ(alone[i].im, kept[i].im) << "transform " << i;
    }
}

// The direct sums give the same bits four frequencies to a vector register as one at a time
// (where the processor has AVX2; elsewhere both are the scalar steps): pairs of one length side by
// side and lone ones, from no taps to the limit's lengths, at two points and at many.
TEST(DesignerResponse, DirectSumsInVectorRegistersKeepTheirBits)
{
    std::uint64_t seed = 12345;
    auto random = [&] {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return static_cast<double>(seed >> 11) / 9007199254740992.0 - 0.5;
    };
    for (int points : {2, 3, 5, 4097}) {
        for (std::size_t length : {0u, 1u, 2u, 7u, 21u, 64u, 171u}) {
            std::vector<double> a(length), b(length), c(length + 1);
            for (double& v : a) v = random();
            for (double& v : b) v = random() * 1e-3;
            for (double& v : c) v = random() * 1e4;
            const std::vector<const std::vector<double>*> xs = {&a, &b, &c};  // a pair, then one alone
            const std::vector<Spectrum> scalar = direct_spectra(xs, points, false), vectors = direct_spectra(xs, points, true);
            for (std::size_t j = 0; j < xs.size(); j++) {
                ASSERT_EQ(scalar[j].re.size(), static_cast<std::size_t>(points));
                EXPECT_EQ(std::memcmp(scalar[j].re.data(), vectors[j].re.data(), points * sizeof(double)), 0)
                    << points << " points, " << length << " taps, input " << j;
                EXPECT_EQ(std::memcmp(scalar[j].im.data(), vectors[j].im.data(), points * sizeof(double)), 0)
                    << points << " points, " << length << " taps, input " << j;
            }
        }
    }
}

// A plan made ahead on its own thread gives the very bits of a plan made for each transform,
// for a transform that comes while it is being made (and waits for it) and for one after.
TEST(DesignerResponse, APlanMadeAheadGivesTheSameBits)
{
    std::vector<double> taps(3001);
    for (std::size_t i = 0; i < taps.size(); i++) taps[i] = std::sin(0.07 * i) / (1.0 + i);
    const Response alone_large = frequency_response(taps, 65537), alone_small = frequency_response(taps, 1025);
    PlannedAhead ahead(taps.size(), {65537, 1025});
    const Response during = frequency_response(taps, 65537), small = frequency_response(taps, 1025);
    ahead.done(65537);
    const Response after = frequency_response(taps, 65537);
    EXPECT_EQ(during.re, alone_large.re);
    EXPECT_EQ(during.im, alone_large.im);
    EXPECT_EQ(after.re, alone_large.re);
    EXPECT_EQ(small.re, alone_small.re);
    EXPECT_EQ(small.im, alone_small.im);
}

// The response file's rows made a block at a time from the spectra are the columns of
// frequency_response, group_delay and magnitudes to the bit, in any blocks: the phase unwrapped
// over the whole response (jumps in many blocks: a minimum-phase-like design, not linear phase),
// the group delay nan where the response is 0.
TEST(DesignerResponse, RowsInBlocksAreTheWholeColumns)
{
    struct Case {
        const char* what;
        std::vector<double> taps;
        int points;
    };
    std::vector<double> uneven(400);
    for (std::size_t i = 0; i < uneven.size(); i++) uneven[i] = std::sin(0.01 * i * i) * std::exp(-0.003 * i);
    std::vector<Case> cases = {{"transformed, not linear phase", uneven, 40001},
                               {"summed directly", {0.25, 0.5, 0.25}, 4097},  // 0 at Nyquist
                               {"one tap", {1.0}, 2}};
    for (const Case& c : cases) {
        std::vector<double> quantised = c.taps;
        for (double& v : quantised) v = std::round(v * 1000) / 1000;
        const Response whole = frequency_response(c.taps, c.points);
        if (c.points > 20000) {
            // the large case has turns to unwrap, in more than one block
            int unwrapped = 0;
            for (int k = 0; k < c.points; k++) unwrapped += whole.phase[k] != std::atan2(whole.im[k], whole.re[k]);
            ASSERT_GT(unwrapped, c.points / 2) << c.what;
        }
        const std::vector<double> delay = group_delay(c.taps, whole);
        const std::vector<double> q = magnitudes(quantised, c.points);
        const ResponseRows rows(c.taps, c.points, &quantised);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.points)) << c.what;
        const std::size_t n = rows.size();
        std::vector<double> f(n), m(n), g(n), p(n), d(n), qm(n);
        // uneven blocks, the last one short
        for (std::size_t first = 0, step = 1; first < n; first += step, step = step * 3 + 1) {
            const std::size_t last = std::min(n, first + step);
            std::vector<double> bf(step), bm(step), bg(step), bp(step), bd(step), bq(step);
            rows.rows(first, last, {bf.data(), bm.data(), bg.data(), bp.data(), bd.data(), bq.data()});
            for (std::size_t k = first; k < last; k++) {
                f[k] = bf[k - first];
                m[k] = bm[k - first];
                g[k] = bg[k - first];
                p[k] = bp[k - first];
                d[k] = bd[k - first];
                qm[k] = bq[k - first];
            }
        }
        EXPECT_EQ(f, whole.frequency) << c.what;
        EXPECT_EQ(m, whole.magnitude) << c.what;
        EXPECT_EQ(g, whole.gain_db) << c.what;
        EXPECT_EQ(qm, q) << c.what;
        for (std::size_t k = 0; k < n; k++) {
            ASSERT_EQ(std::memcmp(&p[k], &whole.phase[k], sizeof(double)), 0) << c.what << ": phase at " << k;
            ASSERT_TRUE(std::isnan(d[k]) ? std::isnan(delay[k]) : d[k] == delay[k]) << c.what << ": delay at " << k;
        }
    }
}

TEST(DesignerResponse, UnwrapsAsNumpy)
{
    // numpy.unwrap([0, 3, 6.5, -3, 3.2, 0.1]) and a step of exactly pi either way
    std::vector<double> p = {0, 3, 6.5, -3, 3.2, 0.1};
    unwrap_phase(p);
    const double want[] = {0, 3, 0.21681469282041377, 3.2831853071795862, 3.2, 0.1};
    for (int i = 0; i < 6; i++) EXPECT_NEAR(p[i], want[i], 1e-15) << i;
    std::vector<double> q = {0, M_PI, 0, -M_PI};
    unwrap_phase(q);
    EXPECT_DOUBLE_EQ(q[1], M_PI);
    EXPECT_DOUBLE_EQ(q[3], -M_PI);
}

TEST(DesignerFigures, EdgesAndStopbandPeakAsFoundIndependently)
{
    const std::vector<Block> cases = blocks("figures.txt", "figures");
    ASSERT_GE(cases.size(), 5u);
    std::ifstream in(std::string(FIR_TEST_DATA) + "/designer/figures.txt");
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (!w.empty() && w[0] != "#" && w[0][0] != '#') lines.push_back(w);
    }
    std::size_t at = 0;
    while (at < lines.size()) {
        const std::vector<std::string>& head = lines[at++];
        ASSERT_EQ(head[0], "figures");
        const DesignRequest r = request_of(head);
        const std::vector<double> taps = design_taps(r);
        const Figures f = figures_of(taps, design_passbands(r));
        std::string name;
        for (const auto& w : head) name += w + " ";
        EXPECT_TRUE(f.symmetric) << name;
        EXPECT_EQ(f.delay_low, 0.5 * (r.taps - 1)) << name;
        // The edges, in the order the passbands and their sides come.
        std::vector<double> edges;
        for (const PassbandFigures& p : f.passbands)
            for (std::size_t s = 0; s < p.minus3.size(); s++) {
                edges.push_back(p.minus3[s].frequency);
                edges.push_back(p.minus6[s].frequency);
            }
        std::size_t e = 0;
        for (; at < lines.size() && lines[at][0] == "edge"; at++, e++) {
            ASSERT_LT(e, edges.size()) << name;
            EXPECT_NEAR(edges[e], std::strtod(lines[at][4].c_str(), nullptr), 2e-6) << name << " edge " << e;
        }
        EXPECT_EQ(e, edges.size()) << name;
        ASSERT_EQ(lines[at][0], "stopband_peak");
        ASSERT_TRUE(f.has_stopband_peak) << name;
        EXPECT_NEAR(f.stopband_peak_db, std::strtod(lines[at][1].c_str(), nullptr), 0.05) << name;
        EXPECT_NEAR(f.stopband_peak_frequency, std::strtod(lines[at][2].c_str(), nullptr), 1.0 / 4096) << name;
        at++;
    }
}

TEST(DesignerFigures, SymmetryDelayAndGainsOfPlainTaps)
{
    const struct {
        std::vector<double> taps;
        bool symmetric, antisymmetric;
        double delay_low, delay_high;
        double dc_db, nyquist_db;
    } cases[] = {
        {{1}, true, false, 0, 0, 0, 0},
        {{0.5, 0.5}, true, false, 0.5, 0.5, 0, -INFINITY},
        {{0.5, 0, -0.5}, false, true, 1, 1, -INFINITY, -INFINITY},
        {{1, -1}, false, true, 0.5, 0.5, -INFINITY, 20 * std::log10(2.0)},
        // a minimum-phase pair: the delay (0.5 c + 0.25) / (1.25 + c), c = cos w, falls from 1/3
        // at DC to its value at the passband's -3 dB point, where |H|^2 = 1.25 + c = 2.25 10^-0.3
        {{1, 0.5}, false, false, (0.5 * (2.25 * std::pow(10, -0.3) - 1.25) + 0.25) / (2.25 * std::pow(10, -0.3)), 1.0 / 3,
         20 * std::log10(1.5), 20 * std::log10(0.5)},
    };
    for (const auto& c : cases) {
        const Figures f = figures_of(c.taps, {});
        EXPECT_EQ(f.symmetric, c.symmetric) << c.taps.size();
        EXPECT_EQ(f.antisymmetric, c.antisymmetric) << c.taps.size();
        // the delay at the end of a passband, summed there
        const double within = 1e-9;
        EXPECT_NEAR(f.delay_low, c.delay_low, within) << c.taps.size();
        EXPECT_NEAR(f.delay_high, c.delay_high, 1e-9) << c.taps.size();
        for (const auto& g : {std::make_pair(f.dc_gain_db, c.dc_db), std::make_pair(f.nyquist_gain_db, c.nyquist_db)}) {
            if (std::isinf(g.second)) {
                EXPECT_LT(g.first, -250) << c.taps.size();
            } else {
                EXPECT_NEAR(g.first, g.second, 1e-12) << c.taps.size();
            }
        }
    }
}

// Taps of unknown origin: the passbands come from the response, and a design read back gets the
// figures it had as a design.
TEST(DesignerFigures, FoundPassbandsMatchTheDesign)
{
    DesignRequest r;
    r.type = FilterType::bandpass;
    r.taps = 81;
    r.cutoffs = {0.3, 0.6};
    ASSERT_TRUE(parse_window("hamming", r.window));
    const std::vector<double> taps = design_taps(r);
    const Figures designed = figures_of(taps, design_passbands(r));
    const Figures found = figures_of(taps, {});
    ASSERT_EQ(found.passbands.size(), 1u);
    ASSERT_EQ(found.passbands[0].minus6.size(), 2u);
    for (int s = 0; s < 2; s++) {
        EXPECT_NEAR(found.passbands[0].minus6[s].frequency, designed.passbands[0].minus6[s].frequency, 1e-3);
        EXPECT_NEAR(found.passbands[0].minus3[s].frequency, designed.passbands[0].minus3[s].frequency, 1e-3);
    }
    ASSERT_TRUE(found.has_stopband_peak);
    EXPECT_NEAR(found.stopband_peak_db, designed.stopband_peak_db, 1e-9);
    EXPECT_LT(designed.stopband_peak_db, -50);
}

// ---- reading coefficient files ----

TEST(CoefficientReader, ReadsEveryForm)
{
    const struct {
        const char* what;
        const char* text;
        std::vector<double> taps;
    } cases[] = {
        {"one per line", "0.25\n0.5\n0.25\n", {0.25, 0.5, 0.25}},
        {"comments, blanks, CR, +", "# a filter\n\n 0.25 # first\r\n+0.5\r\n2.5e-1\n", {0.25, 0.5, 0.25}},
        {"the program's text", "# lowpass, 3 taps\n# linear phase: yes\n-0.0625\n1.125\n-0.0625\n", {-0.0625, 1.125, -0.0625}},
        {"CSV with a header", "index,coefficient\n0,0.5\n1,0.5\n", {0.5, 0.5}},
        {"CSV without a header", "0, 0.5\n1, -0.5\n", {0.5, -0.5}},
        {"one column with a header", "coefficient\n1\n2\n", {1, 2}},
        {"COE, one per line", "; made by hand\nradix=10;\ncoefdata=\n0.5,\n-0.25,\n0.125;\n", {0.5, -0.25, 0.125}},
        {"COE on one line", "Radix = 10;\nCoefData = 1, 2 3;\n", {1, 2, 3}},
        {"JSON object", "{\"version\": \"1\", \"coefficients\": [0.5, -0.5, 1e-3]}", {0.5, -0.5, 1e-3}},
        {"JSON array", " [1, 2,\n 3]\n", {1, 2, 3}},
        {"shortest doubles", "0.1\n-1.2345678901234567e-300\n", {0.1, -1.2345678901234567e-300}},
        {"Intel: a bank of three", "# one bank\n0.25, 0.5,0.25\n", {0.25, 0.5, 0.25}},
        {"Intel: a bank of two", "# one bank\n0.5,0.5\n", {0.5, 0.5}},
        {"Intel: two integers", "16384,-3\n", {16384, -3}},
        {"CSV: one row", "0,0.5\n", {0.5}},
        {"CSV: a header and one row", "index,coefficient\n0,0.5\n", {0.5}},
    };
    for (const auto& c : cases) {
        std::vector<double> taps;
        ReadProblem p;
        ASSERT_TRUE(read_coefficients(c.text, taps, p)) << c.what << ": " << p.message;
        EXPECT_EQ(taps, c.taps) << c.what;
    }
}

TEST(CoefficientReader, NamesTheLineOfAProblem)
{
    const struct {
        const char* what;
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"a word", "0.5\n0.25\nabc\n", 3, "'abc' is not a number"},
        {"a second header", "index,coefficient\n0,1\ncoefficient\n", 3, "'coefficient' is not a number"},
        {"half a number", "# c\n1.5x\n", 2, "'1.5x' is not a number"},
        {"not finite", "1\ninf\n", 2, "'inf' is not a number"},
        {"nan", "nan\n", 1, "'nan' is not a number"},
        {"index out of order", "index,coefficient\n0,1\n2,1\n", 3, "index 2 out of order (expected 1)"},
        {"three fields", "index,coefficient\n0,1\n1,1,2\n", 3, "more than two fields"},
        {"Intel: a second bank", "# bank\n1,2,3\n4,5,6\n", 3, "a second line of coefficients"},
        {"Intel: a word", "1,x,3\n", 1, "'x' is not a number"},
        {"empty value", "0,\n", 1, "'' is not a number"},
        {"nothing", "# only a comment\n\n", 0, "no coefficients"},
        {"empty", "", 0, "no coefficients"},
        {"COE bad hex word", "radix=16;\ncoefdata=1g;\n", 2, "'1g' is not a radix-16 word"},
        {"COE radix 8", "radix=8;\ncoefdata=1;\n", 1, "radix '8': a COE file takes 10, 16 or 2"},
        {"COE bad value", "radix=10;\ncoefdata=\n1,\nx,\n2;\n", 4, "'x' is not a number"},
        {"COE unended", "radix=10;\ncoefdata=1,\n2\n", 3, "does not end with ';'"},
        {"COE without radix", "coefdata=1;\n", 1, "coefdata before radix=10"},
        {"JSON syntax", "{\"coefficients\": [1,\n2,\n]}", 3, "not valid JSON"},
        {"JSON string", "{\"coefficients\": [1,\n  2,\n  \"three\"]}", 3, "coefficient 2 (\"three\") is not a number"},
        {"JSON nested", "[1,\n[2]]", 2, "coefficient 1 ([2]) is not a number"},
        {"JSON without coefficients", "{\"taps\": [1]}", 0, "\"coefficients\" array"},
        {"JSON empty", "[]", 0, "no coefficients"},
        {"JSON overflow", "{\"m\": 0,\n\"coefficients\": [1,\n1e400]}", 3, "out of the range of a double ('1e400')"},
        {"line overflow", "1\n1e400\n", 2, "'1e400' is not a number"},
        // What the line reader no longer guesses.
        {"a letter O for a zero", "O.5\n0.25\n", 1, "'O.5' is not a number"},
        {"an undocumented header", "taps\n0.25\n", 1, "'taps' is not a number"},
        {"a decimal comma", "0,5\n0,25\n", 1, "'0,5' is not a number: a decimal comma? use a point (0.5)"},
        {"two signs", "0.25\n+-0.5\n", 2, "'+-0.5' is not a number"},
        // A field's excerpt is quoted, its control characters escaped, and at most 40 bytes.
        {"escape bytes", "0.5\n\033]0;PWNED\007\033[2J\n", 2, "''$'\\033'']0;PWNED'$'\\a\\033''[2J' is not a number"},
        {"a long field", "0.5\n0123456789012345678901234567890123456789xyz\n", 2, "'0123456789012345678901234567890123456789'... is not"},
        {"a COE radix", "radix=\033[2J;\ncoefdata=1;\n", 1, "radix ''$'\\033''[2j': a COE file takes 10, 16 or 2"},
        {"the program's integer CSV without its format", "index,quantized\n0,5\n1,-3\n", 0, "give --fraction-bits=F"},
        {"JSON control characters", "[1, \"\\u001b[2J\"]", 1, "coefficient 1 (\"\\u001b[2J\") is not a number"},
        {"JSON raw bytes", "[1, \"\033[2J\xff\"]", 1, "not valid JSON ("},
        {"JSON nested deeply", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
         1, "JSON nested deeper than 64 levels"},
        {"JSON a large value", "[1, {\"a\": [1, 2, 3, 4, 5, 6]}]", 1, "coefficient 1 (an object) is not a number"},
    };
    for (const auto& c : cases) {
        std::vector<double> taps;
        ReadProblem p;
        EXPECT_FALSE(read_coefficients(c.text, taps, p)) << c.what;
        EXPECT_EQ(p.line, c.line) << c.what << ": " << p.message;
        EXPECT_NE(p.message.find(c.says), std::string::npos) << c.what << ": " << p.message;
    }
}

}  // namespace
