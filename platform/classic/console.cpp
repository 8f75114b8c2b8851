// console: the classic console calls and the number entries, over the keyboard and the screen.
// The text screen is a source of the wait loop: after a stop (Ctrl-Z, then fg) it is written
// again, unless a display registered before it holds the terminal's screen.
#include "platform/classic/console.h"

#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/system/wait_loop.h"
#include "platform/console/screen.h"

namespace platform {

namespace {

// The text screen, as the wait loop sees it: written again after a stop.
class TextScreen : public WaitSource {
public:
    bool resumed() override
    {
        screen::redraw();
        return true;
    }
};

TextScreen text_screen;
ConsoleSetup setup;

// Writes `message` on a line of its own: after a line end unless the user's Enter has just
// put the cursor at the start of a line.
void complain(const char* message, std::size_t lines_at_prompt)
{
    bool at_line_start = setup.input_is_terminal && !setup.input && keyboard::lines_read() > lines_at_prompt;
    std::cout << (at_line_start ? "" : "\n") << message << "\n";
}

// Standard output that can no longer be written (a closed pipe, a full disk) ends the run as a
// failure: the dialogue would go on unseen.  Checked where the dialogue waits for its user.
void check_output()
{
    if (screen::broken()) throw std::runtime_error("cannot write to standard output");
}

template <typename T, typename Parse, typename Refuse>
T enter(const char* prompt, Parse parse, const Refuse& refuse)
{
    for (;;) {
        std::cout << prompt;
        check_output();
        std::size_t lines_at_prompt = keyboard::lines_read();
        std::string word;
        try {
            keyboard::read_word(word);
        } catch (const end_of_input&) {
            std::cout << "\n";  // the dialogue ends on a line of its own
            throw;
        }
        T value{};
        const char* message = parse(word, value);
        if (!message && refuse) {
            message = refuse(value);
        } else if (std::is_integral<T>::value && message == out_of_range_message && refuse) {
            // A whole number beyond a short is beyond the entry's own range too: say that range.
            if (const char* narrower = refuse(value)) message = narrower;
        }
        if (!message) {
            keyboard::finish_entry();
            return value;
        }
        keyboard::skip_rest_of_line();
        complain(message, lines_at_prompt);
    }
}

}  // namespace

void console_open(const ConsoleSetup& s)
{
    setup = s;
    KeyboardSetup keys;
    keys.input = s.input;
    keys.terminal = s.input_is_terminal;
    keys.closed = s.input_closed;
    keys.max_keys = s.max_keys;
    keyboard::open(keys);
    wait_loop::add(&text_screen);
    screen::open(s.output_is_terminal, s.escapes, s.fixed_palette);
    keyboard::on_echo([](const std::string& line) { screen::echoed(line); });
}

void console_close()
{
    wait_loop::remove(&text_screen);
    keyboard::close();
    screen::close();
}

short enterint(const char* prompt, const RefuseShort& refuse)
{
    return enter<short>(prompt, parse_short, refuse);
}

float enterfloat(const char* prompt, const RefuseFloat& refuse)
{
    return enter<float>(prompt, parse_float, refuse);
}

void console_key_wait()
{
    check_output();
    keyboard::wait_key();
}

}  // namespace platform

void clrscr()
{
    platform::screen::clear();
}

void delay(unsigned milliseconds)
{
    if (platform::setup.no_pause) return;
    platform::keyboard::pause(milliseconds);
}

void textbackground(int colour)
{
    platform::screen::background(colour);
}
