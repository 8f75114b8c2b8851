// hdl_packages_test: the VHDL package analysed and read back by GHDL (VHDL-2008 and VHDL-93), the
// SystemVerilog package compiled and read back by Icarus Verilog (-g2012) through its function
// and by Verilator through the localparam array (linted for every case, simulated for one); every constant is
// held to the integers, at word lengths where the ends of the word matter (8, 18, 32 bits), with
// one tap and with none.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/fixed_point.h"
#include "formats/c_names.h"
#include "formats/hardware_formats.h"
#include "formats/hdl_packages.h"
#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

using formats::Quantised;

// The name goes into the package's identifier as fir_ plus name, and the testbenches use that
// identifier unchanged, so it must already be legal in VHDL and SystemVerilog. The name also picks
// the one case that Verilator simulates.
struct PackageCase {
    const char* name;
    std::vector<double> x;
    int bits;
};

// The word's ends (-2^(B-1) and 2^(B-1) - 1 by saturation), small negatives whose hex top digit
// is sign-extended in a .mem file, zeros.
const PackageCase package_cases[] = {
    {"ends8", {-1.0, 1.0, -0.0078125, 0.5, 0.0}, 8},
    {"ends18", {-1.0, 1.0, -7.0 / 131072, 0.25, -0.3}, 18},
    {"ends32", {-1.0, 1.0, -0.5, 0.1, -1e-9}, 32},
    {"one", {0.75}, 12},
    {"none", {}, 16},
};

// The -1 leaves the choice of fraction bits to quantise; the tests expect bits - 1 of them. With
// 12 bits 0.75 becomes 0.75 * 2^11 = 1536, and with 8 bits 1.0 would be 128 and saturates to 127.
Quantised quantised(const PackageCase& c)
{
    return formats::quantise(c.x, {c.bits, -1, formats::Rounding::nearest, formats::Scaling::none});
}

// One line for each tap, with the value repeated when the testbench prints the integer and its
// signed word side by side: -128 gives "-128 -128". Without taps the result is empty, so only the
// line of widths is left to compare.
std::string expected_lines(const Quantised& q, bool twice)
{
    std::string out;
    for (std::int64_t t : q.taps) out += std::to_string(t) + (twice ? " " + std::to_string(t) : "") + "\n";
    return out;
}

TEST(HdlPackages, GhdlAnalysesTheVhdlPackageAndReadsBackEveryConstant)
{
    FIR_REQUIRE_TOOL("/usr/bin/ghdl");
    for (const PackageCase& c : package_cases) {
        SCOPED_TRACE(c.name);
        const Quantised q = quantised(c);
        const std::string id = std::string("fir_") + c.name;
        const std::string m = formats::macro_case(id);
        for (const char* standard : {"08", "93"}) {
            // A fresh directory for each standard keeps the library that GHDL writes for one run
            // out of the other.
            fir_test::TempDir dir;
            // The comment text holds VHDL's own comment mark, quotes and a tab, none of which may
            // disturb the package.
            dir.write("pkg.vhd", formats::vhdl_package(q, id, {"a test: -- and \"quotes\"\tand a tab"}));
            // the testbench prints each integer and its signed word, then the widths
            std::string tb = "use std.textio.all;\nlibrary ieee;\nuse ieee.numeric_std.all;\nuse work." + id + "_pkg.all;\n";
            tb += "entity tb is end entity;\narchitecture a of tb is\nbegin\n  process\n    variable l : line;\n  begin\n";
            // With no taps the range is 0 to -1, which is null in VHDL, so the loop prints
            // nothing.
            tb += "    for i in 0 to " + m + "_LENGTH - 1 loop\n";
            tb += "      write(l, integer'image(" + id + "(i)) & \" \" & integer'image(to_integer(" + id + "_signed(i))));\n";
            tb += "      writeline(output, l);\n    end loop;\n";
            // The word length is taken from element 0 of the signed array, so that element must
            // exist even in the package without taps.
            tb += "    write(l, integer'image(" + m + "_BITS) & \" \" & integer'image(" + m + "_FRACTION_BITS) & \" \" & integer'image(" +
                  m + "_FULL_PRECISION_BITS) & \" \" & integer'image(" + id + "_signed(0)'length));\n";
            tb += "    writeline(output, l);\n    wait;\n  end process;\nend architecture;\n";
            dir.write("tb.vhd", tb);
            // The package is analysed before the testbench that uses it, and every step names the
            // same standard. The && chain stops at the first failure, whose status the test then
            // sees.
            const std::string cmd = "cd '" + dir.path() + "' && ghdl -a --std=" + standard + " pkg.vhd && ghdl -a --std=" +
                                    standard + " tb.vhd && ghdl -e --std=" + standard + " tb && ghdl -r --std=" + standard + " tb";
            const fir_test::PipeResult r = fir_test::run_command(cmd);
            ASSERT_EQ(r.status, 0) << standard << "\n" << r.err << "\n" << dir.read("pkg.vhd");
            // For ends8 the taps read -128, 127, -1, 64 and 0, and the last line starts with 8 7.
            EXPECT_EQ(r.out, expected_lines(q, true) + std::to_string(c.bits) + " " + std::to_string(c.bits - 1) + " " +
                                 std::to_string(formats::full_precision_bits(q.taps, c.bits)) + " " + std::to_string(c.bits) + "\n")
                << standard;
        }
    }
}

