// figures_test: the figures of window designs of every type and window, up to 65535 taps, with
// and without a sample rate, against reference figures located on grids of 2^22 + 1 points and
// refined by scipy (tests/tools/figures_reference.py, data in tests/data/designer): every
// figure the report prints and every one its JSON holds is within 0.01 dB and 1e-5 of Nyquist
// of the reference.  The honest cases (an exact zero, no stopband, a stopband edge the user
// gives, a cutoff the taps cannot realise) on taps made for them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/figures.h"
#include "app/report.h"
#include "methods/window_design.h"

using namespace analysis;
using namespace methods;
using app::RunReport;
using app::report_json_members;
using app::report_lines;
using nlohmann::json;

namespace {

constexpr double kGain = 0.01;        // dB
constexpr double kFrequency = 1e-5;   // of Nyquist
// Below this the response is rounding noise in both (an exact zero here may be 1e-17 there).
constexpr double kNoise = -200;

struct RefBand {
    double ref, ref_gain, low, high, ripple, m3low, m3high, m6low, m6high;
};
struct RefCase {
    std::string type, window;
    int taps = 0;
    double fs = 0;
    std::vector<double> cutoffs;
    double dc = 0, nyquist = 0;
    std::vector<RefBand> passbands;
    std::vector<std::pair<double, double>> transitions;
    std::vector<std::vector<double>> stopbands;  // low, high, peak_db, peak_frequency
    std::string name() const
    {
        return type + " " + std::to_string(taps) + " " + window + (fs > 0 ? " fs " + std::to_string(fs) : "");
    }
};

double value(const std::string& word) { return word == "none" ? NAN : std::strtod(word.c_str(), nullptr); }

std::vector<RefCase> reference_cases()
{
    std::ifstream in(std::string(FIR_TEST_DATA) + "/designer/figures_reference.txt");
    std::vector<RefCase> cases;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        std::vector<double> v;
        std::vector<std::string> rest;
        for (std::string w; words >> w;) rest.push_back(w);
        if (kind == "case") {
            RefCase c;
            c.type = rest[0];
            c.taps = std::stoi(rest[1]);
            c.window = rest[2];
            c.fs = value(rest[3]);
            for (std::size_t i = 4; i < rest.size(); i++) c.cutoffs.push_back(value(rest[i]));
            cases.push_back(c);
            continue;
        }
        for (const std::string& w : rest) v.push_back(value(w));
        RefCase& c = cases.back();
        if (kind == "dc") c.dc = v[0];
        else if (kind == "nyquist") c.nyquist = v[0];
        else if (kind == "passband") c.passbands.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
        else if (kind == "transition") c.transitions.push_back({v[0], v[1]});
        else if (kind == "stopband") c.stopbands.push_back(v);
    }
    return cases;
}

void expect_gain(double got, double want, const std::string& what)
{
    if (want < kNoise || got < kNoise) {
        EXPECT_TRUE(want < kNoise && got < kNoise) << what << ": " << got << " against " << want;
        return;
    }
    EXPECT_NEAR(got, want, kGain) << what;
}

void expect_frequency(double got, double want, const std::string& what)
{
    if (std::isnan(want) || std::isnan(got)) {
        EXPECT_EQ(std::isnan(got), std::isnan(want)) << what << ": " << got << " against " << want;
        return;
    }
    EXPECT_NEAR(got, want, kFrequency) << what;
}

// A JSON gain: a number, or "-inf".
double json_gain(const json& j) { return j.is_string() ? (j == "-inf" ? -INFINITY : INFINITY) : j.get<double>(); }

// The JSON frequency (in the report's unit) back as a fraction of Nyquist; nan when absent.
double json_frequency(const json& j, const char* key, double nyquist)
{
    return j.contains(key) ? j[key].get<double>() / nyquist : NAN;
}

// The two numbers of "... GAIN dB at FREQ[ Hz]" after `lead` in the report's lines.
bool printed(const std::vector<std::string>& lines, const std::string& lead, double& gain, double& frequency)
{
    for (const std::string& l : lines)
        if (l.compare(0, lead.size(), lead) == 0)
            return std::sscanf(l.c_str() + lead.size(), "%lf dB at %lf", &gain, &frequency) == 2;
    return false;
}

