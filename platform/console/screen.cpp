// screen: clears, colours and the record of the text screen (see screen.h).
#include "platform/console/screen.h"

#include <iostream>
#include <streambuf>

#include "platform/system/messages.h"
#include "platform/system/restorer.h"

namespace platform {
namespace screen {

namespace {

// Passes everything written to std::cout on to its buffer, and keeps a copy of what has been
// written since the last clear.
class RecordingBuffer : public std::streambuf {
public:
    explicit RecordingBuffer(std::streambuf* to) : to_(to) {}
    std::streambuf* target() const { return to_; }
    std::string record;
    bool at_line_start = true;

protected:
    int overflow(int c) override
    {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        char ch = static_cast<char>(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        std::streamsize written = to_->sputn(s, n);
        if (written > 0) {
            record.append(s, static_cast<std::size_t>(written));
            at_line_start = s[written - 1] == '\n';
            // Nothing useful is that long; the screen holds 25 rows of 80 columns.
            if (record.size() > 65536) record.erase(0, record.size() - 32768);
        }
        return written;
    }
    int sync() override { return to_->pubsync(); }

private:
    std::streambuf* to_;
};

bool on_terminal = false;
bool use_escapes = false;
bool fixed_palette = false;
int colour = -1;  // -1: the terminal's own background
RecordingBuffer* recording = nullptr;

const char* ansi_background(int c)
{
    // The console's colour numbers in the order of the classic palette; ANSI orders them
    // black, red, green, yellow, blue, magenta, cyan, white.
    static const char* const codes[16] = {"40", "44", "42", "46", "41", "45", "43", "47",
                                          "100", "104", "102", "106", "101", "105", "103", "107"};
    return c < 0 ? "49" : codes[c & 15];
}

bool light(int c)
{
    return c == 7 || c >= 10;
}

// The text colours for background `c` (-1: the terminal's own).  First the pair in the
// terminal's own 16 colours, which every colour terminal takes: the background and a
// foreground with it (light grey, black on the light backgrounds), since the terminal's default
// foreground may not read on it (foot's #dcdccc on its red #cc9393 is 1.9:1).  Where the
// terminal has the xterm palette's fixed colours, which no palette of 16 changes, then the
// classic's colour from them and a light grey that reads on it (#d0d0d0 on #af0000: 4.8:1).
std::string colour_sequence(int c)
{
    std::string s = std::string("\x1b[") + ansi_background(c) + "m";
    if (c < 0) return s;
    s += light(c) ? "\x1b[30m" : "\x1b[37m";
    if (fixed_palette) {
        // the nearest of the 6 x 6 x 6 cube (the greys of the ramp) to each palette colour
        static const int fixed[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
        s += "\x1b[48;5;" + std::to_string(fixed[c & 15]) + ";38;5;" + (light(c) ? "16" : "252") + "m";
    }
    return s;
}

// Writes past the record: clears and colours are not part of the screen's text.
void write_raw(const std::string& s)
{
    std::cout.flush();
    std::streambuf* to = recording ? recording->target() : std::cout.rdbuf();
    if (to->sputn(s.data(), static_cast<std::streamsize>(s.size())) != static_cast<std::streamsize>(s.size()))
        std::cout.setstate(std::ios::badbit);
    to->pubsync();
}

std::string clear_sequence()
{
    return colour_sequence(colour) + "\x1b[2J\x1b[H";
}

}  // namespace

void open(bool terminal, bool escapes, bool fixed)
{
    on_terminal = terminal;
    use_escapes = terminal && escapes;
    fixed_palette = fixed;
    colour = -1;
    std::cout << std::unitbuf;
    if (on_terminal && !recording) {
        recording = new RecordingBuffer(std::cout.rdbuf());
        std::cout.rdbuf(recording);
    }
}

void close()
{
    show_held_messages();
    // Written whatever state the stream is in: the terminal must not be left red.
    if (on_terminal && recording && !recording->at_line_start) write_raw("\n");
    // The terminal's own colours again, and in them the rest of the screen below the last line,
    // so that the console's background does not stay under the shell's prompt.
    if (use_escapes && colour >= 0) write_raw("\x1b[0m\x1b[J");
    colour = -1;
    restorer::clear_layer(restorer::text_colours);
    std::cout.flush();
    if (recording) {
        std::cout.rdbuf(recording->target());
        delete recording;
        recording = nullptr;
    }
}

void clear()
{
    if (recording) {
        recording->record.clear();
        recording->at_line_start = true;
    }
    write_raw(use_escapes ? clear_sequence() : "\f");
    // The held lines stand at the top, and the screen is drawn from the top again, over them:
    // the screen after a plot is the menu, whose first rows are blank, so that they stay in
    // view even when the menu fills the terminal's rows.
    if (show_held_messages() && use_escapes) std::cout << "\x1b[H" << std::flush;
}

void background(int c)
{
    colour = c & 15;
    if (!use_escapes) return;
    write_raw(colour_sequence(colour));
    restorer::set_layer(restorer::text_colours, "\x1b[0m", nullptr);
}

void echoed(const std::string& text)
{
    if (!recording) return;
    recording->record += text;
    if (!text.empty()) recording->at_line_start = text.back() == '\n';
}

void redraw()
{
    if (!use_escapes || !recording) return;
    write_raw(clear_sequence());
    write_raw(recording->record);
}

bool broken()
{
    return !std::cout;
}

}  // namespace screen
}  // namespace platform

