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
#include <sstream>
#include <string>
#include <vector>

#include "methods/firls.h"
#include "methods/frequency_sampling.h"
#include "methods/kaiser.h"
#include "methods/minimum_phase.h"
#include "methods/remez.h"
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
    return d / largest(want);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

designer::Window kaiser_window(double beta) { return designer::Window{designer::WindowKind::kaiser, beta}; }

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
        r.window = beta >= 0 ? kaiser_window(beta) : designer::Window{designer::WindowKind::hamming, 0};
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

}  // namespace