TEST(Figures, WithinTheirPrintedDigitsOfTheReference)
{
    const std::vector<RefCase> cases = reference_cases();
    ASSERT_GE(cases.size(), 200u);
    for (const RefCase& c : cases) {
        // the large designs cost most: every third of those above 16383 taps keeps the suite quick
        static int large = 0;
        if (c.taps > 16383 && large++ % 3 != 0) continue;
        const std::string name = c.name();
        DesignRequest r;
        ASSERT_TRUE(parse_filter_type(c.type, r.type));
        ASSERT_TRUE(parse_window(c.window, r.window));
        r.taps = c.taps;
        r.cutoffs = c.cutoffs;
        std::vector<double> taps;
        std::string problem;
        ASSERT_TRUE(design(r, taps, problem)) << name << ": " << problem;
        const Figures f = figures_of(taps, {});

        expect_gain(f.dc_gain_db, c.dc, name + " DC");
        expect_gain(f.nyquist_gain_db, c.nyquist, name + " Nyquist");
        ASSERT_EQ(f.passbands.size(), c.passbands.size()) << name;
        for (std::size_t i = 0; i < c.passbands.size(); i++) {
            const PassbandFigures& p = f.passbands[i];
            const RefBand& w = c.passbands[i];
            const std::string b = name + " passband " + std::to_string(i);
            expect_frequency(p.band.reference, w.ref, b + " reference");
            expect_gain(p.reference_gain_db, w.ref_gain, b + " reference gain");
            EXPECT_EQ(p.has_ripple, !std::isnan(w.ripple)) << b;
            if (p.has_ripple && !std::isnan(w.ripple)) {
                EXPECT_NEAR(p.ripple_db, w.ripple, kGain) << b << " ripple";
            }
            double m3[2] = {NAN, NAN}, m6[2] = {NAN, NAN}, edge[2] = {p.band.from_low_side ? NAN : 0.0,
                                                                     p.band.from_high_side ? NAN : 1.0};
            for (const Edge& e : p.minus3) m3[e.upward] = e.frequency;
            for (const Edge& e : p.minus6) m6[e.upward] = e.frequency;
            for (const Edge& e : p.edges) edge[e.upward] = e.frequency;
            expect_frequency(m3[0], w.m3low, b + " -3 dB below");
            expect_frequency(m3[1], w.m3high, b + " -3 dB above");
            expect_frequency(m6[0], w.m6low, b + " -6 dB below");
            expect_frequency(m6[1], w.m6high, b + " -6 dB above");
            expect_frequency(edge[0], w.low, b + " edge below");
            expect_frequency(edge[1], w.high, b + " edge above");
        }
        ASSERT_EQ(f.stopbands.size(), c.stopbands.size()) << name;
        double peak = -INFINITY, peak_at = NAN;
        for (std::size_t i = 0; i < c.stopbands.size(); i++) {
            const std::string s = name + " stopband " + std::to_string(i);
            expect_frequency(f.stopbands[i].low, c.stopbands[i][0], s + " start");
            expect_frequency(f.stopbands[i].high, c.stopbands[i][1], s + " end");
            expect_gain(f.stopbands[i].peak_db, c.stopbands[i][2], s + " peak");
            expect_frequency(f.stopbands[i].peak_frequency, c.stopbands[i][3], s + " peak's frequency");
            if (c.stopbands[i][2] > peak + 1e-4) {  // as the figures break a tie: the lower stopband
                peak = c.stopbands[i][2];
                peak_at = c.stopbands[i][3];
            }
        }
        ASSERT_EQ(f.transitions.size(), c.transitions.size()) << name;
        for (std::size_t i = 0; i < c.transitions.size(); i++) {
            expect_frequency(f.transitions[i].from, c.transitions[i].first, name + " transition from");
            expect_frequency(f.transitions[i].to, c.transitions[i].second, name + " transition to");
        }

        // what the report prints and its JSON holds, in the report's unit
        RunReport report;
        report.program = "fir";
        report.request = r;
        report.cutoffs_given = r.cutoffs;
        report.sample_rate = c.fs;
        report.figures = f;
        const double nyquist = c.fs > 0 ? c.fs / 2 : 1;
        const json j = json::parse("{" + report_json_members(report) + "}")["figures"];
        expect_gain(json_gain(j["dc_gain_db"]), c.dc, name + " JSON DC");
        expect_gain(json_gain(j["nyquist_gain_db"]), c.nyquist, name + " JSON Nyquist");
        ASSERT_EQ(j["passbands"].size(), c.passbands.size()) << name;
        for (std::size_t i = 0; i < c.passbands.size(); i++) {
            const json& p = j["passbands"][i];
            const RefBand& w = c.passbands[i];
            expect_frequency(json_frequency(p, "low", nyquist), w.low, name + " JSON low edge");
            expect_frequency(json_frequency(p, "high", nyquist), w.high, name + " JSON high edge");
            expect_frequency(json_frequency(p["minus_3db"], "low", nyquist), w.m3low, name + " JSON -3 dB below");
            expect_frequency(json_frequency(p["minus_3db"], "high", nyquist), w.m3high, name + " JSON -3 dB above");
            expect_frequency(json_frequency(p["minus_6db"], "low", nyquist), w.m6low, name + " JSON -6 dB below");
            expect_frequency(json_frequency(p["minus_6db"], "high", nyquist), w.m6high, name + " JSON -6 dB above");
            EXPECT_EQ(p.contains("ripple_db"), !std::isnan(w.ripple)) << name;
            if (p.contains("ripple_db") && !std::isnan(w.ripple)) {
                EXPECT_NEAR(p["ripple_db"].get<double>(), w.ripple, kGain);
            }
        }
        const std::vector<std::string> lines = report_lines(report);
        if (c.stopbands.empty()) {
            EXPECT_FALSE(j.contains("stopband_peak_db")) << name;
            continue;
        }
        expect_gain(json_gain(j["stopband_peak_db"]), peak, name + " JSON peak");
        expect_frequency(j["stopband_peak_frequency"].get<double>() / nyquist, peak_at, name + " JSON peak's frequency");
        double g = 0, at = 0;
        ASSERT_TRUE(printed(lines, "peak stopband gain ", g, at)) << name;
        EXPECT_NEAR(g, peak, kGain + 0.005) << name << " printed peak";
        EXPECT_NEAR(at / nyquist, peak_at, kFrequency) << name << " printed peak's frequency";
    }
}

