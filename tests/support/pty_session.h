// pty_session: runs a program under a pseudo-terminal of 80 x 25 and interprets what it writes
// with libvterm, so that a test sees the screen a user would see: the text of each row, the
// colours of each cell, the cursor.  Every wait is bounded; the child is killed when the
// session ends.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/run_command.h"
#include "support/vterm_screen.h"
#include "support/waits.h"

namespace fir_test {

class PtySession {
public:
    // Starts argv[0] (a path) with the arguments argv[1...].  The environment is the test's
    // own, with TERM=xterm-256color, without DISPLAY and WAYLAND_DISPLAY, and with `env`
    // (NAME, value) pairs applied on top.
    explicit PtySession(const std::vector<std::string>& argv, const EnvSettings& env = {}, int rows = 25,
                        int cols = 80);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    pid_t pid() const { return child_; }

    // Writes bytes to the terminal, as if typed.
    void send(const std::string& bytes);

    // Reads what the program writes for up to `timeout_ms` or until `done` is true (checked
    // after every read).  Returns true when `done` became true.
    template <typename Pred>
    bool pump_until(Pred done, int timeout_ms)
    {
        double end = now_ms() + timeout_ms;
        while (!done()) {
            double left = end - now_ms();
            if (left <= 0) return done();
            if (!pump(static_cast<int>(left) + 1) && eof_) return done();
        }
        return true;
    }

    // Polls `done` every few milliseconds while reading the program's output, for states that the
    // output alone does not announce (the terminal's modes, a file, a window on the X server).
    template <typename Pred>
    bool poll_until(Pred done, int timeout_ms = kHangMs)
    {
        double end = now_ms() + timeout_ms;
        while (!done()) {
            if (now_ms() >= end) return done();
            pump(10);
        }
        return true;
    }
    // Waits until the program has the terminal in raw mode (no line editing, no echo: a key
    // wait), or back in canonical mode with echo (a number entry, or the program gone).
    bool wait_for_raw_mode(int timeout_ms = kHangMs);
    bool wait_for_canonical_mode(int timeout_ms = kHangMs);
    // The end of the input, as a user types it: Ctrl-D on an empty line, once the terminal is in
    // canonical mode (in a key wait it would be a key).  False when canonical mode never came.
    bool end_input(int timeout_ms = kHangMs);

    // Waits until `text` stands anywhere on the screen (within one row).
    bool wait_for_text(const std::string& text, int timeout_ms = kHangMs);
    // Waits until row `n` (1-based), trailing blanks trimmed, is exactly `text`.
    bool wait_for_row(int n, const std::string& text, int timeout_ms = kHangMs);
    // Waits until the raw output received so far contains `bytes` (after `from`).
    bool wait_for_output(const std::string& bytes, int timeout_ms = kHangMs, std::size_t from = 0);
    // True when the program writes nothing for `ms` milliseconds (and does not exit).
    bool quiet_for(int ms);

    // The text of row n (1-based): with trailing blanks trimmed, or all `cols` cells.
    std::string row(int n) const;
    std::string row_full(int n) const;
    // The whole screen, one trimmed row per line (for failure messages).
    std::string screen() const;
    // The cursor, 1-based.
    std::pair<int, int> cursor() const;
    CellColour background(int row, int col) const;
    CellColour foreground(int row, int col) const;

    // Everything the program has written, unchanged.
    const std::string& output() const { return output_; }

    // Waits for the program to end.  Returns its exit status, 128 + the signal when a signal
    // ended it, or nothing when it is still running after `timeout_ms`.
    std::optional<int> wait_exit(int timeout_ms = kHangMs);
    // The moment (now_ms) at which the program was seen to have ended, once wait_exit returned.
    double exit_time() const { return exit_time_; }

    // The terminal's local modes (c_lflag) as the program's side of the terminal has them now.
    std::optional<unsigned long> local_modes() const;

private:
    // Reads once (waiting up to timeout_ms) and feeds libvterm.  False when nothing came.
    bool pump(int timeout_ms);

    int master_ = -1;
    pid_t child_ = -1;
    std::string slave_name_;
    // Without an alternate screen: what a program writes there stays on the one screen.
    VtermScreen terminal_;
    std::string output_;
    bool eof_ = false;
    std::optional<int> status_;
    double exit_time_ = 0;
};

// Waits until the program has written nothing for `ms` (what it wrote before a change of the
// terminal's modes may still be on its way to us).
bool settle(PtySession& s, int ms, int timeout_ms = kHangMs);

}  // namespace fir_test
