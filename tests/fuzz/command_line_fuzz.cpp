// command_line_fuzz: a libFuzzer target over the subcommands' command line, run in-process
// through the program's own entry (app::run): the words of an input are the arguments after
// "fir design" or "fir analyse" (the first byte's lowest bit picks which), one a line.
//
// Every run happens in a scratch directory of its own (the fuzzer's own directory is the working
// directory again between runs), emptied after each input, with standard
// input and output on /dev/null and no display server named: a word holding a '/' is passed
// over, so that no output can name a file outside it.  A number of five digits or more is
// passed over too, so that one input never designs 65535 taps or a million points: the
// fuzzer's -timeout then stands for a hang.  The restorer leaves the fuzzer's own signal
// handlers (its SIGALRM timeout among them) as they are.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.h"
#include "fir/fir.h"

namespace {

// Files the arguments may name for fir analyse, one in each form the readers take.
const struct {
    const char* name;
    const char* text;
} inputs[] = {
    {"a.txt", "# taps\n0.25\n0.5\n0.25\n"},
    {"b.csv", "index,coefficient\n0,0.25\n1,0.5\n2,0.25\n"},
    {"c.coe", "radix=10;\ncoefdata=1,2,1;\n"},
    {"d.json", "{\"taps\": [0.25, 0.5, 0.25]}\n"},
};

bool is_input(const char* name)
{
    for (const auto& i : inputs)
        if (std::string(name) == i.name) return true;
    return false;
}

// The fuzzer's own directory (it reads and writes its corpus by relative names), and the
// scratch directory every run happens in.
int home = -1, scratch_dir = -1;

void set_up()
{
    char scratch[] = "/tmp/fir-command-line-fuzz-XXXXXX";
    home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home < 0 || !mkdtemp(scratch) || chdir(scratch) != 0) std::abort();
    scratch_dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scratch_dir < 0) std::abort();
    for (const auto& i : inputs) {
        std::FILE* f = std::fopen(i.name, "w");
        if (!f) std::abort();
        std::fputs(i.text, f);
        std::fclose(f);
    }
    int null = open("/dev/null", O_RDWR);
    if (null < 0) std::abort();
    dup2(null, 0);
    dup2(null, 1);
    if (null > 2) close(null);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("TERM", "dumb", 1);
    if (fchdir(home) != 0) std::abort();
}

// Empties the scratch directory but for the inputs (what a run wrote, whatever its kind).
void clean_up()
{
    DIR* d = opendir(".");
    if (!d) return;
    std::vector<std::string> made;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != ".." && !is_input(e->d_name)) made.push_back(name);
    }
    closedir(d);
    for (const std::string& name : made)
        if (unlink(name.c_str()) != 0) rmdir(name.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = false;
    if (!ready) {
        set_up();
        ready = true;
    }
    if (size == 0) return 0;
    std::vector<std::string> words{"fir", (data[0] & 1) ? "analyse" : "design"};
    std::string word;
    int digits = 0;
    for (std::size_t i = 1; i <= size; i++) {
        const char c = i < size ? static_cast<char>(data[i]) : '\n';
        if (c == '/') return 0;
        digits = std::isdigit(static_cast<unsigned char>(c)) ? digits + 1 : 0;
        if (digits >= 5) return 0;
        if (c == '\n' || c == '\0') {
            words.push_back(word);
            word.clear();
            if (words.size() > 18) return 0;
        } else {
            word += c;
        }
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    if (fchdir(scratch_dir) != 0) std::abort();
    const int status = app::run(static_cast<int>(words.size()), argv.data(), dialogue);
    clean_up();
    if (fchdir(home) != 0) std::abort();
    // A subcommand ends with 0, 1 or 2; anything else is a finding.
    if (status < 0 || status > 2) std::abort();
    return 0;
}
