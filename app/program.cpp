// program: one run of fir.  Reads the command line, builds the run's outputs (the display and the
// files asked for), opens the console, runs the dialogue, and leaves the terminal as it was found
// on every way out: the farewell, the end of the input, a failure (signals: see restorer.h).
#include "app/program.h"

#include "app/designer_command.h"
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/classic/console.h"
#include "designs/design_files.h"
#include "platform/displays/display_choice.h"
#include "platform/system/environment.h"
#include "platform/system/messages.h"
#include "app/command_line.h"
#include "app/help_text.h"
#include "app/request.h"
#include "app/session.h"
#include "app/terminal_start.h"
#include "platform/draw/outputs.h"
#include "platform/files/plot_files.h"
#include "platform/files/safe_file.h"
#include "platform/system/restorer.h"
#include "platform/system/writer.h"
#include "platform/system/wait_loop.h"

namespace app {

using platform::PlotDisplay;
using platform::Environment;
using platform::Output;
using platform::Outputs;
namespace restorer = platform::restorer;

namespace {

// A file output asked for with `dir` (none when it is empty); false, with the reason on
// standard error, when the directory cannot be used.
template <typename Make>
bool file_output(const std::string& dir, const char* what, Make make, std::vector<std::unique_ptr<Output>>& files)
{
    if (dir.empty()) return true;
    std::string error;
    std::unique_ptr<Output> o = make(dir, error);
    if (!o) {
        std::cerr << "fir: cannot save " << what << " in " << platform::quoted_name_always(dir) << ": " << error << "\n";
        return false;
    }
    files.push_back(std::move(o));
    return true;
}

// The outputs asked for on the command line, the display first.  Returns 2 (with the reason on
// standard error) when one cannot be used.
int build_outputs(const ClassicRequest& request, const Environment& env, std::string& typed, Outputs& outputs,
                  PlotDisplay*& display)
{
    std::vector<std::unique_ptr<Output>> files;
    auto coefficients = [&](const std::string& dir, std::string& error) {
        return designs::make_coefficient_files(dir, request.coefficient_format, error, request.quantisation,
                                               request.coefficient_name);
    };
    // Clipped taps are reported once: by the coefficient files, else by the response files.
    auto responses = [&](const std::string& dir, std::string& error) {
        return designs::make_response_files(dir, error, request.quantisation, request.save_coefficients.empty());
    };
    if (!file_output(request.save_plots, "plots", platform::make_plot_files, files) ||
        !file_output(request.save_coefficients, "coefficients", coefficients, files) ||
        !file_output(request.save_response, "responses", responses, files))
        return 2;
    std::string error;
    std::unique_ptr<PlotDisplay> d = open_run_display(request.display, env, typed, error, request.save_plots);
    if (!d) {
        std::cerr << "fir: " << error << "\n";
        return 2;
    }
    display = d.get();
    outputs.add(std::move(d));
    for (auto& f : files) outputs.add(std::move(f));
    return 0;
}

// Which of the standard descriptors were closed when the program started.
struct Closed {
    bool input = false, output = false;
};

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no connection or
// file the program opens later (a display server's socket, a saved plot) can take its number and
// be read as keys or written over by the dialogue.
Closed open_standard_descriptors()
{
    Closed closed;
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got != fd && got >= 0) {
            dup2(got, fd);
            close(got);
        }
        if (fd == 0) closed.input = true;
        if (fd == 1) closed.output = true;
    }
    return closed;
}

// Writes a text that is the whole of the run's work (--help, --version); a failure to write it
// is the run's failure.
int print(const std::string& text)
{
    errno = 0;
    std::cout << text << std::flush;
    if (std::cout) return 0;
    std::cerr << "fir: cannot write to standard output" << (errno ? std::string(": ") + std::strerror(errno) : "")
              << "\n";
    return 1;
}

}  // namespace

int run(int argc, char* argv[], void (*dialogue)())
{
    Closed closed = open_standard_descriptors();
    // Every write to the terminal goes through the writer, which a resize cannot cut short.
    platform::use_writer_for_standard_streams();
    if (closed.output) {
        std::cout.setstate(std::ios::badbit);  // nothing the dialogue writes is seen
        platform::note_standard_output_closed();
    }
    if (closed.input) note_standard_input_closed();
    if (is_subcommand(argc, argv)) {
        try {
            return run_subcommand(argc, argv);
        } catch (const std::bad_alloc&) {
            std::cerr << "fir: out of memory\n";
            return 1;
        } catch (const std::exception& e) {  // a library that could not be loaded, above all
            std::cerr << "fir: " << e.what() << "\n";
            return 1;
        }
    }
    CommandLine line;
    ClassicRequest request;
    std::string error;
    RequestError refusal;
    const bool parsed = parse_command_line(argc, argv, line, error);
    if (parsed && line.help) return print(help_of(Face::classic));
    if (parsed && line.version) return print(std::string(version_text()) + "\n");
    if (parsed && !classic_request(line, request, refusal)) error = message_of(refusal);
    if (!error.empty()) {
        std::cerr << "fir: " << error << "\n" << usage_of(Face::classic) << "\n";
        return 2;
    }
    Environment env = platform::actual_environment();
    if (closed.input) env.stdin_is_terminal = false;
    if (closed.output) env.stdout_is_terminal = false;
    platform::reset_messages();
    // Before the probe, which changes the terminal's modes for a moment.
    restorer::install();
    // The terminal is asked what it can show before anything else reads it; keys typed
    // meanwhile wait in the keyboard's queue.
    std::string typed;
    Outputs outputs;
    PlotDisplay* display = nullptr;
    if (int status = build_outputs(request, env, typed, outputs, display)) return status;

    Session session;
    session.console = console_setup(env);
    session.console.input_closed = closed.input;
    // A key in the display's window is a key of the dialogue's waits too, and the display is
    // redrawn after a resize or a stop: it waits in the wait loop with the console.
    session.source = display;
    session.outputs = &outputs;
    session.typed = typed;
    int status = run_session(session, dialogue);
    if (status == 0 && platform::run_failed()) status = 1;
    outputs.clear();
    platform::release_directory_locks();
    return status;
}

}  // namespace app
