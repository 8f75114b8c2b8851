// test_vectors_test: the bit-true vectors driven through a small FIR written in Verilog here (a
// shift register, a multiply-accumulate in an accumulator of the width the files name, the
// output stage's rounding and saturation) under Icarus Verilog: the testbench takes its
// parameters from the files' own comments, loads the words with $readmemh and must match 100%
// of the expected samples, at three input, accumulator and output widths (one exact, one whose
// accumulator wraps, one whose output saturates) and in CMSIS-DSP's q15 and q31 arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "formats/fixed_point.h"
#include "formats/test_vectors.h"
#include "support/design_model.h"
#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

using formats::Quantised;
using formats::Rounding;

// The FIR as hardware: the accumulator is a register of ACC bits, so narrower sums wrap as its
// adder does; the products are taken at that width too (Verilog's context width).
const char* const verilog_fir = R"(
module fir #(parameter TAPS = 1, CB = 16, IB = 16, AB = 32, OB = 16, SHIFT = 0, ROUND = 0, SAT = 0)
            (input clk, input signed [IB-1:0] x, output reg signed [OB-1:0] y);
  reg signed [CB-1:0] h [0:TAPS-1];
  reg signed [IB-1:0] line [0:TAPS-1];
  reg signed [AB-1:0] acc;
  reg signed [129:0] w, q, rest, half, top, bottom;
  integer k;
  initial for (k = 0; k < TAPS; k = k + 1) line[k] = 0;
  always @(posedge clk) begin
    for (k = TAPS - 1; k > 0; k = k - 1) line[k] = line[k - 1];
    line[0] = x;
    acc = 0;
    for (k = 0; k < TAPS; k = k + 1) acc = acc + h[k] * line[k];
    w = acc;
    half = SHIFT > 0 ? (130'sd1 <<< (SHIFT - 1)) : 0;
    case (ROUND)
      0: q = w >>> SHIFT;                                                   // floor
      1: q = w >= 0 ? (w + half) >>> SHIFT : -((-w + half) >>> SHIFT);      // nearest
      2: q = w >= 0 ? w >>> SHIFT : -((-w) >>> SHIFT);                      // truncate
      default: begin                                                        // convergent
        q = w >>> SHIFT;
        rest = w - (q <<< SHIFT);
        if (SHIFT > 0 && (rest > half || (rest == half && q[0]))) q = q + 1;
      end
    endcase
    top = (130'sd1 <<< (OB - 1)) - 1;
    bottom = -(130'sd1 <<< (OB - 1));
    if (SAT && q > top) q = top;
    if (SAT && q < bottom) q = bottom;
    y = q[OB-1:0];
  end
endmodule

module tb;
  parameter TAPS = 1, CB = 16, IB = 16, AB = 32, OB = 16, SHIFT = 0, ROUND = 0, SAT = 0, SAMPLES = 1;
  reg [4*((CB+3)/4)-1:0] hw [0:TAPS-1];
  reg [4*((IB+3)/4)-1:0] xw [0:SAMPLES-1];
  reg [4*((OB+3)/4)-1:0] yw [0:SAMPLES-1];
  reg clk = 0;
  reg signed [IB-1:0] x = 0;
  wire signed [OB-1:0] y;
  integer n;
  integer hits = 0;
  fir #(TAPS, CB, IB, AB, OB, SHIFT, ROUND, SAT) dut(clk, x, y);
  initial begin
    $readmemh("coefficients.mem", hw);
    $readmemh("input.mem", xw);
    $readmemh("expected.mem", yw);
    for (n = 0; n < TAPS; n = n + 1) dut.h[n] = hw[n][CB-1:0];
    for (n = 0; n < SAMPLES; n = n + 1) begin
      x = xw[n][IB-1:0];
      #1 clk = 1;
      #1 clk = 0;
      if (y === yw[n][OB-1:0]) hits = hits + 1;
      else if (SAMPLES - hits < 4) $display("n %0d: %0d, expected %0d", n, y, $signed(yw[n][OB-1:0]));
    end
    $display("matched %0d of %0d", hits, SAMPLES);
    $finish;
  end
endmodule
)";

// KEY=VALUE from a file's "// " comments
std::map<std::string, std::string> parameters_of(const std::string& file)
{
    std::map<std::string, std::string> p;
    // A later line with the same key replaces an earlier one. A key that is absent reads back as
    // an empty string when the test indexes the map.
    for (const std::string& line : fir_test::lines_of(file)) {
        if (line.rfind("// ", 0) != 0) continue;
        const std::size_t eq = line.find('=');
        // The prefix is three characters long, so an '=' that is found sits at index 3 or later
        // and eq - 3 cannot underflow: "// TAPS=31" has eq 7 and gives the four-letter key TAPS.
        const std::string key = line.substr(3, eq == std::string::npos ? 0 : eq - 3);
        // A space before the '=' marks prose or a recorded command line, not a parameter, and such
        // a line is skipped. The value runs to the end of the line, further '=' signs included.
        if (eq != std::string::npos && key.find(' ') == std::string::npos) p[key] = line.substr(eq + 1);
    }
    return p;
}

// The numbers are the arms of case (ROUND) in the Verilog above, so the two must change together.
// A word that is none of the first three, even an empty one, becomes 3 and simulates as
// convergent.
int rounding_code(const std::string& word)
{
    return word == "floor" ? 0 : word == "nearest" ? 1 : word == "truncate" ? 2 : 3;
}

// One run of the simulation test: name labels its failures, coefficient_bits goes to the
// quantiser, and settings go to the vector writer.
struct VectorCase {
    const char* name;
    int coefficient_bits;
    formats::VectorSettings settings;
};

std::vector<VectorCase> vector_cases()
{
    std::vector<formats::Stimulus> all;
    // EXPECT rather than ASSERT, because ASSERT returns from the function without a value and this
    // one must return a vector.
    EXPECT_EQ(formats::parse_stimuli("impulse,step,random:1,random:99,sine:0.1,sine:0.9", all), "");
    std::vector<VectorCase> cases;
    // The widths come in the order coefficient, input, accumulator, output. They are requests to
    // the library: the simulation takes its widths from the comments of the written files, so a 0
    // here does not reach the Verilog as a width.
    auto add = [&](const char* name, int b, int i, int a, int o, Rounding r, bool sat, bool cmsis) {
        formats::VectorSettings s;
        s.stimuli = all;
        s.input_bits = i;
        s.accumulator_bits = a;
        s.output_bits = o;
        s.output_rounding = r;
        s.saturate = sat;
        s.cmsis = cmsis;
        cases.push_back({name, b, s});
    };
    add("exact_16_full_16_nearest", 16, 16, 0, 16, Rounding::nearest, true, false);
    // A product of two 12-bit words reaches 2048 * 2048 = 2^22, so two of them with the same sign
    // can already pass the 24-bit top of 2^23 - 1. Library and Verilog must then wrap alike.
    add("wrapping_12_24_12_convergent", 12, 12, 24, 12, Rounding::convergent, false, false);
    // Products reach 2^40 at most and 31 of them stay below 2^45, so 56 bits cannot wrap here: any
    // clipping belongs to the 20-bit output stage.
    add("saturating_24_56_20_truncate", 18, 24, 56, 20, Rounding::truncate, true, false);
    add("full_8_full_full_floor", 8, 8, 0, 0, Rounding::floor, false, false);
    add("cmsis_q15", 16, 0, 0, 0, Rounding::floor, false, true);
    add("cmsis_q31", 32, 0, 0, 0, Rounding::floor, false, true);
    return cases;
}

// Each case is quantised and written out once, then simulated once per stimulus. The Verilog is
// configured from what the files say about themselves, so the comments are tested along with the
// words.
TEST(TestVectors, AVerilogFirInIcarusMatchesEveryExpectedSample)
{
    FIR_REQUIRE_TOOL("/usr/bin/iverilog");
    std::vector<double> x;
    for (float v : fir_test::model_coefficients({fir_test::Kind::bandpass, 31, 0.8f, 1.6f})) x.push_back(v);
    for (const VectorCase& c : vector_cases()) {
        SCOPED_TRACE(c.name);
        // the band-pass centre tap is above 1: scaled so that the largest fills the word
        const Quantised q = formats::quantise(x, {c.coefficient_bits, -1, Rounding::nearest, formats::Scaling::max});
        // Checked before any file is made, so a combination the library refuses ends the test with
        // its message instead of a failed simulation.
        ASSERT_EQ(formats::vectors_problem(q, c.settings), "");
        fir_test::TempDir dir;
        dir.write("fir.v", verilog_fir);
        const std::vector<formats::VectorFile> files = formats::vector_files(q, c.settings, {"a test"});
        for (const formats::VectorFile& f : files) dir.write(f.name, f.contents);
        std::size_t checked = 0;
        for (const formats::Stimulus& s : c.settings.stimuli) {
            // File names use '-' where the stimulus has ':', so random:99 is looked up as
            // random-99-expected.mem. A dot stays: sine:0.1 becomes sine-0.1.
            std::string stem = s.text;
            for (char& ch : stem)
                if (ch == ':') ch = '-';
            const std::string expected = dir.read(stem + "-expected.mem");
            std::map<std::string, std::string> p = parameters_of(expected);
            // Confirms that the file belongs to this stimulus, and that its comments were parsed
            // at all, before its other parameters are used.
            ASSERT_EQ(p["STIMULUS"], s.text);
            // iverilog's -P sets parameters of a top-level module, which is why they go to tb, and
            // tb hands them on to fir by position.
            const std::string defs = " -Ptb.TAPS=" + p["TAPS"] + " -Ptb.CB=" + p["COEFFICIENT_BITS"] + " -Ptb.IB=" +
                                     p["INPUT_BITS"] + " -Ptb.AB=" + p["ACCUMULATOR_BITS"] + " -Ptb.OB=" + p["OUTPUT_BITS"] +
                                     " -Ptb.SHIFT=" + p["OUTPUT_SHIFT"] + " -Ptb.ROUND=" +
                                     std::to_string(rounding_code(p["OUTPUT_ROUNDING"])) + " -Ptb.SAT=" + p["OUTPUT_SATURATE"] +
                                     " -Ptb.SAMPLES=" + p["SAMPLES"];
            // The testbench opens fixed names relative to its working directory, hence the cd and
            // the copies, which overwrite those of the previous stimulus. The && chain makes a
            // failed step show in the status, and vvp's -n turns a stop into an exit instead of a
            // prompt that would hang the test.
            const std::string cmd = "cd '" + dir.path() + "' && cp '" + stem + "-input.mem' input.mem && cp '" + stem +
                                    "-expected.mem' expected.mem && iverilog -g2012 -o tb" + defs + " fir.v && vvp -n tb";
            const fir_test::PipeResult r = fir_test::run_command(cmd);
            ASSERT_EQ(r.status, 0) << cmd << "\n" << r.err;
            // The whole output is compared, so a single "n ..., expected ..." line from the
            // testbench fails it too.
            EXPECT_EQ(r.out, "matched " + p["SAMPLES"] + " of " + p["SAMPLES"] + "\n") << s.text << " " << defs;
            checked += std::stoul(p["SAMPLES"]);
            // the CSV says the same samples in decimal
            const std::vector<std::string> csv = fir_test::lines_of(dir.read(stem + ".csv"));
            // One line more than the samples, for the heading.
            EXPECT_EQ(csv.size(), std::stoul(p["SAMPLES"]) + 1);
        }
        // Without this, files with no samples would pass as "matched 0 of 0".
        EXPECT_GT(checked, 0u);
    }
}

TEST(TestVectors, TheExpectedOutputsAreTheExactArithmetic)
{
    // two taps 3 and -5, 4-bit inputs, a full-precision accumulator of 7 bits: -8 * 3 + 7 * -5
    const Quantised q = formats::quantise({3.0 / 8, -5.0 / 8}, {4, 3, Rounding::nearest, formats::Scaling::none});
    // With 3 fraction bits the values are multiplied by 8, so 3/8 and -5/8 become 3 and -5 with no
    // rounding.
    ASSERT_EQ(q.taps, (std::vector<std::int64_t>{3, -5}));
    formats::VectorSettings s;
    s.input_bits = 4;
    formats::ResolvedVectors r = formats::resolve_vectors(q, s);
    EXPECT_EQ(r.accumulator_bits, 7);  // -8*-5 + 7*3 = 61 and 7*-5 + -8*3 = -59: -64..63
    // The history before the first sample is zero: 3 * 7 = 21, then 3 * -8 - 5 * 7 = -59, then 3 *
    // 0 - 5 * -8 = 40.
    EXPECT_EQ(formats::expected_outputs(q.taps, {7, -8, 0}, r), (std::vector<std::int64_t>{21, -59, 40}));
    // dropping 3 bits: 21/8 = 2.625, -59/8 = -7.375, 40/8 = 5
    r.output_bits = 5;
    // Five output bits hold -16..15, so the shifted values below all fit and the three results
    // differ by their rounding alone.
    r.shift = 3;
    r.rounding = Rounding::nearest;
    EXPECT_EQ(formats::expected_outputs(q.taps, {7, -8, 0}, r), (std::vector<std::int64_t>{3, -7, 5}));
    // Floor goes towards minus infinity, so -7.375 becomes -8, where truncate below goes towards
    // zero and gives -7.
    r.rounding = Rounding::floor;
    EXPECT_EQ(formats::expected_outputs(q.taps, {7, -8, 0}, r), (std::vector<std::int64_t>{2, -8, 5}));
    r.rounding = Rounding::truncate;
    EXPECT_EQ(formats::expected_outputs(q.taps, {7, -8, 0}, r), (std::vector<std::int64_t>{2, -7, 5}));
    // 4 output bits, 1 dropped: 21/2 = 10.5 -> 10 (convergent) then wraps to -6; saturates to 7
    r.output_bits = 4;
    r.shift = 1;
    r.rounding = Rounding::convergent;
    EXPECT_EQ(formats::expected_outputs(q.taps, {7}, r), (std::vector<std::int64_t>{-6}));
    r.saturate = true;
    EXPECT_EQ(formats::expected_outputs(q.taps, {7}, r), (std::vector<std::int64_t>{7}));
    // a 6-bit accumulator wraps 21 - 40 ... : -59 is -59 + 64 = 5
    r = formats::resolve_vectors(q, s);
    // Resolving again has dropped the shift, rounding and saturation set above. Six bits hold
    // -32..31, so 21 survives and -59 wraps.
    r.accumulator_bits = 6;
    r.output_bits = 6;
    EXPECT_EQ(formats::expected_outputs(q.taps, {7, -8}, r), (std::vector<std::int64_t>{21, 5}));

    std::vector<formats::Stimulus> st;
    EXPECT_EQ(formats::parse_stimuli("impulse,sine:0.25,random:7", st), "");
    EXPECT_EQ(st.size(), 3u);
    // Among these are an unknown name, a missing or unreadable argument, an argument where none is
    // taken and an empty item after a comma. Any non-empty message counts as a refusal.
    for (const char* bad : {"", "pulse", "random", "random:x", "sine:2", "sine:", "impulse:1", "step,"})
        EXPECT_NE(formats::parse_stimuli(bad, st), "") << bad;
}

}  // namespace
