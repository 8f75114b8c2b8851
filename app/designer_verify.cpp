// designer_verify: fir verify, which makes each coefficient file again from the command line it
// records, through fir design's own stages, and compares the taps it holds with the taps made.
#include "app/designer_stages.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/command_record.h"
#include "formats/coefficient_formats.h"
#include "formats/comments.h"
#include "formats/fixed_point.h"
#include "platform/encode/number_text.h"
#include "platform/system/messages.h"

namespace app {

namespace {

// Checks coefficient files by making them again and comparing. run_verify turns the arguments into
// paths, lists a directory's files and folds the statuses into one; verify_file reads a file,
// hands its recorded command to remade_file, and reads the text that comes back with the same
// reader. Both sets of taps have then been through writing and reading, so the rounding to a
// file's digits is on both sides of the comparison. Results of a comparison go to standard output,
// and what could not be checked to standard error.
const char* const verify_usage = "Usage: fir verify FILE|DIR...";
const char* const verify_help =
    "fir verify: each coefficient file made by fir design (a directory: every file in it) is made\n"
    "again from the command line it records (its \"made by:\" line, or command_line in JSON) and\n"
    "compared with what it holds: real taps bit for bit, integers exactly.  One line per file.\n"
    "Exit status: 0 every file is what its command makes; 1 a file differs (the line names the\n"
    "first differing tap and the largest difference) or cannot be read; 2 a file records no\n"
    "design, or a bad command line.\n";

// The file fir design would write for the recorded command line; false with why not.
bool remade_file(const std::string& command, std::string& text, std::string& why)
{
    std::vector<std::string> words;
    // The first two words must be exactly fir and design, so a command recorded with a path before
    // fir, or with another subcommand, is refused here.
    if (!shell_words(command, words) || words.size() < 2 || words[0] != "fir" || words[1] != "design") {
        why = "records no design (its command is not fir design: " + formats::comment_text(command) + ")";
        return false;
    }
    // The pointers lead into the strings of words, which must therefore stay alive and unchanged
    // until parsing is done; the first two stand where a program's name and its subcommand do.
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    CommandLine line;
    SubcommandRequest r;
    std::string error;
    RequestError refused;
    if (!parse_command_line(static_cast<int>(argv.size()), argv.data(), line, error)) {
        why = "records a command this fir refuses (" + error + "): " + formats::comment_text(command);
        return false;
    }
    if (!subcommand_request(line, r, refused)) {
        why = "records a command this fir refuses (" + message_of(refused) + "): " + formats::comment_text(command);
        return false;
    }
    // The compute stage of fir design itself, whichever method the command names (its refusals
    // are said on standard error as the command's own would be).
    Computed c;
    if (compute(r, "fir verify", c) != 0) {
        why = "records a design this fir cannot make: " + formats::comment_text(command);
        return false;
    }
    RunReport report;
    // The recorded command, not the one fir verify was started with, goes into the report that the
    // text is made from.
    report.command_line = command;
    result(r, c, report);
    text = coefficient_text(r, c, report);
    return true;
}

std::string number_text(double v) { return platform::shortest_text(v); }

// One file: 0 the same, 1 different or unreadable, 2 no design; its line on standard output
// (or standard error for what cannot be checked).
int verify_file(const std::string& path)
{
    const std::string named = platform::quoted_name(path);  // as a terminal may show it
    std::string text, why;
    if (!read_all(path, text, why)) {
        std::cerr << "fir verify: cannot read " << named << ": " << why << "\n";
        return 1;
    }
    formats::ReadOptions options;
    options.path = path;
    formats::ReadTaps held;
    formats::ReadProblem problem;
    if (!formats::read_coefficient_file(text, options, held, problem)) {
        std::cerr << "fir verify: " << named << (problem.line ? ":" + std::to_string(problem.line) : std::string()) << ": "
                  << problem.message << "\n";
        return 2;
    }
    if (held.command.empty()) {
        std::cerr << "fir verify: " << named << ": records no design (no \"made by: fir design ...\" line)\n";
        return 2;
    }
    std::string remade;
    if (!remade_file(held.command, remade, why)) {
        std::cerr << "fir verify: " << named << ": " << why << "\n";
        return 2;
    }
    formats::ReadTaps want;
    if (!formats::read_coefficient_file(remade, options, want, problem)) {
        std::cerr << "fir verify: " << named << ": the re-derived file does not read back: " << problem.message << "\n";
        return 1;
    }
    // With integers on one side only, n and m count the real taps, but the check below returns
    // before they are used.
    const bool integers = held.integers && want.integers;
    const std::size_t n = integers ? held.q.taps.size() : held.taps.size();
    const std::size_t m = integers ? want.q.taps.size() : want.taps.size();
    if (held.integers != want.integers) {
        std::cout << named << ": differs: it holds " << (held.integers ? "integers" : "real taps") << ", its command makes "
                  << (want.integers ? "integers" : "real taps") << "\n";
        return 1;
    }
    // Equal integers in different formats are different taps: 16384 is 0.5 with 15 fraction bits
    // and 1.0 with 14.
    if (integers && (held.q.bits != want.q.bits || held.q.fraction_bits != want.q.fraction_bits)) {
        std::cout << named << ": differs: " << formats::q_format(held.q.bits, held.q.fraction_bits) << " integers, its command makes "
                  << formats::q_format(want.q.bits, want.q.fraction_bits) << "\n";
        return 1;
    }
    // The loop below indexes both lists up to n, so the lengths must agree before it runs.
    if (n != m) {
        std::cout << named << ": differs: " << n << (n == 1 ? " tap" : " taps") << ", its command makes " << m << "\n";
        return 1;
    }
    // first equal to n means that no difference was found, as no tap has that index.
    std::size_t first = n, largest_at = 0;
    double largest = 0;
    for (std::size_t i = 0; i < n; i++) {
        bool same;
        double difference;
        if (integers) {
            same = held.q.taps[i] == want.q.taps[i];
            difference = std::fabs(static_cast<double>(held.q.taps[i] - want.q.taps[i]));
        } else {
            const double a = held.taps[i], b = want.taps[i];
            same = std::memcmp(&a, &b, sizeof a) == 0;  // bit for bit: -0 is not 0
            difference = std::fabs(a - b);
        }
        if (same) continue;
        if (first == n) first = i;
        // The first differing tap is taken whatever its difference: 0 against -0 at tap 3 differs
        // by 0, which is not greater than largest, yet largest_at must become 3 and not stay 0.
        // Later taps need a strictly greater difference, so of equal ones the earliest is named.
        if (difference > largest || largest_at < first || first == i) {
            largest = difference;
            largest_at = i;
        }
    }
    if (first == n) {
        std::cout << named << ": verified: " << n << (n == 1 ? " tap" : " taps") << " as " << formats::comment_text(held.command) << " makes them\n";
        return 0;
    }
    auto shown = [&](const formats::ReadTaps& t, std::size_t i) {
        return integers ? std::to_string(t.q.taps[i]) : number_text(t.taps[i]);
    };
    // An integer difference is a whole number, so the cast prints 3 LSB and not 3.000000.
    std::cout << named << ": differs at tap " << first << ": " << shown(held, first) << " in the file, " << shown(want, first)
              << " from its command; the largest difference " << (integers ? std::to_string(static_cast<long long>(largest)) + " LSB"
                                                                      : number_text(largest))
              << " at tap " << largest_at << "\n";
    return 1;
}

}  // namespace

int run_verify(int argc, char* argv[])
{
    std::vector<std::string> paths;
    bool options_end = false;
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
        if (!options_end && a == "--") {
            options_end = true;
        } else if (!options_end && (a == "--help" || a == "-h")) {
            std::cout << verify_usage << "\n" << verify_help << std::flush;
            // The flush above brings a failed write to light, so help that could not be written
            // ends in status 1.
            return std::cout ? 0 : 1;
        } else if (!options_end && a.size() > 1 && a[0] == '-') {
            // A lone - is one character long and so is not caught here; it goes on as a path,
            // which read_all takes for standard input. Of an option with a value, the part before
            // = is quoted.
            std::cerr << "fir verify: unknown option " << platform::quoted_name(a.substr(0, a.find('='))) << "\n" << verify_usage << "\n";
            return 2;
        } else {
            paths.push_back(a);
        }
    }
    if (paths.empty()) {
        std::cerr << "fir verify: no file to verify\n" << verify_usage << "\n";
        return 2;
    }
    int worst = 0;
    // 1 outranks 2 although it is smaller: the statuses 2, 1, 2 fold to 1, and 0, 2, 0 to 2.
    auto fold = [&](int status) {
        if (status == 1 || (status == 2 && worst == 0)) worst = status;
    };
    for (const std::string& p : paths) {
        // A path that stat cannot reach goes on to verify_file, whose own read then gives the
        // reason.
        struct stat st{};
        if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::vector<std::string> files;
            if (DIR* d = ::opendir(p.c_str())) {
                while (const dirent* e = ::readdir(d)) {
                    const std::string name = e->d_name;
                    // Drops the entries . and .. along with hidden files.
                    if (name.empty() || name[0] == '.') continue;
                    const std::string full = p + (p.back() == '/' ? "" : "/") + name;
                    struct stat fs{};
                    // stat follows links, so a link to a regular file is checked; subdirectories
                    // are left out, not searched.
                    if (::stat(full.c_str(), &fs) == 0 && S_ISREG(fs.st_mode)) files.push_back(full);
                }
                ::closedir(d);
            } else {
                std::cerr << "fir verify: cannot read the directory " << platform::quoted_name(p) << ": " << std::strerror(errno) << "\n";
                fold(1);
                continue;
            }
            // readdir promises no order, so sorting keeps the lines in the same order from run to
            // run.
            std::sort(files.begin(), files.end());
            if (files.empty()) {
                std::cerr << "fir verify: " << platform::quoted_name(p) << ": no files\n";
                // A directory with nothing to check must not pass as verified, so it counts as 2.
                fold(2);
            }
            for (const std::string& f : files) fold(verify_file(f));
        } else {
            fold(verify_file(p));
        }
    }
    return worst;
}

}  // namespace app
