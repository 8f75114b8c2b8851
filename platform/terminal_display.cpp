// terminal_display: the plot drawn in the terminal itself, with libchafa: as pixels where the
// terminal has pixel graphics (kitty, iTerm2, sixel), else as Unicode symbol art in the
// terminal's 16 colours.  A plot takes the terminal's alternate screen from its start to its key,
// is drawn at the top-left to fit the terminal with the canvas's 4:3 shape, and is redrawn when
// the terminal is resized.  Nothing is written unless standard output is a terminal.
//
// What was measured with libchafa 1.12: chafa's own scaling and preprocessing blur one-pixel
// lines into mixed colours and merge the 16 colours, so the canvas is scaled here to exactly the
// pixel size chafa works at, preprocessing is off and the median colour extractor is used.
// Sixel colours come out exact in the 256-colour indexed mode, not in truecolor.
#include <chafa.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/display_backends.h"
#include "platform/messages.h"
#include "platform/refresh_clock.h"
#include "platform/restorer.h"

namespace platform {

namespace {

const char* const enter_sequence = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
// What sets the plot's screen again after a stop (its picture is redrawn after it).
const char redo_sequence[] = "\x1b[?1049h\x1b[?25l";
const char restore_sequence[] = "\x1b[0m\x1b[?1049l\x1b[?25h";
// kitty keeps images in memory until told to drop them
const char kitty_delete[] = "\x1b_Ga=d,d=A\x1b\\";
const char kitty_restore_sequence[] = "\x1b_Ga=d,d=A\x1b\\\x1b[0m\x1b[?1049l\x1b[?25h";

ChafaTermInfo* detect_term_info(const Environment& env)
{
    return chafa_term_db_detect(chafa_term_db_get_default(), env.envp());
}

// What `info` can draw; `term` is TERM.
TerminalGraphics graphics_of(ChafaTermInfo* info, const char* term, bool pixels_allowed)
{
    if (term && std::strcmp(term, "dumb") == 0) return TerminalGraphics::none;
    if (pixels_allowed) {
        // kitty and iTerm2 take the picture's exact colours; sixel goes through a palette
        if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) return TerminalGraphics::kitty;
        if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) return TerminalGraphics::iterm2;
        if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) return TerminalGraphics::sixel;
    }
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_16)) return TerminalGraphics::symbols;
    return TerminalGraphics::none;
}

// The canvas's size on the terminal: `columns` x `rows` cells holding a picture of
// `width` x `height` pixels, the scaled canvas at its top-left.
struct Layout {
    int columns = 0, rows = 0;
    int width = 0, height = 0;          // the pixel buffer handed to chafa
    int picture_width = 0, picture_height = 0;  // the scaled canvas inside it
    int block_width = 1, block_height = 1;      // pixels per sample of the canvas
    bool operator==(const Layout& o) const
    {
        return columns == o.columns && rows == o.rows && width == o.width && height == o.height &&
               picture_width == o.picture_width && picture_height == o.picture_height &&
               block_width == o.block_width && block_height == o.block_height;
    }
};

// Symbol cells are taken as twice as tall as wide, and chafa matches each against 8 x 8 pixels.
// The canvas is sampled 2 x 4 times per cell (blocks of 4 x 2 pixels), the grid of the braille
// dots and of the half and quarter blocks, so every sample can show in some symbol.
// The last row is used too: symbol output leaves the cursor on it without scrolling.
Layout symbol_layout(int columns, int rows)
{
    Layout l;
    l.rows = rows < 3 * columns / 8 ? rows : 3 * columns / 8;
    if (l.rows < 1) l.rows = 1;
    l.columns = (8 * l.rows + 1) / 3;
    if (l.columns > columns) l.columns = columns;
    if (l.columns < 1) l.columns = 1;
    l.width = l.picture_width = l.columns * 8;
    l.height = l.picture_height = l.rows * 8;
    l.block_width = 4;
    l.block_height = 2;
    return l;
}

