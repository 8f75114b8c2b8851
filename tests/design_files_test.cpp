// design_files_test: the coefficient and response files read back the way their users read them
// (numbers parsed as numpy and as C parse them, a CSV reader, a C and a C++ compiler, a COE
// parser) and compared bit for bit with the independent model of the designs; the response
// rows against the plot's own grid and amplitude, and the magnitude against a direct sum; the
// number forms; the options; and the files of real runs of the program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "designs/design_files.h"
#include "platform/system/messages.h"
#include "platform/encode/number_text.h"
#include "app/command_line.h"
#include "app/help_text.h"
#include "app/request.h"
#include "designs/response_file.h"
#include "support/design_model.h"
#include "support/headless_plot.h"
#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

// The classic's command line read and checked, its refusal in words.
bool classic_line(const app::CommandLine& line, app::ClassicRequest& request, std::string& error)
{
    app::RequestError refusal;
    if (app::classic_request(line, request, refusal)) return true;
    error = app::message_of(refusal);
    return false;
}

using fir_test::Kind;
using fir_test::TempDir;
using fir_test::to_bits;
using CoefficientFormat = formats::Format;

// ---- reading numbers and files back ----

using fir_test::lines_of;

std::vector<std::string> split(const std::string& line, char by)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, by)) fields.push_back(field);
    if (!line.empty() && line.back() == by) fields.push_back("");
    return fields;
}

// As numpy reads a number: to a double first, then (astype(float32)) to a float.
bool read_like_numpy(const std::string& text, float& v)
{
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    v = static_cast<float>(d);
    return !text.empty() && *end == 0;
}

// As C's strtof (and a float >> in C++) reads it.
bool read_like_c(const std::string& text, float& v)
{
    char* end = nullptr;
    v = std::strtof(text.c_str(), &end);
    return !text.empty() && *end == 0;
}

bool read_double(const std::string& text, double& v)
{
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == 0;
}

// Plain decimal: an optional minus, digits, a point, digits; nothing else.
bool plain_decimal(const std::string& t)
{
    std::size_t i = t.size() > 0 && t[0] == '-' ? 1 : 0;
    std::size_t point = t.find('.');
    if (point == std::string::npos || point == i || point + 1 == t.size()) return false;
    for (std::size_t j = i; j < t.size(); j++)
        if (j != point && (t[j] < '0' || t[j] > '9')) return false;
    return true;
}

// A COE file as a filter generator reads it: ';' starts a comment to the end of its line,
// blanks do not count, then "radix=10;" and "coefdata=" with values separated by commas and
// ended by ';', and nothing after that.
bool read_coe(const std::string& text, std::vector<std::string>& values, std::string& why)
{
    std::string body;
    for (const std::string& line : lines_of(text)) {
        if (!line.empty() && line[0] == ';') continue;
        for (char c : line)
            if (c != ' ' && c != '\t' && c != '\r') body += c;
    }
    const std::string head = "radix=10;coefdata=";
    if (body.compare(0, head.size(), head) != 0) {
        why = "no radix=10;coefdata= in: " + body.substr(0, 40);
        return false;
    }
    std::string data = body.substr(head.size());
    if (data.empty() || data.back() != ';' || data.find(';') != data.size() - 1) {
        why = "the values do not end with their only ';'";
        return false;
    }
    data.pop_back();
    values = data.empty() ? std::vector<std::string>{} : split(data, ',');
    return true;
}

std::string slurp(const std::string& path) { return fir_test::read_file(path); }

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// ---- the designs, run in the test process ----

struct Case {
    const char* name;
    fir_test::Design design;
    const char* kind;  // as the files name it
};

