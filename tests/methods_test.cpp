// methods_test: the design methods against scipy.signal 1.10 (tests/data/methods, written by
// tests/tools/methods_vectors.py): Kaiser's formulas bit for bit, the window method over any
// cutoffs, Parks-McClellan where scipy reaches a minimax design (and what happens where it does
// not), least squares, frequency sampling and the minimum-phase conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "methods/firls.h"
#include "methods/frequency_sampling.h"
#include "methods/kaiser.h"
#include "methods/minimum_phase.h"
#include "methods/remez.h"
#include "methods/tolerances.h"
#include "analysis/response.h"
#include "methods/window_method.h"

namespace {

using namespace methods;

// One case of a vector file: its kind, its key=value words, and its named value lines.
struct Case {
    std::string kind;
    std::map<std::string, std::string> keys;
    std::map<std::string, std::vector<double>> values;
    std::string name() const
    {
        std::string s = kind;
        for (const auto& kv : keys) s += " " + kv.first + "=" + kv.second;
        return s;
    }
    std::vector<double> list(const std::string& key) const
    {
        std::vector<double> v;
        std::istringstream in(keys.at(key));
        for (std::string s; std::getline(in, s, ',');) v.push_back(std::strtod(s.c_str(), nullptr));
        return v;
    }
    double number(const std::string& key) const { return std::strtod(keys.at(key).c_str(), nullptr); }
};

std::vector<Case> cases(const std::string& file, const std::string& kind)
{
    std::ifstream in(std::string(FIR_TEST_DATA) + "/methods/" + file);
    EXPECT_TRUE(in) << file;
    std::vector<Case> out;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (line.find('=') != std::string::npos) {
            inside = first == kind;
            if (!inside) continue;
            Case c;
            c.kind = first;
            for (std::string w; words >> w;) {
                const auto at = w.find('=');
                c.keys[w.substr(0, at)] = w.substr(at + 1);
            }
            out.push_back(c);
            continue;
        }
        if (!inside) continue;
        std::vector<double> v;
        for (std::string s; words >> s;) v.push_back(std::strtod(s.c_str(), nullptr));
        out.back().values[first] = v;
    }
    EXPECT_FALSE(out.empty()) << file << " holds no " << kind;
    return out;
}