// Pixel images: an integer scale when the canvas fits at least once (sharp pixels), else the
// largest 4:3 picture that fits.  One row is kept free below, as terminals move the cursor under
// an image and would scroll it away from the last row.
Layout pixel_layout(int columns, int rows, int cell_width, int cell_height)
{
    int avail_w = columns * cell_width;
    int avail_h = (rows > 1 ? rows - 1 : 1) * cell_height;
    int pw = avail_w;
    if (pw * 3 > avail_h * 4) pw = avail_h * 4 / 3;
    if (pw >= canvas_width) pw = pw / canvas_width * canvas_width;
    if (pw < 4) pw = 4;
    int ph = pw * 3 / 4;
    Layout l;
    l.picture_width = pw;
    l.picture_height = ph;
    l.columns = (pw + cell_width - 1) / cell_width;
    l.rows = (ph + cell_height - 1) / cell_height;
    l.width = l.columns * cell_width;
    l.height = l.rows * cell_height;
    return l;
}

// Scales the canvas into an RGBA buffer of `l.width` x `l.height` (the rest black): first to
// `l.picture_width / l.block_width` x `l.picture_height / l.block_height` samples, then each
// sample to a block of that many pixels.  Enlarging is nearest-neighbour.  When shrinking, each
// sample takes the least common colour among the canvas pixels it covers: the plot is thin lines
// on black, and this way a one-pixel line survives, over black or over another colour, and
// colours never mix.
void scale_canvas(const Canvas& canvas, const Layout& l, std::vector<std::uint8_t>& rgba)
{
    rgba.assign(static_cast<std::size_t>(l.width) * l.height * 4, 0);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    int sw = l.picture_width / l.block_width, sh = l.picture_height / l.block_height;
    std::vector<int> x0(sw + 1);
    for (int sx = 0; sx <= sw; sx++) x0[sx] = static_cast<int>(static_cast<long>(sx) * canvas_width / sw);
    std::vector<std::uint8_t> row(sw);
    const std::uint8_t* src = canvas.data();
    for (int sy = 0; sy < sh; sy++) {
        int ya = static_cast<int>(static_cast<long>(sy) * canvas_height / sh);
        int yb = static_cast<int>(static_cast<long>(sy + 1) * canvas_height / sh);
        if (yb <= ya) yb = ya + 1;
        for (int sx = 0; sx < sw; sx++) {
            int xa = x0[sx], xb = x0[sx + 1] > xa ? x0[sx + 1] : xa + 1;
            if (xb - xa == 1 && yb - ya == 1) {
                row[sx] = src[ya * canvas_width + xa];
                continue;
            }
            int count[16] = {};
            for (int y = ya; y < yb; y++)
                for (int x = xa; x < xb; x++) count[src[y * canvas_width + x] & 15]++;
            int colour = -1;
            for (int c = 0; c < 16; c++)
                if (count[c] > 0 && (colour < 0 || count[c] < count[colour])) colour = c;
            row[sx] = static_cast<std::uint8_t>(colour);
        }
        for (int by = 0; by < l.block_height; by++) {
            std::uint8_t* out = rgba.data() + (static_cast<std::size_t>(sy) * l.block_height + by) * l.width * 4;
            for (int sx = 0; sx < sw; sx++) {
                const Rgb& p = palette[row[sx] & 15];
                for (int bx = 0; bx < l.block_width; bx++, out += 4) {
                    out[0] = p.r;
                    out[1] = p.g;
                    out[2] = p.b;
                }
            }
        }
    }
}

class TerminalDisplay : public Display {
public:
    TerminalDisplay(const TerminalOptions& options, ChafaTermInfo* info, TerminalGraphics graphics)
        : options_(options), info_(info), graphics_(graphics),
          // symbols are cheap to draw; pixel images are big and the terminal must decode them
          clock_(graphics == TerminalGraphics::symbols ? 33333 : 100000), out_(std::cout.rdbuf())
    {
    }
    ~TerminalDisplay() override
    {
        close();
        if (canvas_) chafa_canvas_unref(canvas_);
        if (info_) chafa_term_info_unref(info_);
    }