const Case cases[] = {
    {"lowpass_1", {Kind::lowpass, 1, 1.0f, 0}, "low-pass"},
    {"lowpass_21", {Kind::lowpass, 21, 1.0f, 0}, "low-pass"},
    {"highpass_20", {Kind::highpass, 20, 1.2f, 0}, "high-pass"},
    // every coefficient 0 (some of them -0), the peak 0
    {"bandpass_equal_cutoffs_5", {Kind::bandpass, 5, 1.0f, 1.0f}, "band-pass"},
    {"bandreject_200", {Kind::bandreject, 200, 0.8f, 1.6f}, "band-reject"},
    {"lowpass_0", {Kind::lowpass, 0, 2.0f, 0}, "low-pass"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Hands a design's plot to a file output as the program does: through the design record.
void complete(platform::Output& output, const designs::DesignPlot& plot)
{
    designs::plot_design(plot.design);
    for (const designs::ResponsePoint& p : plot.response) designs::plot_response(p.z, p.a);
    platform::Plot complete;
    complete.number = plot.number;
    output.plot_complete(complete);
}

// The plot of a case, computed once; numbered by its place in the table.
const designs::DesignPlot& plot_of(const Case& c)
{
    static std::vector<std::unique_ptr<fir_test::HandedOn>> plots(std::size(cases));
    std::size_t i = 0;
    while (std::string(cases[i].name) != c.name) i++;  // c may be a copy of its entry
    if (!plots[i]) {
        fir_test::DesignArrays arrays;
        fir_test::run_design(c.design, arrays);
        plots[i] = std::make_unique<fir_test::HandedOn>(fir_test::last_plot());
        plots[i]->plot.design.x = plots[i]->x.data();
        plots[i]->plot.number = static_cast<int>(i) + 1;
    }
    return plots[i]->plot;
}

// The design's coefficients read back, compared bit for bit with the model and the design.
void expect_coefficients(const Case& c, const std::vector<float>& read)
{
    const std::vector<float> model = fir_test::model_coefficients(c.design);
    const designs::DesignPlot& plot = plot_of(c);
    ASSERT_EQ(read.size(), model.size());
    for (std::size_t i = 0; i < model.size(); i++) {
        EXPECT_EQ(to_bits(read[i]), to_bits(model[i])) << "x[" << i << "] = " << model[i];
        EXPECT_EQ(to_bits(read[i]), to_bits(plot.design.x[i])) << "x[" << i << "]";
    }
}

class CoefficientFiles : public ::testing::TestWithParam<Case> {};

TEST_P(CoefficientFiles, TextLoadsAsNumpyAndCReadItWithTheDesignInItsComments)
{
    const Case& c = GetParam();
    const std::string text = designs::coefficient_file_text(plot_of(c), CoefficientFormat::text);
    std::vector<float> numpy, strtof_;
    std::string comments;
    bool values_begun = false;
    for (const std::string& line : lines_of(text)) {
        if (line.rfind("# ", 0) == 0) {
            EXPECT_FALSE(values_begun) << "a comment among the values: " << line;
            comments += line + "\n";
            continue;
        }
        values_begun = true;
        float a, b;
        ASSERT_TRUE(read_like_numpy(line, a)) << line;
        ASSERT_TRUE(read_like_c(line, b)) << line;
        numpy.push_back(a);
        strtof_.push_back(b);
    }
    expect_coefficients(c, numpy);
    expect_coefficients(c, strtof_);
    EXPECT_NE(comments.find(std::string(c.kind) + " filter"), std::string::npos) << comments;
    EXPECT_NE(comments.find("window length " + std::to_string(c.design.n) + ","), std::string::npos) << comments;
    const std::string cutoffs = c.design.kind == Kind::bandpass || c.design.kind == Kind::bandreject
                                    ? "cutoffs " + platform::shortest_text(c.design.u) + " and " +
                                          platform::shortest_text(c.design.l) + " rad/s"
                                    : "cutoff " + platform::shortest_text(c.design.u) + " rad/s";
    EXPECT_NE(comments.find(cutoffs), std::string::npos) << comments;
    EXPECT_NE(comments.find("peak amplitude s = " + platform::shortest_text(plot_of(c).design.s)), std::string::npos)
        << comments;
    EXPECT_EQ(comments.find("not finite"), std::string::npos) << comments;
}

TEST_P(CoefficientFiles, CsvHasItsHeaderAndOneRowPerCoefficient)
{
    const Case& c = GetParam();
    const std::vector<std::string> lines =
        lines_of(designs::coefficient_file_text(plot_of(c), CoefficientFormat::csv));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "index,coefficient");
    std::vector<float> read;
    for (std::size_t r = 1; r < lines.size(); r++) {
        const std::vector<std::string> fields = split(lines[r], ',');
        ASSERT_EQ(fields.size(), 2u) << lines[r];
        EXPECT_EQ(fields[0], std::to_string(r - 1));
        float v;
        ASSERT_TRUE(read_like_numpy(fields[1], v)) << lines[r];
        read.push_back(v);
    }
    expect_coefficients(c, read);
}

TEST_P(CoefficientFiles, CoeHasPlainDecimalValuesAfterItsComments)
{
    const Case& c = GetParam();
    const std::string text = designs::coefficient_file_text(plot_of(c), CoefficientFormat::coe);
    std::vector<std::string> values;
    std::string why;
    ASSERT_TRUE(read_coe(text, values, why)) << why << "\n" << text;
    std::vector<float> read;
    for (const std::string& v : values) {
        EXPECT_TRUE(plain_decimal(v)) << v;
        float f;
        ASSERT_TRUE(read_like_c(v, f)) << v;
        read.push_back(f);
    }
    expect_coefficients(c, read);
    EXPECT_NE(text.find("; coefficients-00"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Designs, CoefficientFiles, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The C header of every design, and one of values that are not finite, each included twice in
// a C11 and in a C++17 program that print what they see; the warnings are errors.
TEST(CoefficientHeader, CompilesAsC11AndCpp17IncludedTwiceAndHoldsTheValues)
{
    TempDir dir;
    std::string includes, calls;
    std::string expected;
    auto add = [&](const designs::DesignPlot& plot, const std::vector<float>& values) {
        char n[8];
        std::snprintf(n, sizeof n, "%03d", plot.number);
        const std::string header = std::string("coefficients-") + n + ".h";
        std::ofstream(dir.path() + "/" + header) << designs::coefficient_file_text(plot, CoefficientFormat::c);
        includes += "#include \"" + header + "\"\n#include \"" + header + "\"\n";
        calls += std::string("    show(\"") + n + "\", fir_coefficients_" + n + ", FIR_COEFFICIENTS_" + n +
                 "_LENGTH);\n";
        expected += std::string(n) + " " + std::to_string(values.size());
        for (float v : values) {
            char bits[16];
            std::snprintf(bits, sizeof bits, " %08x", static_cast<unsigned>(to_bits(v)));
            expected += std::isnan(v) ? std::string(" nan") : std::string(bits);
        }
        expected += "\n";
    };
    for (const Case& c : cases) add(plot_of(c), fir_test::model_coefficients(c.design));
    // Should a design ever give them: inf, -inf and nan come from math.h.
    const std::vector<float> odd_values = {1.0f, INFINITY, -INFINITY, NAN, -0.0f, 1e-45f};
    designs::DesignPlot odd_plot = plot_of(cases[1]);
    odd_plot.number = 42;
    odd_plot.design.n = static_cast<int>(odd_values.size());
    odd_plot.design.x = odd_values.data();
    add(odd_plot, odd_values);

    const std::string show =
        "static void show(const char* name, const float* x, int n)\n"
        "{\n"
        "    int i;\n"
        "    printf(\"%s %d\", name, n);\n"
        "    for (i = 0; i < n; i++) {\n"
        "        uint32_t bits;\n"
        "        memcpy(&bits, &x[i], sizeof bits);\n"
        "        if (x[i] != x[i]) printf(\" nan\"); else printf(\" %08lx\", (unsigned long)bits);\n"
        "    }\n"
        "    printf(\"\\n\");\n"
        "}\n\n"
        "int main(void)\n{\n" +
        calls + "    return 0;\n}\n";
    std::ofstream(dir.path() + "/main.c") << "#include <stdint.h>\n#include <stdio.h>\n#include <string.h>\n"
                                        << includes << "\n" << show;
    std::ofstream(dir.path() + "/main.cpp") << "#include <cstdint>\n#include <cstdio>\n#include <cstring>\n"
                                          << includes << "\n" << show;
    const struct {
        const char* compiler;
        const char* source;
        const char* standard;
    } builds[] = {{FIR_TEST_CC, "main.c", "-std=c11"}, {FIR_TEST_CXX, "main.cpp", "-std=c++17"}};
    FIR_REQUIRE_TOOL(FIR_TEST_CC);
    FIR_REQUIRE_TOOL(FIR_TEST_CXX);
    for (const auto& b : builds) {
        SCOPED_TRACE(std::string(b.compiler) + " " + b.standard);
        const std::string exe = dir.path() + "/" + b.source + ".run";
        const std::string cmd = std::string("'") + b.compiler + "' " + b.standard +
                                " -Wall -Wextra -Werror -pedantic -I'" + dir.path() + "' '" + dir.path() + "/" +
                                b.source + "' -o '" + exe + "'";
        const fir_test::PipeResult compiled = fir_test::run_command(cmd);
        ASSERT_EQ(compiled.status, 0) << cmd << "\n" << compiled.err;
        EXPECT_EQ(compiled.err, "") << "a warning";
        const fir_test::PipeResult ran = fir_test::run_command("'" + exe + "'");
        ASSERT_EQ(ran.status, 0);
        EXPECT_EQ(ran.out, expected);
    }
    const std::string odd_header = slurp(dir.path() + "/coefficients-042.h");
    EXPECT_NE(odd_header.find("3 of the coefficients are not finite"), std::string::npos) << odd_header;
    const std::string empty_header = slurp(dir.path() + "/coefficients-006.h");
    EXPECT_NE(empty_header.find("#define FIR_COEFFICIENTS_006_LENGTH 0\n"), std::string::npos) << empty_header;
}

// Values that are not finite are inf, -inf and nan in the other formats, and said so.
TEST(CoefficientFormats, ValuesThatAreNotFiniteAreWrittenInfAndNanAndFlagged)
{
    const std::vector<float> values = {INFINITY, -INFINITY, NAN, 0.5f};
    designs::DesignPlot plot = plot_of(cases[1]);
    plot.design.n = static_cast<int>(values.size());
    plot.design.x = values.data();
    const std::string text = designs::coefficient_file_text(plot, CoefficientFormat::text);
    EXPECT_NE(text.find("# warning: 3 of the coefficients are not finite (written as inf or nan)\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("one per line\ninf\n-inf\nnan\n0.5\n"), std::string::npos) << text;
    EXPECT_NE(designs::coefficient_file_text(plot, CoefficientFormat::csv).find("0,inf\n1,-inf\n2,nan\n3,0.5\n"),
              std::string::npos);
    const std::string coe = designs::coefficient_file_text(plot, CoefficientFormat::coe);
    EXPECT_NE(coe.find("; warning: 3 of the coefficients are not finite"), std::string::npos) << coe;
    EXPECT_NE(coe.find("coefdata=\ninf,\n-inf,\nnan,\n0.5;\n"), std::string::npos) << coe;
}

// ---- the response file ----

class ResponseFile : public ::testing::TestWithParam<Case> {};

TEST_P(ResponseFile, RowsAreThePlotsOwnValuesAndTheMagnitudeIsTheCoefficientsResponse)
{
    const Case& c = GetParam();
    const designs::DesignPlot& plot = plot_of(c);
    const int n = c.design.n;
    const bool odd = n % 2 != 0;
    const int k = (n - 1) / 2, last = odd ? (n - 3) / 2 : n / 2 - 1;
    const std::vector<float> x = fir_test::model_coefficients(c.design);
    const std::vector<float> grid = fir_test::model_grid(odd ? 0.0005 : 0.0004);
    const float s = plot.design.s;
    double scale = 0;  // sum of |x[i]|: the size of the rounding errors of any sum of the terms
    for (float v : x) scale += std::fabs(v);

    const std::vector<std::string> lines = lines_of(designs::response_file_text(plot));
    ASSERT_EQ(lines.size(), grid.size() + 1);
    ASSERT_EQ(plot.response.size(), grid.size());
    EXPECT_EQ(lines[0], "normalized_frequency,actual_frequency,amplitude,gain_db,magnitude");
    double deepest = INFINITY, widest_difference = 0;
    for (std::size_t r = 0; r < grid.size(); r++) {
        SCOPED_TRACE(lines[r + 1]);
        const std::vector<std::string> f = split(lines[r + 1], ',');
        ASSERT_EQ(f.size(), 5u);
        float z, a;
        double uz, gain, magnitude;
        ASSERT_TRUE(read_like_numpy(f[0], z) && read_like_numpy(f[2], a));
        ASSERT_TRUE(read_double(f[1], uz) && read_double(f[3], gain) && read_double(f[4], magnitude));
        const float model_a = fir_test::model_amplitude(grid[r], k, last, odd, x.data());
        ASSERT_EQ(to_bits(z), to_bits(grid[r]));
        ASSERT_EQ(to_bits(z), to_bits(plot.response[r].z));
        ASSERT_EQ(to_bits(a), to_bits(model_a));
        ASSERT_EQ(to_bits(a), to_bits(plot.response[r].a));
        ASSERT_EQ(uz, static_cast<double>(c.design.u) * static_cast<double>(grid[r]));
        if (s == 0) {
            ASSERT_EQ(f[3], "nan");
        } else if (a == 0) {
            ASSERT_EQ(f[3], "-inf");
        } else {
            ASSERT_EQ(gain, 20 * std::log10(std::fabs(static_cast<double>(a)) / static_cast<double>(s)));
        }
        deepest = std::min(deepest, gain);
        std::complex<double> sum = 0;
        for (int i = 0; i < n; i++)
            sum += static_cast<double>(x[i]) * std::polar(1.0, -static_cast<double>(i) * static_cast<double>(z));
        ASSERT_LE(std::fabs(magnitude - std::abs(sum)), 1e-13 * scale) << std::abs(sum);
        if (odd) {
            ASSERT_LE(std::fabs(magnitude - std::fabs(a)), 2e-6 * scale) << "odd lengths: |A| is the magnitude";
        }
        widest_difference = std::max(widest_difference, std::fabs(magnitude - std::fabs(a)));
    }
    if (!odd && scale > 0) {
        EXPECT_GT(widest_difference, 0.01) << "the classic's even-length amplitude is not the coefficients' response";
    }

    // The text file's deepest gain is the deepest of the column.
    const std::string text = designs::coefficient_file_text(plot, CoefficientFormat::text);
    if (s == 0) {
        EXPECT_NE(text.find("so there is no gain in dB"), std::string::npos) << text;
    } else {
        EXPECT_NE(text.find("# deepest gain " + platform::shortest_text(deepest) + " dB, on the plot's " +
                            std::to_string(grid.size()) + " frequencies"),
                  std::string::npos)
            << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, ResponseFile, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Horner's rule against the direct sum on coefficients of every sign and size, at frequencies
// across 0 to pi, where the sums cancel most and least.
TEST(MagnitudeResponse, AgreesWithTheDirectSum)
{
    std::mt19937 random(9);
    std::uniform_real_distribution<float> value(-1, 1);
    for (int n : {1, 2, 3, 64, 199, 200}) {
        std::vector<float> x(n);
        double scale = 0;
        for (float& v : x) scale += std::fabs(v = value(random) * std::pow(10.0f, value(random) * 3));
        std::vector<designs::ResponsePoint> points;
        for (float z = 0; z <= 3.1415927f; z += 0.0137f) points.push_back({z, 0});
        points.push_back({3.1415927f, 0});
        std::vector<double> magnitude(points.size());
        designs::magnitude_response(x.data(), n, points.data(), points.size(), magnitude.data());
        for (std::size_t r = 0; r < points.size(); r++) {
            std::complex<double> sum = 0;
            for (int i = 0; i < n; i++)
                sum += static_cast<double>(x[i]) * std::polar(1.0, -static_cast<double>(i) * points[r].z);
            ASSERT_LE(std::fabs(magnitude[r] - std::abs(sum)), 1e-13 * scale) << "n " << n << ", z " << points[r].z;
        }
    }
}

// ---- the number forms ----

TEST(NumberText, ShortestAndPlainFormsOfKnownValues)
{
    const struct {
        float v;
        const char* shortest;
        const char* plain;
    } table[] = {
        {0.0f, "0", "0.0"},
        {-0.0f, "-0", "-0.0"},
        {1.0f, "1", "1.0"},
        {0.1f, "0.1", "0.1"},
        {3.1415927f, "3.1415927", "3.1415927"},
        {0.31830987f, "0.31830987", "0.31830987"},
        {1e-07f, "1e-07", "0.0000001"},
        {2.782753e-08f, "2.782753e-08", "0.00000002782753"},
        {-123456.79f, "-123456.79", "-123456.79"},
        {16777216.0f, "16777216", "16777216.0"},
        // the shortest form, 7.038531e-26, read as a double lands on the midpoint to the next
        // float up and rounds to that: nine digits instead
        {fir_test::from_bits(0x15ae43fd), "7.03853069e-26", "0.0000000000000000000000000703853069"},
        {fir_test::from_bits(0x95ae43fd), "-7.03853069e-26", "-0.0000000000000000000000000703853069"},
        {INFINITY, "inf", "inf"},
        {-INFINITY, "-inf", "-inf"},
        {NAN, "nan", "nan"},
        {-NAN, "nan", "nan"},
    };
    for (const auto& t : table) {
        EXPECT_EQ(platform::shortest_text(t.v), t.shortest);
        EXPECT_EQ(platform::plain_decimal_text(t.v), t.plain);
    }
    EXPECT_EQ(platform::shortest_text(-INFINITY * 0.0), "nan");
    EXPECT_EQ(platform::shortest_text(static_cast<double>(0.1f)), "0.10000000149011612");
}

// Floats of every exponent and sign read back bit for bit from either form, whether read as a
// float or as a double rounded to a float; doubles likewise from theirs.
TEST(NumberText, EveryFormReadsBackBitForBit)
{
    std::mt19937 random(2024);
    std::vector<float> floats = {std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::max()};
    while (floats.size() < 100000) {
        const float v = fir_test::from_bits(static_cast<std::uint32_t>(random()));
        if (std::isfinite(v)) floats.push_back(v);
    }
    for (float v : floats) {
        const std::string shortest = platform::shortest_text(v), plain = platform::plain_decimal_text(v);
        float a, b, c, d;
        ASSERT_TRUE(read_like_c(shortest, a) && read_like_numpy(shortest, b)) << shortest;
        ASSERT_TRUE(read_like_c(plain, c) && read_like_numpy(plain, d)) << plain;
        ASSERT_TRUE(plain_decimal(plain)) << plain;
        ASSERT_EQ(to_bits(a), to_bits(v)) << shortest;
        ASSERT_EQ(to_bits(b), to_bits(v)) << shortest;
        ASSERT_EQ(to_bits(c), to_bits(v)) << plain;
        ASSERT_EQ(to_bits(d), to_bits(v)) << plain;
    }
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 100000; i++) {
        const std::uint64_t b = bits(random);
        double v;
        std::memcpy(&v, &b, sizeof v);
        if (!std::isfinite(v)) continue;
        double back;
        ASSERT_TRUE(read_double(platform::shortest_text(v), back));
        ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << platform::shortest_text(v);
    }
}

// ---- the options ----

TEST(DesignFileOptions, ParsedAndRefused)
{
    const struct {
        std::vector<const char*> args;
        bool ok;
        const char* coefficients;
        formats::Format format;
        const char* response;
        const char* error;
    } table[] = {
        {{}, true, "", formats::Format::text, "", ""},
        {{"--save-coefficients=c", "--save-response=r"}, true, "c", formats::Format::text, "r", ""},
        {{"--save-coefficients", "c d", "--coefficient-format", "coe"}, true, "c d", formats::Format::coe, "", ""},
        {{"--coefficient-format=csv"}, true, "", formats::Format::csv, "", ""},
        {{"--coefficient-format=c", "--save-response", "r"}, true, "", formats::Format::c, "r", ""},
        {{"--coefficient-format=text"}, true, "", formats::Format::text, "", ""},
        {{"--coefficient-format=xml"}, false, "", formats::Format::text, "", "--coefficient-format takes text, csv, c, coe, cmsis, intel or readmemh"},
        {{"--coefficient-format=C"}, false, "", formats::Format::text, "", "--coefficient-format takes text, csv, c, coe, cmsis, intel or readmemh"},
        {{"--coefficient-format"}, false, "", formats::Format::text, "", "--coefficient-format needs a value"},
        {{"--save-coefficients="}, false, "", formats::Format::text, "", "--save-coefficients takes a directory"},
        {{"--save-coefficients"}, false, "", formats::Format::text, "", "--save-coefficients needs a value"},
        {{"--save-response="}, false, "", formats::Format::text, "", "--save-response takes a directory"},
        {{"--save-responses=r"}, false, "", formats::Format::text, "", "unknown option '--save-responses'"},
    };
    for (const auto& t : table) {
        std::vector<const char*> argv = {"fir"};
        argv.insert(argv.end(), t.args.begin(), t.args.end());
        std::string trace;
        for (const char* a : argv) trace += std::string(a) + " ";
        SCOPED_TRACE(trace);
        app::CommandLine line;
        app::ClassicRequest options;
        std::string error;
        ASSERT_EQ(app::parse_command_line(static_cast<int>(argv.size()), argv.data(), line, error) &&
                      classic_line(line, options, error),
                  t.ok);
        EXPECT_EQ(error, t.error);
        if (!t.ok) continue;
        EXPECT_EQ(options.save_coefficients, t.coefficients);
        EXPECT_EQ(options.coefficient_format, t.format);
        EXPECT_EQ(options.save_response, t.response);
    }
    for (const char* word : {"text", "csv", "c", "coe"}) {
        CoefficientFormat f;
        ASSERT_TRUE(formats::format_named(word, f));
        EXPECT_STREQ(formats::extension_of(f), std::string(word) == "text" ? "txt"
                                                : std::string(word) == "c"  ? "h"
                                                                            : word);
    }
}

// ---- the outputs ----

TEST(DesignFileOutputs, WriteTheirTextsUnderThePlotsNumber)
{
    TempDir tmp;
    const std::string dir = tmp.path() + "/new/files";  // created with its parent
    std::string error;
    auto coefficients = designs::make_coefficient_files(dir, CoefficientFormat::c, error);
    ASSERT_TRUE(coefficients) << error;
    auto responses = designs::make_response_files(dir, error);
    ASSERT_TRUE(responses) << error;
    designs::DesignPlot plot = plot_of(cases[2]);
    plot.number = 7;
    complete(*coefficients, plot);
    complete(*responses, plot);
    EXPECT_EQ(slurp(dir + "/coefficients-007.h"), designs::coefficient_file_text(plot, CoefficientFormat::c));
    EXPECT_EQ(slurp(dir + "/response-007.csv"), designs::response_file_text(plot));
}

TEST(DesignFileOutputs, AnUnusableDirectoryIsRefusedAndAFileThatCannotBeWrittenIsReported)
{
    TempDir tmp;
    tmp.write("file", "x");
    std::string error;
    EXPECT_FALSE(designs::make_coefficient_files(tmp.path() + "/file", CoefficientFormat::text, error));
    EXPECT_EQ(error, "Not a directory");
    EXPECT_FALSE(designs::make_response_files(tmp.path() + "/file/sub", error));
    EXPECT_EQ(error, "cannot create " + tmp.path() + "/file/sub: Not a directory");

    // A directory where the file would go: that file fails, the next plot's is written.
    auto coefficients = designs::make_coefficient_files(tmp.path(), CoefficientFormat::csv, error);
    auto responses = designs::make_response_files(tmp.path(), error);
    ASSERT_TRUE(coefficients && responses) << error;
    ASSERT_EQ(mkdir((tmp.path() + "/coefficients-001.csv").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((tmp.path() + "/response-001.csv").c_str(), 0755), 0);
    platform::reset_messages();
    designs::DesignPlot plot = plot_of(cases[1]);
    testing::internal::CaptureStderr();
    for (int number : {1, 2}) {
        plot.number = number;
        complete(*coefficients, plot);
        complete(*responses, plot);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(platform::run_failed());
    platform::reset_messages();
    EXPECT_EQ(err, "fir: cannot write " + tmp.path() + "/coefficients-001.csv: Is a directory\n" + "fir: cannot write " +
                       tmp.path() + "/response-001.csv: Is a directory\n");
    EXPECT_EQ(slurp(tmp.path() + "/coefficients-002.csv"), designs::coefficient_file_text(plot, CoefficientFormat::csv));
    EXPECT_TRUE(exists(tmp.path() + "/response-002.csv"));
}

// ---- real runs of the program ----

using FirRun = fir_test::PipeResult;

// build/fir with `args` (words without quotes or blanks) on `input`.
FirRun run_fir(const TempDir& dir, const std::string& args, const std::string& input)
{
    dir.write("input", input);
    return fir_test::run_command(std::string(FIR_BINARY) + " " + args + " < '" + dir.file("input") + "'");
}

// A low-pass of length 21 and a high-pass of length 20, then the end of the input at the menu.
const char* const two_designs = "1\n21\n1\nkk2\n20\n1.2\nkk";

TEST(DesignFilesRun, FilesPairWithThePlotsAndTheDialogueIsUnchanged)
{
    TempDir dir;
    const FirRun plain = run_fir(dir, "--display=none", two_designs);
    const std::string p = dir.path() + "/p", c = dir.path() + "/c", r = dir.path() + "/r";
    const FirRun run = run_fir(
        dir, "--display=none --save-plots=" + p + " --save-coefficients=" + c + " --coefficient-format=coe --save-response=" + r,
        two_designs);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, plain.out);
    for (const char* n : {"001", "002"}) {
        EXPECT_TRUE(exists(p + "/plot-" + n + ".png")) << n;
        EXPECT_TRUE(exists(c + "/coefficients-" + n + ".coe")) << n;
        EXPECT_TRUE(exists(r + "/response-" + n + ".csv")) << n;
    }
    EXPECT_FALSE(exists(c + "/coefficients-003.coe"));
    EXPECT_FALSE(exists(r + "/response-003.csv"));
    const std::string second = slurp(c + "/coefficients-002.coe");
    EXPECT_NE(second.find("; coefficients-002.coe: a high-pass filter"), std::string::npos) << second;
    EXPECT_NE(second.find("; window length 20, cutoff 1.2 rad/s\n"), std::string::npos) << second;
    EXPECT_EQ(lines_of(slurp(r + "/response-001.csv")).size(), 6285u);  // odd length: step 0.0005
    EXPECT_EQ(lines_of(slurp(r + "/response-002.csv")).size(), 7855u);  // even length: step 0.0004
}

TEST(DesignFilesRun, AnUnknownFormatOrAnUnusableDirectoryEndsTheRunWithStatus2BeforeTheMenu)
{
    TempDir dir;
    dir.write("file", "x");
    const std::string file = dir.path() + "/file";
    const struct {
        std::string args;
        std::string err;
    } table[] = {
        {"--coefficient-format=xml",
         std::string("fir: --coefficient-format takes text, csv, c, coe, cmsis, intel or readmemh\n") + app::usage_of(app::Face::classic) + "\n"},
        {"--save-coefficients=" + file + "/sub",
         "fir: cannot save coefficients in '" + file + "/sub': cannot create " + file + "/sub: Not a directory\n"},
        {"--save-response=" + file, "fir: cannot save responses in '" + file + "': Not a directory\n"},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.args);
        const FirRun run = run_fir(dir, "--display=none " + t.args, two_designs);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, t.err);
    }
}

TEST(DesignFilesRun, AFileThatCannotBeWrittenIsReportedTheDialogueGoesOnAndTheStatusIs1)
{
    TempDir dir;
    const FirRun plain = run_fir(dir, "--display=none", two_designs);
    const std::string c = dir.path() + "/c", r = dir.path() + "/r";
    ASSERT_EQ(fir_test::run_command("mkdir -p '" + c + "/coefficients-001.txt' '" + r + "/response-001.csv'").status, 0);
    const FirRun run = run_fir(dir, "--display=none --save-coefficients=" + c + " --save-response=" + r, two_designs);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, plain.out);
    EXPECT_EQ(run.err, "fir: cannot write " + c + "/coefficients-001.txt: Is a directory\n" + "fir: cannot write " + r +
                           "/response-001.csv: Is a directory\n");
    EXPECT_NE(slurp(c + "/coefficients-002.txt").find("# coefficients-002.txt: a high-pass filter"), std::string::npos);
    EXPECT_TRUE(exists(r + "/response-002.csv"));
}

}  // namespace
