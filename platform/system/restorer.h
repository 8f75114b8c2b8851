// restorer: the one place that knows what the program has done to the terminal and undoes it on
// every way out, and the one place that installs signal handlers.
//
// The console and the displays register what they change: the terminal's modes (as found, and
// as the program wants them now), and the text layers written to standard output (the console's
// colours, a plot's alternate screen), each with the bytes that undo it and the bytes that set it
// again.  The record is kept so that a signal handler can use it: fixed buffers, updated with
// the signals blocked.
//
// - A signal whose default action ends the program: everything is undone, then the program dies
//   of the same signal.
// - Ctrl-Z (SIGTSTP): everything is undone, then the program stops; after fg (SIGCONT) the modes
//   and layers are set again and a redraw is due (take_resumed).
// - A resized terminal (SIGWINCH): a redraw is due (take_resized).
// - A file too large for the process's limit (SIGXFSZ) is not a signal the program dies of: the
//   write fails with EFBIG and is reported like any other failure.
// The handlers that return (stop, continue, resize) restart what they interrupt, so that a
// write to a slow terminal is not cut short by a resize.  A fatal signal while a file is being
// written removes the file's temporary (add_temporary), so no half file is left behind.
#pragma once

#include <signal.h>
#include <termios.h>

namespace platform {
namespace restorer {

// Installs the handlers.  Once per process; later calls do nothing.  A fatal signal already
// ignored or handled when it is called keeps what it has: nohup's ignored hang-up, and the
// handlers of a process that runs the program inside itself (a fuzzer's timeout and deadly
// signals).
void install();

// The terminal's modes as the program found them on `fd`: restored on the way out and at a stop.
void set_found_modes(int fd, const termios& found);
// The modes the program has set now (a key wait's raw mode), set again after fg; nullptr: the
// modes as found.
void set_current_modes(const termios* current);

// The text layers on standard output, undone last-registered first.
enum Layer { text_colours, plot_screen, layer_count };
// What writes undo and redo the layer; at most 63 bytes each.  nullptr or "": nothing.
void set_layer(Layer layer, const char* undo, const char* redo);
void clear_layer(Layer layer);

// A file being written now (a temporary, a run's lock file), removed by a fatal signal until
// remove_temporary forgets it.  The path is copied (at most 4095 bytes); at most 16 at a time:
// false when it is too long or no slot is free.  Call with the signals held (HeldSignals)
// together with the creation, rename or removal of the file, so that no signal falls between
// the two.
bool add_temporary(const char* path);
void remove_temporary(const char* path);

// Holds every signal for as long as it lives: what is done meanwhile is seen by a handler
// either whole or not at all.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t saved_;
};

// Undoes everything now, the temporary file included.  Async-signal-safe: for handlers of fatal
// events (a lost X display).
void restore_now();

// Whether the program has come back from a stop, or the terminal has been resized, since the
// last call (each clears its flag).
bool take_resumed();
bool take_resized();

}  // namespace restorer
}  // namespace platform