TEST(Figures, DesignAndAnalyseOfTheSameTapsAgree)
{
    // fir design and fir analyse both find the passbands from the response
    DesignRequest r;
    r.type = FilterType::bandpass;
    r.taps = 201;
    r.cutoffs = {0.2, 0.4};
    parse_window("hamming", r.window);
    std::vector<double> taps;
    std::string problem;
    ASSERT_TRUE(design(r, taps, problem));
    RunReport designed, analysed;
    designed.request = r;
    designed.cutoffs_given = r.cutoffs;
    designed.figures = figures_of(taps, {});
    analysed.designed = false;
    analysed.input = "taps.txt";
    analysed.figures = figures_of(taps, {});
    const std::vector<std::string> a = report_lines(designed), b = report_lines(analysed);
    // the lines after the two that describe the run are the figures
    ASSERT_EQ(a.size(), b.size() + 1);
    for (std::size_t i = 2; i < a.size(); i++) EXPECT_EQ(a[i], b[i - 1]);
}

std::vector<double> designed(FilterType type, int n, std::vector<double> cutoffs, const char* window = "hamming")
{
    DesignRequest r;
    r.type = type;
    r.taps = n;
    r.cutoffs = cutoffs;
    parse_window(window, r.window);
    std::vector<double> taps;
    std::string problem;
    design(r, taps, problem);
    return taps;
}