double largest(const std::vector<double>& v)
{
    double m = 0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

// The largest difference, relative to the largest expected tap.
double relative_difference(const std::vector<double>& got, const std::vector<double>& want)
{
    if (got.size() != want.size()) return INFINITY;
    double d = 0;
    for (std::size_t i = 0; i < got.size(); i++) d = std::max(d, std::fabs(got[i] - want[i]));
    return d == 0 ? 0 : d / largest(want);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

methods::Window kaiser_window(double beta) { return methods::Window{methods::WindowKind::kaiser, beta}; }

TEST(Kaiser, FormulasEqualScipyBitForBit)
{
    for (const Case& c : cases("kaiser.txt", "kaiserord")) {
        const KaiserEstimate e = kaiserord(c.number("a"), c.number("width"));
        const auto& want = c.values.at("result");
        EXPECT_EQ(e.taps, static_cast<long long>(want[0])) << c.name();
        EXPECT_TRUE(same_bits(e.beta, want[1])) << c.name() << ": " << e.beta << " vs " << want[1];
        EXPECT_TRUE(same_bits(kaiser_atten(static_cast<int>(e.taps), c.number("width")), c.values.at("atten")[0]))
            << c.name();
    }
    for (const Case& c : cases("kaiser.txt", "kaiser_beta"))
        EXPECT_TRUE(same_bits(kaiser_beta(c.number("a")), c.values.at("beta")[0])) << c.name();
}

TEST(WindowMethod, AnyRisingCutoffsEqualFirwin)
{
    for (const Case& c : cases("firwin.txt", "firwin")) {
        WindowMethodRequest r;
        r.taps = static_cast<int>(c.number("taps"));
        r.cutoffs = c.list("cutoffs");
        r.pass_zero = c.number("pass_zero") != 0;
        const double beta = c.number("beta");
        r.window = beta >= 0 ? kaiser_window(beta) : methods::Window{methods::WindowKind::hamming, 0};
        ASSERT_EQ(window_method_problem(r), "") << c.name();
        EXPECT_LT(relative_difference(window_method(r), c.values.at("taps")), 1e-12) << c.name();
    }
}

TEST(WindowMethod, RefusesWhatFirwinRefuses)
{
    const struct {
        int taps;
        std::vector<double> cutoffs;
        bool pass_zero;
        const char* problem;
    } bad[] = {
        {20, {0.3}, false, "a design that passes Nyquist needs an odd number of taps: try 21"},
        {21, {0.3, 0.3}, true, "the cutoffs must rise"},
        {21, {0.0, 0.3}, true, "a cutoff must lie above 0 and below Nyquist"},
        {21, {0.3, 1.0}, true, "a cutoff must lie above 0 and below Nyquist"},
        {21, {}, true, "the window method needs at least one cutoff"},
        {0, {0.3}, true, "the number of taps must be from 1 to 65535"},
    };
    for (const auto& b : bad) {
        WindowMethodRequest r;
        r.taps = b.taps;
        r.cutoffs = b.cutoffs;
        r.pass_zero = b.pass_zero;
        EXPECT_EQ(window_method_problem(r), b.problem);
    }
}

RemezType remez_type(const std::string& word)
{
    return word == "hilbert" ? RemezType::hilbert
                             : word == "differentiator" ? RemezType::differentiator : RemezType::bandpass;
}

RemezRequest remez_request(const Case& c)
{
    RemezRequest r;
    r.taps = static_cast<int>(c.number("taps"));
    r.type = remez_type(c.keys.at("type"));
    r.bands = c.list("bands");
    r.desired = c.list("desired");
    r.weight = c.list("weight");
    r.grid_density = static_cast<int>(c.number("density"));
    return r;
}

TEST(Remez, EqualsScipyWhereScipyReachesTheMinimax)
{
    int compared = 0;
    for (const Case& c : cases("remez.txt", "remez")) {
        if (c.keys.at("status") != "minimax") continue;
        const RemezRequest r = remez_request(c);
        ASSERT_EQ(remez_problem(r), "") << c.name();
        const RemezResult got = remez(r);
        EXPECT_TRUE(got.converged) << c.name() << ": " << got.failure;
        if (!got.converged) continue;
        EXPECT_LT(relative_difference(got.taps, c.values.at("taps")), 1e-10) << c.name() << " (" << got.iterations
                                                                            << " iterations)";
        compared++;
    }
    EXPECT_GT(compared, 60);
}

// The largest weighted error of a remez design over its bands, at 32 points per tap in each
// band, from the taps alone: A(w) = Re or Im of H(w) e^(jw(N-1)/2), desired and weight as
// scipy takes them (a differentiator's desired slope and weight per cycle of frequency).
double remez_weighted_error(const std::vector<double>& h, const RemezRequest& r)
{
    const int n = static_cast<int>(h.size());
    double worst = 0;
    for (std::size_t b = 0; b < r.desired.size(); b++) {
        const double lo = r.bands[2 * b], hi = r.bands[2 * b + 1];
        const int points = 32 * n;
        for (int k = 0; k <= points; k++) {
            const double f = lo + (hi - lo) * k / points;  // fraction of Nyquist
            if (r.type != RemezType::bandpass && (f == 0 || (n % 2 == 1 && f == 1))) continue;
            const double w = M_PI * f;
            double re = 0, im = 0;
            for (int i = 0; i < n; i++) {
                re += h[i] * std::cos(w * (i - (n - 1) / 2.0));
                im -= h[i] * std::sin(w * (i - (n - 1) / 2.0));
            }
            const double a = r.type == RemezType::bandpass ? re : im;
            const double cycles = f / 2;
            double d = r.desired[b], wt = r.weight.empty() ? 1.0 : r.weight[b];
            if (r.type == RemezType::differentiator) {
                if (d != 0) wt /= cycles;
                d *= cycles;
            }
            worst = std::max(worst, std::fabs(a - d) * wt);
        }
    }
    return worst;
}

TEST(Remez, WhereScipyStopsEarlyIsAtLeastAsGood)
{
    // scipy stops once its extrema agree within 1e-4; the exchange here goes on until its
    // reference stops changing, so its deviation is no larger and its taps are close.
    int compared = 0;
    for (const Case& c : cases("remez.txt", "remez")) {
        if (c.keys.at("status") != "loose") continue;
        const RemezRequest r = remez_request(c);
        const RemezResult got = remez(r);
        ASSERT_TRUE(got.converged) << c.name() << ": " << got.failure;
        EXPECT_LE(got.deviation, c.number("error") * (1 + 1e-9)) << c.name();
        EXPECT_LT(relative_difference(got.taps, c.values.at("taps")), 1e-5) << c.name();
        compared++;
    }
    EXPECT_GT(compared, 10);
}

TEST(Remez, WhereScipyFailsRefusesOrMeetsItsBands)
{
    int designed = 0, failed = 0;
    for (const Case& c : cases("remez.txt", "remez")) {
        if (c.keys.at("status") != "unconverged") continue;
        const RemezRequest r = remez_request(c);
        if (!remez_problem(r).empty()) {
            failed++;
            continue;
        }
        const RemezResult got = remez(r);
        if (!got.converged) {
            EXPECT_NE(got.failure.find("iterations (deviation"), std::string::npos) << c.name() << ": " << got.failure;
            EXPECT_TRUE(got.taps.empty());
            failed++;
            continue;
        }
        for (double v : got.taps) ASSERT_TRUE(std::isfinite(v)) << c.name();
        // equiripple on its grid: between the grid's points (8 to 16 a ripple) the error may
        // rise above the deviation by a part of it, and no more
        EXPECT_LE(remez_weighted_error(got.taps, r), got.deviation * 1.5 + 1e-8) << c.name();
        designed++;
    }
    EXPECT_GT(designed + failed, 20);
}

TEST(Remez, RefusesBandsNarrowerThanTheGridAndTouchingBands)
{
    for (const Case& c : cases("remez.txt", "remez")) {
        if (c.keys.at("status") != "refused") continue;
        EXPECT_NE(remez_problem(remez_request(c)), "") << c.name();
    }
    RemezRequest r;
    r.taps = 101;
    r.bands = {0, 0.3, 0.4, 0.4001};
    r.desired = {1, 0};
    EXPECT_EQ(remez_problem(r).rfind("band 2 is narrower than the grid", 0), 0u) << remez_problem(r);
    r.bands = {0, 0.3, 0.3, 1};
    EXPECT_EQ(remez_problem(r), "the bands must rise and leave a transition between them");
    r.bands = {0, 0.3, 0.4, 1.2};
    EXPECT_EQ(remez_problem(r), "a band edge must lie from 0 to Nyquist");
    r.bands = {0, 0.3, 0.4, 1};
    r.weight = {1, 0};
    EXPECT_EQ(remez_problem(r), "a weight must be above 0");
}

TEST(Remez, ReportsAnUnconvergedExchangeWithItsNumbers)
{
    RemezRequest r;
    r.taps = 201;
    r.bands = {0, 0.3, 0.35, 1};
    r.desired = {1, 0};
    r.max_iterations = 2;
    const RemezResult got = remez(r);
    EXPECT_FALSE(got.converged);
    EXPECT_TRUE(got.taps.empty());
    EXPECT_EQ(got.iterations, 2);
    EXPECT_GT(got.deviation, 0);
    EXPECT_EQ(got.failure.rfind("the exchange did not converge in 2 iterations", 0), 0u) << got.failure;
}

LeastSquaresRequest firls_request(const Case& c)
{
    LeastSquaresRequest r;
    r.taps = static_cast<int>(c.number("taps"));
    r.bands = c.list("bands");
    r.desired = c.list("desired");
    r.weight = c.list("weight");
    return r;
}

TEST(LeastSquares, EqualsScipyWhereWellConditionedAndIsNoWorseElsewhere)
{
    int close = 0, ill = 0;
    for (const Case& c : cases("firls.txt", "firls")) {
        const LeastSquaresRequest r = firls_request(c);
        ASSERT_EQ(least_squares_problem(r), "") << c.name();
        const LeastSquaresResult got = least_squares(r);
        const double cond = c.number("cond");
        // (beyond 1e10 both figures are mostly rounding)
        if (cond < 1e10) {
            EXPECT_NEAR(std::log10(got.condition_number), std::log10(cond), 0.5) << c.name();
        }
        if (cond < 1e4) {
            EXPECT_LT(relative_difference(got.taps, c.values.at("taps")), 1e-12) << c.name();
            close++;
        } else {
            EXPECT_LE(least_squares_error(got.taps, r), least_squares_error(c.values.at("taps"), r) * (1 + 1e-9))
                << c.name();
            ill++;
        }
    }
    EXPECT_GT(close, 10);
    EXPECT_GT(ill, 5);
}

TEST(LeastSquares, Refusals)
{
    LeastSquaresRequest r;
    r.taps = 20;
    r.bands = {0, 0.3, 0.4, 1};
    r.desired = {1, 1, 0, 0};
    EXPECT_EQ(least_squares_problem(r), "least squares designs have an odd number of taps: try 21");
    r.taps = 21;
    r.desired = {1, 0};
    EXPECT_EQ(least_squares_problem(r), "give two desired gains for each band (its start and its end)");
    r.desired = {1, 1, 0, 0};
    r.bands = {0, 0.4, 0.3, 1};
    EXPECT_EQ(least_squares_problem(r), "the band edges must not fall");
}

methods::Window named_window(const std::string& name)
{
    methods::Window w;
    if (name == "hamming") w.kind = methods::WindowKind::hamming;
    else if (name.rfind("kaiser:", 0) == 0) w = kaiser_window(std::strtod(name.c_str() + 7, nullptr));
    return w;
}

TEST(FrequencySampling, EqualsFirwin2)
{
    for (const Case& c : cases("firwin2.txt", "firwin2")) {
        FrequencySamplingRequest r;
        r.taps = static_cast<int>(c.number("taps"));
        r.frequencies = c.list("freq");
        r.gains = c.list("gain");
        r.antisymmetric = c.number("antisymmetric") != 0;
        r.window = named_window(c.keys.at("window"));
        ASSERT_EQ(frequency_sampling_problem(r), "") << c.name();
        EXPECT_LT(relative_difference(frequency_sampling(r), c.values.at("taps")), 1e-14) << c.name();
    }
}

TEST(FrequencySampling, RefusesWhatTheTypesCannotHave)
{
    const struct {
        int taps;
        std::vector<double> f, g;
        bool anti;
        const char* problem;
    } bad[] = {
        {20, {0, 0.5, 1}, {1, 1, 1}, false, "an even symmetric length has zero gain at Nyquist: give gain 0 there, or an odd length"},
        {21, {0, 0.5, 1}, {1, 1, 0}, true, "an antisymmetric design has zero gain at 0: give gain 0 there"},
        {21, {0, 0.5, 1}, {0, 1, 1}, true, "an odd antisymmetric design has zero gain at Nyquist: give gain 0 there, or an even length"},
        {21, {0, 0.5, 0.5, 0.5, 1}, {1, 1, 0, 0, 0}, false, "a frequency may be given at most twice (one jump)"},
        {21, {0.1, 1}, {1, 0}, false, "the frequencies must start at 0 and end at Nyquist"},
        {21, {0, 0, 1}, {1, 0, 0}, false, "a jump cannot be at 0 or at Nyquist"},
        {21, {0, 0.6, 0.5, 1}, {1, 1, 0, 0}, false, "the frequencies must not fall"},
    };
    for (const auto& b : bad) {
        FrequencySamplingRequest r;
        r.taps = b.taps;
        r.frequencies = b.f;
        r.gains = b.g;
        r.antisymmetric = b.anti;
        EXPECT_EQ(frequency_sampling_problem(r), b.problem);
    }
}

TEST(MinimumPhase, EqualsScipyWhereItsResultIsStable)
{
    int stable = 0, other = 0;
    for (const Case& c : cases("minimum_phase.txt", "minimum_phase")) {
        MinimumPhaseMethod method;
        ASSERT_TRUE(parse_minimum_phase_method(c.keys.at("method"), method));
        const std::vector<double>& source = c.values.at("source");
        const std::vector<double>& want = c.values.at("result");
        const std::vector<double> got = minimum_phase(source, method);
        if (std::any_of(want.begin(), want.end(), [](double v) { return !std::isfinite(v); })) {
            // scipy's taps are NaN (hilbert's lift of a gain above 2): none here
            EXPECT_TRUE(got.empty()) << c.name();
            continue;
        }
        ASSERT_EQ(got.size(), (source.size() + 1) / 2) << c.name();
        if (c.number("stable") != 0) {
            EXPECT_LT(relative_difference(got, want), 1e-11) << c.name();
            stable++;
        } else {
            // (to the 1e-3 by which scipy's own figure moves when only its transform's size does)
            EXPECT_LE(minimum_phase_magnitude_error(source, got, 2049),
                      minimum_phase_magnitude_error(source, want, 2049) * (1 + 1e-3) + 1e-12)
                << c.name();
            other++;
        }
    }
    EXPECT_GT(stable, 5);
    EXPECT_GT(other, 5);
}

}  // namespace

namespace {

// Every band's gain on a grid 8 times finer than the check's, from the designer's response.
bool meets_on_finer_grid(const std::vector<double>& h, const Tolerances& t)
{
    const int points = 8 * (std::max(8193, 16 * static_cast<int>(h.size())) - 1) + 1;
    const analysis::Response r = analysis::frequency_response(h, points, false);
    for (const MaskBand& b : mask(t))
        for (int k = 0; k < points; k++) {
            const double f = r.frequency[k];
            if (f < b.low || f > b.high) continue;
            if (r.magnitude[k] > b.ceiling || r.magnitude[k] < b.floor) return false;
        }
    return true;
}

struct RandomTarget {
    Tolerances t;
    std::string name;
};

// 60 targets of every shape: AP 0.01 to 1 dB, AS 30 to 100 dB, transitions 0.01 to 0.1 of
// Nyquist (log-uniform, as a designer's choices spread), from a fixed seed.
std::vector<RandomTarget> random_targets()
{
    std::mt19937 rng(2027);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto log_uniform = [&](double lo, double hi) { return std::exp(uniform(std::log(lo), std::log(hi))); };
    std::vector<RandomTarget> targets;
    const Shape shapes[] = {Shape::lowpass, Shape::highpass, Shape::bandpass, Shape::bandstop};
    const char* names[] = {"lowpass", "highpass", "bandpass", "bandstop"};
    for (int i = 0; i < 60; i++) {
        RandomTarget s;
        s.t.shape = shapes[i % 4];
        s.t.ripple_db = log_uniform(0.01, 1);
        s.t.attenuation_db = uniform(30, 100);
        const double w1 = log_uniform(0.01, 0.1), w2 = log_uniform(0.01, 0.1);
        const double a = uniform(0.15, 0.4), b = uniform(0.55, 0.8);
        switch (s.t.shape) {
        case Shape::lowpass: s.t.passband = {a}; s.t.stopband = {a + w1}; break;
        case Shape::highpass: s.t.stopband = {a}; s.t.passband = {a + w1}; break;
        case Shape::bandpass: s.t.stopband = {a - w1, b + w2}; s.t.passband = {a, b}; break;
        case Shape::bandstop: s.t.passband = {a - w1, b + w2}; s.t.stopband = {a, b}; break;
        }
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s AP %.3f AS %.1f edges %.4f/%.4f", names[i % 4], s.t.ripple_db,
                      s.t.attenuation_db, a, a + w1);
        s.name = buf;
        targets.push_back(s);
    }
    return targets;
}

TEST(LengthSearch, SixtyRandomTargetsMeetOnAFinerGridAtTheLeastLength)
{
    int kaiser_estimate_fails = 0, herrmann_estimate_fails = 0;
    std::vector<double> ratios;
    for (const RandomTarget& s : random_targets()) {
        ASSERT_EQ(tolerances_problem(s.t).message, "") << s.name;
        const AutoDesign a = shortest_auto(s.t);
        ASSERT_TRUE(a.chosen.meets) << s.name << ": " << a.chosen.failure;
        for (const Design& d : a.tried) {
            if (!d.meets) continue;
            SCOPED_TRACE(s.name + " by " + method_name(d.method) + " at " + std::to_string(d.taps));
            EXPECT_TRUE(meets_on_finer_grid(d.h, s.t));
            // the least: the next shorter length of the same parity fails (and for a method
            // that takes either parity, the one just shorter too)
            EXPECT_FALSE(design_at(d.method, s.t, d.taps - 2).meets);
            if (length_allowed(d.method, s.t, d.taps - 1)) {
                EXPECT_FALSE(design_at(d.method, s.t, d.taps - 1).meets);
            }
        }
        const Design& kaiser = a.tried[0];
        const Design& remez = a.tried[1];
        ASSERT_TRUE(kaiser.meets && remez.meets) << s.name << ": kaiser " << kaiser.failure << " / remez " << remez.failure << " at " << remez.taps;
        EXPECT_LE(a.chosen.taps, std::min(kaiser.taps, remez.taps)) << s.name;
        if (a.chosen.taps == remez.taps) {
            EXPECT_EQ(a.chosen.method, Method::remez) << s.name;
        }
        EXPECT_TRUE(meets_on_finer_grid(a.chosen.h, s.t)) << s.name;
        // how often the estimates alone would have done
        const int ke = static_cast<int>(kaiser.estimate) | (length_allowed(Method::kaiser, s.t, 4) ? 0 : 1);
        if (!design_at(Method::kaiser, s.t, ke).meets) kaiser_estimate_fails++;
        const int he = std::max(3, static_cast<int>(remez.estimate) | (length_allowed(Method::remez, s.t, 4) ? 0 : 1));
        if (!design_at(Method::remez, s.t, he).meets) herrmann_estimate_fails++;
        ratios.push_back(static_cast<double>(remez.taps) / kaiser.taps);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("[ figures  ] of 60 targets, kaiserord's length failed %d, Herrmann's with remez %d; "
                "median remez/kaiser length %.3f\n",
                kaiser_estimate_fails, herrmann_estimate_fails, ratios[ratios.size() / 2]);
}

TEST(Tolerances, RefusalsNameTheirOption)
{
    const struct {
        Shape shape;
        std::vector<double> pass, stop;
        double ap, as;
        const char* option;
        const char* message;
    } bad[] = {
        {Shape::lowpass, {0.3}, {0.2}, 0.1, 60, "stopband", "a low-pass stopband must start above its passband"},
        {Shape::lowpass, {0.3}, {0.3}, 0.1, 60, "stopband", "the transition has no width (the stopband starts where the passband ends)"},
        {Shape::lowpass, {0.3}, {1.0}, 0.1, 60, "stopband", "a stopband edge must lie above 0 and below Nyquist"},
        {Shape::highpass, {0.3}, {0.4}, 0.1, 60, "stopband", "a high-pass stopband must end below its passband"},
        {Shape::bandpass, {0.3, 0.5}, {0.35, 0.6}, 0.1, 60, "stopband", "a band-pass design needs S1 < F1 < F2 < S2"},
        {Shape::bandstop, {0.2, 0.7}, {0.1, 0.6}, 0.1, 60, "stopband", "a band-stop design needs F1 < S1 < S2 < F2"},
        {Shape::bandpass, {0.3}, {0.2, 0.6}, 0.1, 60, "passband", "this filter's passband takes two edges"},
        {Shape::lowpass, {0.3}, {0.4}, 0, 60, "ripple", "the passband ripple must be above 0 dB"},
        {Shape::lowpass, {0.3}, {0.4}, 0.1, -3, "attenuation", "the stopband attenuation must be above 0 dB"},
        {Shape::lowpass, {0.3}, {0.4}, 0.1, 301, "attenuation", "an attenuation beyond 300 dB is below what double precision resolves"},
    };
    for (const auto& b : bad) {
        Tolerances t;
        t.shape = b.shape;
        t.passband = b.pass;
        t.stopband = b.stop;
        t.ripple_db = b.ap;
        t.attenuation_db = b.as;
        const TolerancesProblem p = tolerances_problem(t);
        EXPECT_EQ(p.option, b.option) << b.message;
        EXPECT_EQ(p.message, b.message);
    }
}

TEST(Tolerances, DeviationsAndTheWorkedExample)
{
    // 0.1 dB peak to peak: 1 +- 0.005756; 60 dB: 0.001
    EXPECT_NEAR(passband_deviation(0.1), 0.0057563991496, 1e-12);
    EXPECT_DOUBLE_EQ(stopband_deviation(60), 0.001);
    // A 48 kHz low-pass with 0.2 dB peak to peak to 3.6 kHz and 80 dB from 4.4 kHz (fractions
    // of Nyquist 0.15 and 0.18333): remez needs far fewer taps than a Kaiser window.
    Tolerances t;
    t.passband = {3600.0 / 24000};
    t.stopband = {4400.0 / 24000};
    t.ripple_db = 0.2;
    t.attenuation_db = 80;
    const Design remez = shortest(Method::remez, t);
    const Design kaiser = shortest(Method::kaiser, t);
    ASSERT_TRUE(remez.meets && kaiser.meets);
    EXPECT_LT(remez.taps, kaiser.taps * 0.75);
    EXPECT_GT(remez.check.ripple_margin_db, 0);
    EXPECT_GT(remez.check.attenuation_margin_db, 0);
    std::printf("[ figures  ] 48 kHz example: remez %d taps, kaiser %d taps (estimate %lld, beta %.4f)\n", remez.taps,
                kaiser.taps, kaiser.estimate, kaiser.beta);
}

}  // namespace
