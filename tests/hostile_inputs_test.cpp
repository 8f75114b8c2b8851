// hostile_inputs_test: what fir analyse is given by an adversary, as a table: JSON nested to
// overflow a parser's stack, /dev/zero, a sparse file of 2 GB, names and fields with escape
// bytes, a name that is not UTF-8, a decimal comma, a quantisation that leaves nothing.  Each
// ends with its message (no stack overflow, no escape byte on the terminal) within a bounded
// memory.  Then file names that try to inject taps or code into each format, read back by that
// format's own reader (fir analyse, the C compiler, iverilog's $readmemh): exactly the taps.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {

using fir_test::PipeResult;
using fir_test::TempDir;

// No byte of a terminal's control sequences (ESC, BEL, CSI in its 8-bit form) in `s`.
bool terminal_safe(const std::string& s)
{
    for (unsigned char c : s)
        if (c == 0x1B || c == 0x07 || c == 0x9B || c == 0x9D) return false;
    return true;
}

TEST(HostileInputs, EndWithAMessageWithinBoundedMemory)
{
    TempDir dir;
    // Made when the case runs: 200 kB of brackets; a sparse file of 2 GB.
    {
        std::string nested(100000, '[');
        nested += std::string(100000, ']');
        dir.write("nested.json", nested);
        const int fd = open(dir.file("sparse").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 2LL << 30), 0);
        close(fd);
    }
    dir.write("escapes.txt", "0.5\n\033]0;PWNED\007\033[2J\n");
    dir.write("long.txt", "0.5\n" + std::string(1 << 20, 'x') + "\n");
    dir.write("comma.txt", "0,5\n0,25\n0,5\n");
    dir.write("taps.txt", "0.25\n0.5\n0.25\n");
    dir.write("large.txt", "2.5\n3.5\n-4.5\n");  // not whole numbers: read as reals, then quantised
    dir.write("small.txt", "0.25\n0.375\n-0.25\n");
    dir.write(std::string("bad\xff\xfe.txt"), "0.25\n0.5\n0.25\n");
    dir.write("array.json", "[1, {\"a\": [1, 2, 3, 4, 5, 6]}]");
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string says;  // in standard error
    } cases[] = {
        {"nested JSON", {"analyse", dir.file("nested.json")}, 1, "JSON nested deeper than 64 levels"},
        {"/dev/zero", {"analyse", "/dev/zero"}, 1, "a NUL byte at offset 0: not a text file"},
        {"a sparse file of 2 GB", {"analyse", dir.file("sparse")}, 1, "larger than 64 MiB (2147483648 bytes)"},
        {"escape bytes in a field", {"analyse", dir.file("escapes.txt")}, 1, "is not a number"},
        {"a field of a megabyte", {"analyse", dir.file("long.txt")}, 1, "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'... is not a number"},
        {"escape bytes in a name", {"analyse", dir.file("e\033]0;PWNED\007\033[2J")}, 1, "No such file or directory"},
        {"escape bytes in an option", {"design", "\033[2Jlowpass"}, 2, "not ''$'\\033''[2Jlowpass'"},
        {"a JSON value that is large", {"analyse", dir.file("array.json")}, 1, "coefficient 1 (an object) is not a number"},
        {"a decimal comma", {"analyse", dir.file("comma.txt")}, 1, "a decimal comma? use a point (0.5)"},
        {"a name that is not UTF-8", {"analyse", dir.file("bad\xff\xfe.txt")}, 0, ""},
        {"a name that is not UTF-8, to JSON", {"analyse", dir.file("bad\xff\xfe.txt"), "--format=json"}, 0, ""},
        {"every tap quantised to 0", {"analyse", dir.file("small.txt"), "--quantize=16", "--fraction-bits=0"}, 1,
         "every tap quantises to 0 in Q16.0"},
        {"every tap clipped", {"analyse", dir.file("large.txt"), "--quantize=4", "--fraction-bits=3"}, 1, "every tap is clipped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PipeResult r = fir_test::run_fir(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(terminal_safe(r.err)) << r.err;
        EXPECT_TRUE(terminal_safe(r.out)) << "the report's lines quote the name too";
        // (a refused command line adds the subcommand's usage, fixed text, after its one line)
        EXPECT_LT(r.err.substr(0, r.err.find('\n')).size(), 300u) << "a message quotes a short excerpt";
        if (c.args.back() == "--format=json") {
            const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
            EXPECT_FALSE(j.is_discarded()) << "valid JSON, each invalid byte of the name replaced";
        }
    }
    // Every run above within 100 MB (the largest child's peak).
    rusage children{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    EXPECT_LE(children.ru_maxrss, 100 * 1024) << "kB";
}

// An input that is a FIFO is read as its writer writes it, to the end, however late the writer
// comes (the read waits for it, as any reader of a FIFO does).
TEST(HostileInputs, AFifoIsReadToItsEnd)
{
    TempDir dir;
    const std::string fifo = dir.file("taps.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // waits for the run to open it
        if (fd < 0) return;
        const std::string taps = "0.25\n0.5\n0.25\n";
        for (char c : taps) (void)!write(fd, &c, 1);  // a byte at a time
        close(fd);
    });
    const PipeResult r = fir_test::run_fir({"analyse", fifo});
    // A run that never opened it leaves the writer waiting: a reader of our own lets it go.
    const int release = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (release >= 0) close(release);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("3 taps read from"), std::string::npos) << r.out;
}

