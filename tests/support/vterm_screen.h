// vterm_screen: a terminal of the tests' own, interpreted by libvterm: bytes go in, and the test
// reads back what a user would see: the text of each row, the colours of each cell, the cursor,
// and whether the terminal is in its alternate screen with the cursor shown or hidden.  Rows and
// columns count from 0 here, as libvterm's do (PtySession's accessors count from 1).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace fir_test {

// The colour of a cell as the terminal holds it.
struct CellColour {
    bool is_default = false;  // the terminal's default background or foreground
    bool indexed = false;     // set by an index into the palette (ANSI order: 1 is red)
    int index = -1;           // when indexed
    unsigned char r = 0, g = 0, b = 0;  // the RGB the terminal would show (always set)
};

class VtermScreen {
public:
    // A terminal of `rows` x `cols`, UTF-8, reset.  With `alternate_screen` it keeps a second
    // screen for the programs that switch to one (as xterm does); without it, such a switch is
    // ignored and everything is written on the one screen.
    VtermScreen(int rows, int cols, bool alternate_screen = true);
    ~VtermScreen();
    VtermScreen(VtermScreen&&) noexcept;
    VtermScreen& operator=(VtermScreen&&) noexcept;

    int rows() const;
    int cols() const;

    // Interprets bytes written to the terminal.
    void feed(const std::string& bytes);

    // The text of row `n`: with trailing blanks trimmed, or all the columns' cells.
    std::string row(int n) const;
    std::string row_full(int n) const;
    // The whole screen, one trimmed row per line.
    std::string text() const;
    // The cursor, (row, column).
    std::pair<int, int> cursor() const;

    CellColour background(int row, int col) const;
    CellColour foreground(int row, int col) const;
    // The one palette colour a cell shows (its background when blank, its foreground when a
    // full block), or -1 when it shows two or a colour not from the palette.
    int colour(int row, int col) const;
    // Whether a cell holds a symbol drawn in palette colour `c`, or is filled with it.
    bool shows(int row, int col, int c) const;
    // The colour a cell shows: the foreground of a symbol, else the background; as 0xRRGGBB when
    // set as RGB (0xDEADBEEF otherwise), or as a palette index (-1 otherwise).
    std::uint32_t rgb(int row, int col) const;
    int index(int row, int col) const;

    // What the terminal tracks: its alternate screen (only with `alternate_screen`), the
    // cursor's visibility, and whether text written now would get the default colours.
    bool altscreen() const;
    bool cursor_visible() const;
    bool default_background() const;
    bool default_foreground() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A fresh 80 x 25 terminal with an alternate screen, fed `bytes`: the terminal as a user would
// find it after a program that wrote them.
VtermScreen replay(const std::string& bytes);

}  // namespace fir_test