// Both variants print the same lines; array chooses whether the values come from the localparam
// array or from the _at function.
std::string sv_testbench(const std::string& id, const std::string& m, bool array)
{
    std::string tb = "module tb;\n  import " + id + "_pkg::*;\n  initial begin\n";
    tb += "    for (int i = 0; i < " + m + "_LENGTH; i++) $display(\"%0d\", " + (array ? id + "[i]" : id + "_at(i)") + ");\n";
    // $bits gives the width of the function's return type without evaluating the call, so index 0
    // does no harm when there are no taps.
    tb += "    $display(\"%0d %0d %0d %0d\", " + m + "_BITS, " + m + "_FRACTION_BITS, " + m + "_FULL_PRECISION_BITS, $bits(" + id +
          "_at(0)));\n";
    tb += "    $finish;\n  end\nendmodule\n";
    return tb;
}

TEST(HdlPackages, IcarusAndVerilatorReadTheSystemVerilogPackageBack)
{
    FIR_REQUIRE_TOOL("/usr/bin/iverilog");
    FIR_REQUIRE_TOOL("/usr/bin/verilator");
    for (const PackageCase& c : package_cases) {
        SCOPED_TRACE(c.name);
        const Quantised q = quantised(c);
        const std::string id = std::string("fir_") + c.name, m = formats::macro_case(id);
        fir_test::TempDir dir;
        dir.write("pkg.sv", formats::systemverilog_package(q, id, {"a test: // and /* and */ and \"quotes\""}));
        dir.write("tb.sv", sv_testbench(id, m, false));
        dir.write("tb_array.sv", sv_testbench(id, m, true));
        const fir_test::PipeResult r = fir_test::run_command("cd '" + dir.path() +
                                                             "' && iverilog -g2012 -Wall -o tb pkg.sv tb.sv && vvp -n tb");
        ASSERT_EQ(r.status, 0) << r.err << "\n" << dir.read("pkg.sv");
        EXPECT_EQ(r.out, expected_lines(q, false) + std::to_string(c.bits) + " " + std::to_string(c.bits - 1) + " " +
                             std::to_string(formats::full_precision_bits(q.taps, c.bits)) + " " + std::to_string(c.bits) + "\n");
        // Icarus exits with 0 even when -Wall has warned, so an empty error stream is what shows
        // that there were no warnings.
        EXPECT_EQ(r.err, "");
        // the array itself, as a tool with array parameters sees it
        const fir_test::PipeResult lint = fir_test::run_command(
            "cd '" + dir.path() + "' && verilator --lint-only -Wall -Wno-DECLFILENAME -Wno-MULTITOP --top-module tb pkg.sv tb_array.sv");
        // Unlike Icarus, Verilator fails on a warning that is not waived, so the status alone
        // covers them.
        EXPECT_EQ(lint.status, 0) << lint.err;
        // and once, the array's values as Verilator's simulation reads them (its build takes seconds)
        if (std::string(c.name) != "ends18") continue;
        // The build's messages go to build.log, which leaves only the simulation's lines in the
        // output to compare.
        const fir_test::PipeResult run = fir_test::run_command(
            "cd '" + dir.path() + "' && verilator --binary -Wno-fatal --top-module tb pkg.sv tb_array.sv -o tbv > build.log 2>&1 "
            "&& ./obj_dir/tbv");
        ASSERT_EQ(run.status, 0) << run.err << dir.read("build.log");
        // Verilator reports $finish with a line naming the source file, so the output is cut
        // there; if that line is absent, find returns npos and the whole output is compared.
        EXPECT_EQ(run.out.substr(0, run.out.find("- tb_array.sv")),
                  expected_lines(q, false) + std::to_string(c.bits) + " " + std::to_string(c.bits - 1) + " " +
                      std::to_string(formats::full_precision_bits(q.taps, c.bits)) + " " + std::to_string(c.bits) + "\n");
    }
}

TEST(HdlPackages, IdentifiersAreLegalInBothLanguages)
{
    EXPECT_EQ(formats::hdl_identifier("fir_coefficients_001"), "fir_coefficients_001");
    // VHDL allows neither doubled nor trailing underscores.
    EXPECT_EQ(formats::hdl_identifier("a__b_"), "a_b");
    EXPECT_EQ(formats::hdl_identifier("_x"), "x");
    EXPECT_EQ(formats::hdl_identifier("9lives"), "fir_9lives");
    // A reserved word of either language gets a suffix; signal is one in VHDL.
    EXPECT_EQ(formats::hdl_identifier("signal"), "signal_c");
    // The keyword is matched without regard to case, while the spelling given is kept.
    EXPECT_EQ(formats::hdl_identifier("Logic"), "Logic_c");
    // Nothing is left once the underscore is dropped, so a fixed name stands in.
    EXPECT_EQ(formats::hdl_identifier("_"), "fir");
}

}  // namespace
