// window_display: the plot window's display (window_display.cpp: what it does with a plot;
// window_lifetime.cpp: SDL's video, the window's making and its loss, and its place among the
// other windows).  Only this room's files include it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/displays/display_backends.h"
#include "platform/displays/fallback_display.h"
#include "platform/displays/refresh_clock.h"
#include "platform/displays/window/sdl_library.h"
#include "platform/displays/window/surface_painter.h"
#include "platform/displays/window/x11_errors.h"
#include "platform/displays/window/x11_window.h"

namespace platform {

class WindowDisplay : public YieldingDisplay {
public:
    WindowDisplay(const Environment& env, const WindowOptions& options, std::vector<std::string> drivers)
        : env_(env), options_(options), drivers_(std::move(drivers)), clock_(16667)
    {
        if (const char* id = env_.get_set("WINDOWID")) terminal_window_ = std::strtoul(id, nullptr, 0);
        multiplexed_ = env_.get_set("TMUX") || env_.get_set("STY");
    }
    ~WindowDisplay() override { close(); }

    void plot_begins(const Canvas& canvas) override;
    void canvas_changed(const Canvas& canvas) override;
    void plot_complete(const Plot& plot) override;
    void show(const Canvas& canvas) override;
    void plot_ends() override;
    bool pump_events() override;
    int wait_descriptor() const override;
    int pump_interval_ms() const override;
    void close() override;
    const char* name() const override { return "window"; }
    const std::string& gone_why() const override { return gone_why_; }
    bool gone_in_key_wait() const override { return gone_in_key_wait_; }

    bool read_back(std::vector<std::uint32_t>& pixels, int& width, int& height);
    bool geometry(int& x, int& y, int& w, int& h, std::uint32_t& id);
    // Whether SDL's video opens (before the menu, for a forced window).  False with the reasons.
    bool prove_video(std::string& reasons);

private:
    std::string server() const;
    void bring_forward();
    void step_aside();
    void give_way(const std::string& why);
    bool gone() const { return !gone_why_.empty(); }
    bool open_video(std::string& reasons);
    // Where the focus goes back after a plot's key: the first of the two that is shown.
    unsigned long focus_first() const;
    unsigned long focus_second() const;
    // Runs SDL's and Xlib's calls so that a connection lost meanwhile is survived (x11_errors.h);
    // when it is lost, the window is forgotten and the plots give way.  False when lost.
    template <typename Step>
    bool guarded(Step&& step)
    {
        if (lost_) return false;
        if (x11_guarded(step)) return true;
        connection_gone();
        return false;
    }
    void open_window();
    void judge_activation();
    void destroy_window();
    bool check_lost();
    void connection_gone();
    int choose_scale();
    void draw(const Canvas& canvas);
    void present();
    bool handle_events();
    Environment env_;
    WindowOptions options_;
    std::vector<std::string> drivers_;
    RefreshClock clock_;
    std::string driver_;  // the one SDL's video was opened with
    bool video_open_ = false;
    bool lost_ = false;   // the X connection is dead: SDL is not called any more
    bool key_wait_ = false;
    bool end_wait_ = false;  // the key wait is to end at the next pump (the server was lost)
    bool drawing_ = false;   // a plot is being drawn in the window (before its key wait)
    const Canvas* canvas_ = nullptr;
    SDL_Window* window_ = nullptr;
    int connection_ = -1;  // the display server's connection, whose input brings the window's events
    X11Window x11_;                      // the last window's, also after it is gone
    unsigned long terminal_window_ = 0;  // WINDOWID: the terminal's own X window
    unsigned long focus_before_ = 0;     // what had the focus before the window took it
    bool multiplexed_ = false;           // inside tmux or GNU screen (TMUX, STY)
    unsigned long key_time_ = 0;         // the X time of the last key pressed in the window
    std::string title_;                  // the plot's, as the window shows it
    bool waiting_title_ = false;         // ... with a word that it waits for a key
    // How long a window manager that says nothing has to answer: one that refuses says so at
    // once, by marking the window as demanding attention (refused_).
    static constexpr std::int64_t judge_us = 1000000;
    std::int64_t activated_us_ = 0;      // when the window manager was asked to bring it forward
    bool judging_ = false;               // the key wait waits for the manager's answer
    bool refused_ = false;               // ... which has come: the activation was refused
    bool hidden_ = false;                // hidden after its plot's key (Wayland)
    bool told_hidden_ = false;
    SurfacePainter painter_;
    bool painted_ = false;  // the window's surface holds a picture
    std::string gone_why_;                // no window can be shown any more: why not
    bool gone_in_key_wait_ = false;      // ... and that happened during a plot's key wait
};

}  // namespace platform