    void plot_begins(const Canvas& canvas) override
    {
        source_ = &canvas;
        if (!inside_) {
            write(enter_sequence);
            inside_ = true;
            restorer::set_layer(restorer::plot_screen, undo_sequence(), redo_sequence);
            hold_messages(true);
        }
        draw(canvas);
    }
    void canvas_changed(const Canvas& canvas) override
    {
        if (inside_ && clock_.due()) draw(canvas);
    }
    void show(const Canvas& canvas) override
    {
        source_ = &canvas;
        if (inside_) draw(canvas);
    }
    void plot_ends() override { leave(); }
    void terminal_resized() override
    {
        if (!inside_ || !source_) return;
        write("\x1b[0m\x1b[2J");
        draw(*source_);
    }
    bool resumed() override
    {
        if (!inside_ || !source_) return false;
        write("\x1b[0m\x1b[2J");
        draw(*source_);
        return true;
    }
    void close() override { leave(); }
    const char* name() const override { return terminal_graphics_name(graphics_); }

private:
    const char* undo_sequence() const
    {
        return graphics_ == TerminalGraphics::kitty ? kitty_restore_sequence : restore_sequence;
    }

    // To standard output's own buffer as it was when the display was made, past the console's
    // record of the text screen.
    void write(const std::string& s)
    {
        out_.write(s.data(), static_cast<std::streamsize>(s.size()));
        out_.flush();
    }

    void leave()
    {
        if (!inside_) return;
        write(undo_sequence());
        inside_ = false;
        restorer::clear_layer(restorer::plot_screen);
        hold_messages(false);
    }

    // The terminal's size in cells and pixels.
    void terminal_size(int& columns, int& rows, int& cell_w, int& cell_h) const
    {
        columns = options_.columns;
        rows = options_.rows;
        cell_w = options_.cell_width;
        cell_h = options_.cell_height;
        winsize ws{};
        bool asked = (columns <= 0 || rows <= 0 || cell_w <= 0 || cell_h <= 0) && ioctl(1, TIOCGWINSZ, &ws) == 0;
        if (columns <= 0) columns = asked && ws.ws_col ? ws.ws_col : 80;
        if (rows <= 0) rows = asked && ws.ws_row ? ws.ws_row : 24;
        if (cell_w <= 0 || cell_h <= 0) {
            if (asked && ws.ws_xpixel && ws.ws_ypixel && ws.ws_col && ws.ws_row) {
                cell_w = ws.ws_xpixel / ws.ws_col;
                cell_h = ws.ws_ypixel / ws.ws_row;
            }
            if (cell_w <= 0 || cell_h <= 0) {
                cell_w = 8;
                cell_h = 16;
            }
        }
    }