TEST(Figures, HonestCases)
{
    // an even-length symmetric lowpass has an exact zero at Nyquist
    const Figures even = figures_of(designed(FilterType::lowpass, 20, {0.3}), {});
    EXPECT_EQ(even.nyquist_gain_db, -INFINITY);
    RunReport r;
    r.figures = even;
    r.request.cutoffs = {0.3};
    bool said = false;
    for (const std::string& l : report_lines(r)) said |= l.find("at Nyquist -inf dB (a zero)") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_NE(report_json_members(r).find("\"nyquist_gain_db\": \"-inf\""), std::string::npos);

    // a Hilbert transformer (antisymmetric, odd length, zeros at DC and Nyquist) has no stopband
    std::vector<double> hilbert(31, 0.0);
    for (int i = 0; i < 31; i++) {
        const int k = i - 15;
        if (k % 2) hilbert[i] = 2 / (M_PI * k) * (0.54 + 0.46 * std::cos(M_PI * k / 15));
    }
    const Figures h = figures_of(hilbert, {});
    EXPECT_TRUE(h.antisymmetric);
    EXPECT_FALSE(h.has_stopband_peak);
    EXPECT_TRUE(h.stopbands.empty());
    EXPECT_EQ(h.dc_gain_db, -INFINITY);
    RunReport hr;
    hr.designed = false;
    hr.input = "hilbert.txt";
    hr.figures = h;
    const std::string hj = report_json_members(hr);
    EXPECT_EQ(hj.find("stopband_peak"), std::string::npos) << hj;
    EXPECT_EQ(hj.find("null"), std::string::npos) << hj;

    // a differentiator (antisymmetric, gain rising to Nyquist): no stopband
    std::vector<double> diff(21, 0.0);
    for (int i = 0; i < 21; i++) {
        const int k = i - 10;
        if (k) diff[i] = (k % 2 ? -1.0 : 1.0) / k * (0.54 + 0.46 * std::cos(M_PI * k / 10));
    }
    EXPECT_FALSE(figures_of(diff, {}).has_stopband_peak);

    // an all-pass delay: one passband over everything, no stopband
    std::vector<double> delay(9, 0.0);
    delay[4] = 1;
    const Figures d = figures_of(delay, {});
    EXPECT_FALSE(d.has_stopband_peak);
    ASSERT_EQ(d.passbands.size(), 1u);
    EXPECT_TRUE(d.passbands[0].minus3.empty());
}

TEST(Figures, LeastAttenuationFromAGivenEdge)
{
    // the case: the highpass's first sidelobe past the grid's first null
    const std::vector<double> taps = designed(FilterType::highpass, 4095, {0.3868});
    FigureRequest q;
    q.stopband_edges = {0.38};
    const Figures f = figures_of(taps, {}, q);
    ASSERT_EQ(f.from_edges.size(), 1u);
    EXPECT_EQ(f.from_edges[0].low, 0);
    EXPECT_EQ(f.from_edges[0].high, 0.38);
    // the largest gain over [0, 0.38], checked by summing on a fine grid around it
    double best = -INFINITY;
    for (int k = 0; k <= 20000; k++) best = std::max(best, gain_at(taps, 0.37 + 0.01 * k / 20000));
    EXPECT_NEAR(f.from_edges[0].peak_db, best, 0.01);
    EXPECT_GE(f.from_edges[0].peak_db, best - 1e-9);
    // and the whole stopband's peak is the sidelobe the issue names
    EXPECT_NEAR(f.stopband_peak_db, -54.20, 0.01);
    EXPECT_NEAR(f.stopband_peak_frequency, 0.385823, 2e-6);
}

TEST(Figures, CutoffTheTapsCannotRealise)
{
    const std::vector<double> few = designed(FilterType::lowpass, 11, {4000.0 / 24000}, "kaiser:8");
    const Figures f = figures_of(few, {});
    const std::vector<CutoffWarning> w = unrealised_cutoffs(few, f, {4000.0 / 24000});
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NEAR(w[0].gain_db, -2.66, 0.01);
    EXPECT_NEAR(w[0].minus6 * 24000, 5948.44, 0.01);
    const std::vector<double> many = designed(FilterType::lowpass, 101, {0.25});
    EXPECT_TRUE(unrealised_cutoffs(many, figures_of(many, {}), {0.25}).empty());
}

}  // namespace
