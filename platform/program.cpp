// program: one run of fir.  Reads the command line, prepares the plot directory and the
// display, sets up the console and the signal handlers, runs the dialogue, and restores the
// terminal on every way out: the farewell, the end of the input, a signal, a failure.
#include "platform/program.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/options.h"
#include "platform/png_writer.h"

namespace platform {

namespace {

// Undo what the program did to the terminal, then die of the same signal.
void on_fatal_signal(int sig)
{
    display().emergency_restore();
    console_emergency_restore();
    signal(sig, SIG_DFL);
    raise(sig);
}

void install_signal_handlers()
{
    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
}

}  // namespace

int run(int argc, char* argv[], void (*dialogue)())
{
    Options options;
    std::string error;
    if (!parse_options(argc, argv, options, error)) {
        std::cerr << "fir: " << error << "\n"
                  << "Usage: fir [--display=auto|window|terminal|none] [--save-plots=DIR] [--help] [--version]\n";
        return 2;
    }
    if (options.help) {
        std::cout << usage_text;
        return 0;
    }
    if (options.version) {
        std::cout << version_text() << "\n";
        return 0;
    }
    if (!options.save_dir.empty() && !set_plot_directory(options.save_dir, error)) {
        std::cerr << "fir: cannot save plots in '" << options.save_dir << "': " << error << "\n";
        return 2;
    }
    std::unique_ptr<Display> d = open_display(options.display, error);
    if (!d) {
        std::cerr << "fir: " << error << "\n";
        return 2;
    }
    set_display(std::move(d));

    install_signal_handlers();
    signal(SIGPIPE, SIG_IGN);
    ConsoleSetup setup;
    setup.input_is_terminal = isatty(0);
    setup.output_is_terminal = isatty(1);
    console_open(setup);

    int status = 0;
    try {
        dialogue();
    } catch (const end_of_input&) {
        status = 0;
    } catch (const std::exception& e) {
        std::cerr << "fir: " << e.what() << "\n";
        status = 1;
    }
    if (status == 0 && plot_save_failed()) status = 1;
    display().close();
    console_close();
    set_display(make_none_display());
    return status;
}

}  // namespace platform