    // A chafa canvas for `layout`, made again only when the layout changes.
    void prepare(const Layout& layout, int cell_w, int cell_h)
    {
        if (canvas_ && layout == layout_) return;
        if (canvas_) chafa_canvas_unref(canvas_);
        layout_ = layout;
        ChafaCanvasConfig* config = chafa_canvas_config_new();
        chafa_canvas_config_set_geometry(config, layout.columns, layout.rows);
        chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
        chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
        chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
        switch (graphics_) {
        case TerminalGraphics::kitty:
        case TerminalGraphics::iterm2:
            chafa_canvas_config_set_pixel_mode(config, graphics_ == TerminalGraphics::kitty ? CHAFA_PIXEL_MODE_KITTY
                                                                                           : CHAFA_PIXEL_MODE_ITERM2);
            chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
            chafa_canvas_config_set_cell_geometry(config, cell_w, cell_h);
            break;
        case TerminalGraphics::sixel:
            chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
            chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_INDEXED_256);
            chafa_canvas_config_set_cell_geometry(config, cell_w, cell_h);
            break;
        default: {
            chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
            // the terminal's own 16 colours, which the canvas's palette is made of
            chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_INDEXED_16);
            ChafaSymbolMap* symbols = chafa_symbol_map_new();
            chafa_symbol_map_add_by_tags(symbols, symbol_tags);
            chafa_canvas_config_set_symbol_map(config, symbols);
            chafa_symbol_map_unref(symbols);
            break;
        }
        }
        canvas_ = chafa_canvas_new(config);
        chafa_canvas_config_unref(config);
    }

    void draw(const Canvas& canvas)
    {
        std::int64_t start = monotonic_us();
        int columns, rows, cell_w, cell_h;
        terminal_size(columns, rows, cell_w, cell_h);
        Layout layout = graphics_ == TerminalGraphics::symbols ? symbol_layout(columns, rows)
                                                                : pixel_layout(columns, rows, cell_w, cell_h);
        prepare(layout, cell_w, cell_h);
        if (!canvas_) return;
        scale_canvas(canvas, layout, rgba_);
        chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), layout.width, layout.height,
                                     layout.width * 4);
        GString* printed = chafa_canvas_print(canvas_, info_);
        frame_.assign("\x1b[H");
        if (graphics_ == TerminalGraphics::kitty) frame_ += kitty_delete;
        // rows end in a bare line feed; the terminal may not add the carriage return
        for (gsize i = 0; i < printed->len; i++) {
            if (printed->str[i] == '\n') frame_ += '\r';
            frame_ += printed->str[i];
        }
        frame_ += "\x1b[0m";
        g_string_free(printed, TRUE);
        write(frame_);
        clock_.took(monotonic_us() - start);
        clock_.refreshed();
    }

    // Blocks draw the frame and filled areas, box-drawing lines the straight thin lines, braille
    // dots (2 x 4 a cell) the curves and diagonals; all are in the common terminal fonts, unlike
    // the sextants and wedges that chafa's full set would also use.
    static constexpr ChafaSymbolTags symbol_tags =
        static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER | CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_BRAILLE);

    TerminalOptions options_;
    ChafaTermInfo* info_;
    TerminalGraphics graphics_;
    RefreshClock clock_;
    std::ostream out_;
    bool inside_ = false;  // in the alternate screen
    const Canvas* source_ = nullptr;
    ChafaCanvas* canvas_ = nullptr;
    Layout layout_;
    std::vector<std::uint8_t> rgba_;
    std::string frame_;
};

}  // namespace

const char* terminal_graphics_name(TerminalGraphics g)
{
    switch (g) {
    case TerminalGraphics::symbols: return "terminal (symbols)";
    case TerminalGraphics::sixel: return "terminal (sixel)";
    case TerminalGraphics::kitty: return "terminal (kitty)";
    case TerminalGraphics::iterm2: return "terminal (iTerm2)";
    case TerminalGraphics::none: break;
    }
    return "none";
}

TerminalGraphics terminal_graphics(const Environment& env)
{
    ChafaTermInfo* info = detect_term_info(env);
    TerminalGraphics g = graphics_of(info, env.get("TERM"), true);
    chafa_term_info_unref(info);
    return g;
}

std::unique_ptr<Display> make_terminal_display(const Environment& env, const TerminalOptions& options, std::string& why)
{
    if (!env.stdout_is_terminal) {
        why = "cannot show plots in the terminal: standard output is not a terminal";
        return nullptr;
    }
    ChafaTermInfo* info = detect_term_info(env);
    const char* term = env.get("TERM");
    TerminalGraphics g = graphics_of(info, term, options.pixels_allowed);
    if (g == TerminalGraphics::none) {
        chafa_term_info_unref(info);
        why = std::string("cannot show plots in the terminal: TERM=") + (term ? term : "") + " has no colours";
        return nullptr;
    }
    return std::make_unique<TerminalDisplay>(options, info, g);
}

}  // namespace platform
