// session: the console, graphics and the outputs around one body of the dialogue.
#include "app/session.h"

#include <exception>
#include <iostream>
#include <streambuf>

#include "platform/classic/graphics.h"
#include "platform/system/wait_loop.h"

namespace app {

namespace {

// A plot's key: one from the console, or the end of the wait by the display (both wait in the
// wait loop).
class ConsoleKeys : public platform::KeySource {
public:
    void wait_key() override { platform::console_key_wait(); }
};

// Swallows whatever is written to it.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

int run_session(const Session& session, const std::function<void()>& body)
{
    NullBuffer null_buffer;
    std::streambuf* saved = session.discard_output ? std::cout.rdbuf(&null_buffer) : nullptr;
    if (session.source) platform::wait_loop::add(session.source);
    platform::console_open(session.console);
    platform::keyboard::type_ahead(session.typed);
    ConsoleKeys keys;
    platform::connect_graphics(session.outputs, session.plot_key_wait ? &keys : nullptr);

    int status = 0;
    try {
        body();
    } catch (const platform::end_of_input&) {
        status = 0;
    } catch (const std::exception& e) {
        std::cerr << "fir: " << e.what() << "\n";
        status = 1;
    }
    platform::connect_graphics(nullptr, nullptr);
    if (session.source) platform::wait_loop::remove(session.source);
    if (session.outputs) session.outputs->close();
    platform::console_close();
    if (saved) std::cout.rdbuf(saved);
    return status;
}

void show_picture(platform::Outputs& outputs, const platform::Canvas& canvas, const std::string& title)
{
    platform::Plot plot;
    plot.number = 1;
    plot.canvas = &canvas;
    plot.title = title;
    outputs.plot_begins(canvas);
    outputs.canvas_changed(canvas);
    outputs.plot_complete(plot);
    try {
        platform::console_key_wait();
    } catch (const platform::end_of_input&) {
        // the end of the input is the key
    }
    outputs.plot_ends();
}

}  // namespace app