// The taps every injection case's file holds, and each as text prints them.
const char* const taps_text = "0.25\n0.5\n-0.125\n";
const std::vector<std::string> tap_lines = {"0.25", "0.5", "-0.125"};

// The taps fir analyse reads from `path`, as the lines of its text output that are not comments.
std::vector<std::string> taps_read_back(const std::string& path, std::string& err)
{
    const PipeResult r = fir_test::run_fir({"analyse", path});
    err = r.err;
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < r.out.size()) {
        std::size_t end = r.out.find('\n', at);
        if (end == std::string::npos) end = r.out.size();
        const std::string line = r.out.substr(at, end - at);
        if (!line.empty() && line[0] != '#') lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

struct Injection {
    const char* name;
    std::string file_name;  // the input's path in the test's directory, its directories made first
};

const Injection injections[] = {
    {"taps_after_a_line_break", "x\n9\n9\nradix=10; coefdata=9,9,9;\n9"},
    {"a_c_comment_closed", "a*/ static const int injected = 1; /*b"},
    {"a_statement_end", "semi;coefdata=9,9,9;"},
    {"escape_bytes", "e\033]0;PWNED\007\033[2J"},
    {"not_utf8", "bad\xff\xfe"},
    {"a_trailing_backslash", "ends\\"},
    {"a_carriage_return", "cr\r9"},
};

void PrintTo(const Injection& i, std::ostream* os) { *os << i.name; }

class InjectedNames : public ::testing::TestWithParam<Injection> {
protected:
    TempDir dir_;
};

std::string injection_name(const ::testing::TestParamInfo<Injection>& info) { return info.param.name; }

TEST_P(InjectedNames, StayInTheCommentsOfEveryFormat)
{
    const std::string& name = GetParam().file_name;
    for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
        ASSERT_EQ(mkdir(dir_.file(name.substr(0, slash)).c_str(), 0755), 0);
    const std::string input = dir_.file(name);
    dir_.write(name, taps_text);

    // The formats fir analyse reads: the taps read back are exactly the file's.
    for (const char* format : {"text", "csv", "coe", "json"}) {
        SCOPED_TRACE(format);
        const std::string out = dir_.file(std::string("out.") + format);
        const PipeResult r = fir_test::run_fir({"analyse", input, std::string("--format=") + format, "--output=" + out});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(terminal_safe(fir_test::read_file(out)));
        std::string err;
        EXPECT_EQ(taps_read_back(out, err), tap_lines) << err << "\n" << fir_test::read_file(out);
    }

    // The C headers, through the C compiler with every warning an error (a nested comment
    // among them): the array holds exactly the taps, and nothing else was declared.
    FIR_REQUIRE_TOOL(FIR_TEST_CC);
    for (const char* format : {"c", "cmsis"}) {
        SCOPED_TRACE(format);
        const std::string header = dir_.file(std::string("taps_") + format + ".h");
        const PipeResult r = fir_test::run_fir({"analyse", input, std::string("--format=") + format, "--output=" + header, "--name=taps"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string program = dir_.file(std::string("main_") + format + ".c");
        const bool cmsis = std::string(format) == "cmsis";
        dir_.write(std::string("main_") + format + ".c",
                   std::string(cmsis ? "typedef float float32_t;\n" : "") + "#include <stdio.h>\n#include \"" + header +
                       "\"\n#ifdef injected\n#error injected\n#endif\n"
                       "int main(void) { for (unsigned i = 0; i < 3; i++) printf(\"%g\\n\", (double)taps[i]); return 0; }\n");
        const PipeResult built = fir_test::run_command(std::string(FIR_TEST_CC) + " -std=c11 -Wall -Wextra -Werror -o '" +
                                                       dir_.file("main") + "' '" + program + "' 2>&1 && '" + dir_.file("main") + "'");
        EXPECT_EQ(built.status, 0) << built.out << built.err << fir_test::read_file(header);
        // CMSIS-DSP takes the taps time-reversed.
        EXPECT_EQ(built.out, cmsis ? "-0.125\n0.5\n0.25\n" : "0.25\n0.5\n-0.125\n") << fir_test::read_file(header);
    }

    // $readmemh through iverilog: exactly three words (a file of more or fewer is warned of),
    // the taps in Q1.15.
    FIR_REQUIRE_TOOL("/usr/bin/iverilog");
    const std::string mem = dir_.file("taps.mem");
    const PipeResult r = fir_test::run_fir({"analyse", input, "--format=readmemh", "--quantize=16", "--output=" + mem});
    ASSERT_EQ(r.status, 0) << r.err;
    dir_.write("read.v", "module read; reg [15:0] m [0:2]; integer i; initial begin\n"
                         "$readmemh(\"" + mem + "\", m); for (i = 0; i < 3; i = i + 1) $display(\"%h\", m[i]); end endmodule\n");
    const PipeResult sim = fir_test::run_command("iverilog -o '" + dir_.file("read.vvp") + "' '" + dir_.file("read.v") +
                                                 "' 2>&1 && vvp -n '" + dir_.file("read.vvp") + "' 2>&1");
    EXPECT_EQ(sim.status, 0) << sim.out;
    EXPECT_EQ(sim.out, "2000\n4000\nf000\n") << fir_test::read_file(mem);
}

INSTANTIATE_TEST_SUITE_P(Names, InjectedNames, ::testing::ValuesIn(injections), injection_name);

}  // namespace
