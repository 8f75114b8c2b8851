// chafa_renderer: the plot through chafa: as symbol art in the terminal's colours (Unicode, or
// ASCII when the locale's character set is not UTF-8), or as iTerm2's inline pictures.  chafa
// is given exactly the pixels it works at, preprocessing off, the median colour extractor (its
// own scaling would blur the lines into mixed colours): for symbols the canvas shrunk to the
// layout's samples (downscale keeps every one-pixel line), each sample a block of 4 x 2 of
// chafa's pixels; for iTerm2 the picture with its texts drawn again at its size.
#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <vector>

#include "platform/displays/terminal/chafa_library.h"
#include "platform/displays/terminal/terminal_renderer.h"
#include "platform/draw/downscale.h"

namespace platform {

namespace {

// The canvas's colours on a terminal of 8: each the nearest of the 8, the bright ones their
// dim kin, given as the RGB that chafa's 8-colour mode takes for that colour exactly.  Brown,
// the frame's and the grid's, would be yellow or red, the colours of the two traces: it is
// magenta, which no trace has, so that the grid stays apart from both.  Dark grey is white,
// not the black background.
const std::array<Rgb, 16> eight_colours = [] {
    // ANSI black, red, green, yellow, blue, magenta, cyan, white, as chafa matches them
    const Rgb ansi[8] = {palette[0], palette[4], palette[2], palette[6], palette[1], palette[5], palette[3], palette[7]};
    const int nearest[16] = {0, 4, 2, 6, 1, 5, 5, 7, 7, 4, 2, 6, 1, 5, 3, 7};
    std::array<Rgb, 16> colours{};
    for (int c = 0; c < 16; c++) colours[c] = ansi[nearest[c]];
    return colours;
}();

// Samples as RGBA pixels for chafa, each sample a block of `bw` x `bh` pixels, at the top-left
// of `out_w` x `out_h` pixels (the rest black), in `colours`: exactly the pixels chafa's canvas
// has, so that chafa does not scale them again.
void to_rgba(const std::vector<std::uint8_t>& samples, int width, int height, int bw, int bh, int out_w, int out_h,
             const std::array<Rgb, 16>& colours, std::vector<std::uint8_t>& rgba)
{
    rgba.assign(static_cast<std::size_t>(out_w) * out_h * 4, 0);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    for (int y = 0; y < height * bh && y < out_h; y++) {
        std::uint8_t* out = rgba.data() + static_cast<std::size_t>(y) * out_w * 4;
        const std::uint8_t* row = samples.data() + static_cast<std::size_t>(y / bh) * width;
        for (int x = 0; x < width * bw && x < out_w; x++, out += 4) {
            const Rgb& p = colours[row[x / bw] & 15];
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
        }
    }
}

// Blocks draw the frame and filled areas, box-drawing lines the straight thin lines, braille
// dots (2 x 4 a cell) the curves and diagonals; all are in the common terminal fonts, unlike
// the sextants and wedges that chafa's full set would also use.
constexpr ChafaSymbolTags symbol_tags =
    static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER | CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_BRAILLE);
constexpr ChafaSymbolTags ascii_tags = static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_ASCII | CHAFA_SYMBOL_TAG_SPACE);

class ChafaRenderer : public TerminalRenderer {
public:
    ChafaRenderer(const TerminalTraits& traits, ChafaTermInfo* info) : traits_(traits), info_(info) {}
    ~ChafaRenderer() override
    {
        settle();
        if (canvas_) chafa().canvas_unref(canvas_);
        if (info_) chafa().term_info_unref(info_);
    }

    Layout layout(int columns, int rows, int cell_w, int cell_h) const override
    {
        return symbols() ? symbol_layout(columns, rows, cell_w, cell_h) : pixel_layout(columns, rows, cell_w, cell_h);
    }
    // symbols are cheap to draw
    std::int64_t refresh_interval_us() const override { return symbols() ? 33333 : 100000; }

    // chafa's first canvas costs it its tables and its symbols' bitmaps: they are made on a
    // thread of their own while the dialogue runs, for the layout the terminal has now, so that
    // the first plot finds its canvas made (a plot in another layout makes its own).  The
    // thread starts with every signal blocked.
    void prepare_in_background(const Layout& layout, int cell_w, int cell_h) override
    {
        ChafaSignalsBlocked blocked;
        preparing_ = std::thread([this, layout, cell_w, cell_h] { prepare(layout, cell_w, cell_h); });
    }

    bool render(const Canvas& canvas, const Layout& layout, int columns, int cell_w, int cell_h,
                std::string& frame) override
    {
        settle();
        {
            ChafaSignalsBlocked blocked;  // (a new canvas may start chafa's threads)
            prepare(layout, cell_w, cell_h);
        }
        if (!canvas_) return false;
        bool sym = symbols();
        // chafa matches each symbol cell against 8 x 8 pixels: a sample is 4 x 2 of them
        int bw = sym ? 4 : 1, bh = sym ? 2 : 1;
        int pw = sym ? layout.width * bw : layout.columns * cell_w;
        int ph = sym ? layout.height * bh : layout.rows * cell_h;
        // symbol cells are too coarse for letters of any kind: the texts are written as text
        // (write_texts); pixels take them at their size
        to_rgba(sym ? downscale_without_texts(canvas, layout.width, layout.height)
                    : downscale_with_texts(canvas, layout.width, layout.height),
                layout.width, layout.height, bw, bh, pw, ph,
                traits_.colours == ColourDepth::ansi8 ? eight_colours : palette, rgba_);
        GString* printed;
        {
            ChafaSignalsBlocked blocked;
            chafa().canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), pw, ph, pw * 4);
            printed = chafa().canvas_print(canvas_, info_);
        }
        // rows end in a bare line feed; the terminal may not add the carriage return
        for (gsize i = 0; i < printed->len; i++) {
            if (printed->str[i] == '\n') frame += '\r';
            frame += printed->str[i];
        }
        frame += "\x1b[0m";
        chafa().string_free(printed, TRUE);
        if (sym) write_texts(canvas, layout, columns, frame);
        return true;
    }

private:
    bool symbols() const { return traits_.graphics == TerminalGraphics::symbols; }

    // The attributes of text in canvas colour `c` on the picture's black, in the colours the
    // picture is printed in.
    std::string text_colour(int c) const
    {
        c &= 15;
        // the canvas's colours as ANSI colour numbers (black, red, green, yellow, blue, magenta,
        // cyan, white; 8 and up the bright ones)
        static const int ansi16[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
        static const int ansi8[16] = {0, 4, 2, 6, 1, 5, 5, 7, 7, 4, 2, 6, 1, 5, 3, 7};  // as eight_colours
        const Rgb& p = palette[c];
        switch (traits_.colours) {
        case ColourDepth::direct:
            return "\x1b[0;38;2;" + std::to_string(p.r) + ";" + std::to_string(p.g) + ";" + std::to_string(p.b) +
                   ";48;2;0;0;0m";
        case ColourDepth::xterm256: {
            // the nearest of the xterm palette's 6 x 6 x 6 cube (0, 95, 135, 175, 215, 255)
            auto level = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
            int index = 16 + 36 * level(p.r) + 6 * level(p.g) + level(p.b);
            return "\x1b[0;38;5;" + std::to_string(index) + ";48;5;16m";
        }
        case ColourDepth::ansi8:
            return "\x1b[0;" + std::to_string(30 + ansi8[c]) + ";40m";
        default: {
            int a = ansi16[c];
            return "\x1b[0;" + std::to_string(a < 8 ? 30 + a : 90 + a - 8) + ";40m";
        }
        }
    }

    // The canvas's texts as terminal text, each in the cell of its place on the canvas and in
    // its colour, over the symbols: symbol cells are far too coarse for letters.  Blanks around
    // a text leave the picture as it is; a text stops at the terminal's edge; outside UTF-8,
    // ASCII only.
    void write_texts(const Canvas& canvas, const Layout& layout, int columns, std::string& frame) const
    {
        for (const TextRun& run : canvas.texts()) {
            std::string text = run.text;
            if (traits_.ascii_only)
                for (char& ch : text)
                    if (static_cast<unsigned char>(ch) > 0x7E || static_cast<unsigned char>(ch) < 0x20) ch = '?';
            std::size_t first = text.find_first_not_of(' ');
            if (first == std::string::npos) continue;
            std::size_t last = text.find_last_not_of(' ');
            // where its first letter stands, and the middle of its line's height
            int x = run.x + static_cast<int>(first) * 8 * (run.font == 0 ? std::max(run.size, 1) : 1);
            int middle = run.y + (run.font == 0 ? 4 : 8) * std::max(run.size, 1);
            if (x < 0 || x >= canvas_width || middle < 0 || middle >= canvas_height) continue;
            int col = x * layout.columns / canvas_width;
            int row = middle * layout.rows / canvas_height;
            std::string shown = text.substr(first, last - first + 1);
            int room = columns - col;
            if (room <= 0) continue;
            // (a UTF-8 character is one cell: its continuation bytes take none)
            std::size_t bytes = 0;
            for (int cells = 0; bytes < shown.size(); bytes++) {
                if ((static_cast<unsigned char>(shown[bytes]) & 0xC0) == 0x80) continue;
                if (cells++ == room) break;
            }
            shown.resize(bytes);
            frame += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H" + text_colour(run.colour) +
                     shown + "\x1b[0m";
        }
    }

    // Waits for prepare_in_background's work, if it has not finished.
    void settle()
    {
        if (preparing_.joinable()) preparing_.join();
    }

    // A chafa canvas for `layout`, made again only when the layout changes.
    void prepare(const Layout& layout, int cell_w, int cell_h)
    {
        if (canvas_ && layout == chafa_layout_) return;
        if (canvas_) chafa().canvas_unref(canvas_);
        chafa_layout_ = layout;
        ChafaCanvasConfig* config = canvas_config(layout, cell_w, cell_h);
        canvas_ = chafa().canvas_new(config);
        chafa().canvas_config_unref(config);
    }

    // chafa's settings for `layout`.
    ChafaCanvasConfig* canvas_config(const Layout& layout, int cell_w, int cell_h) const
    {
        ChafaCanvasConfig* config = chafa().canvas_config_new();
        chafa().canvas_config_set_geometry(config, layout.columns, layout.rows);
        chafa().canvas_config_set_preprocessing_enabled(config, FALSE);
        chafa().canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
        chafa().canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
        if (!symbols()) {
            chafa().canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_ITERM2);
            chafa().canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
            chafa().canvas_config_set_cell_geometry(config, cell_w, cell_h);
            return config;
        }
        chafa().canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
        // Exact RGB where the terminal takes it; else the 240 colours of the xterm palette that
        // are the same in every terminal (brown stays brown); else the terminal's own 16, which
        // the canvas's palette is made of, one for one; else its 8 (eight_colours).
        chafa().canvas_config_set_canvas_mode(config, traits_.colours == ColourDepth::direct     ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                    : traits_.colours == ColourDepth::xterm256 ? CHAFA_CANVAS_MODE_INDEXED_240
                                                    : traits_.colours == ColourDepth::ansi8    ? CHAFA_CANVAS_MODE_INDEXED_8
                                                                                               : CHAFA_CANVAS_MODE_INDEXED_16);
        ChafaSymbolMap* symbol_map = chafa().symbol_map_new();
        chafa().symbol_map_add_by_tags(symbol_map, traits_.ascii_only ? ascii_tags : symbol_tags);
        chafa().canvas_config_set_symbol_map(config, symbol_map);
        chafa().symbol_map_unref(symbol_map);
        return config;
    }

    TerminalTraits traits_;
    ChafaTermInfo* info_;
    ChafaCanvas* canvas_ = nullptr;
    Layout chafa_layout_;
    std::vector<std::uint8_t> rgba_;
    std::thread preparing_;  // prepare_in_background's, until the first picture
};

}  // namespace

std::unique_ptr<TerminalRenderer> make_chafa_renderer(const TerminalTraits& traits, const Environment& env)
{
    // The sequences chafa knows for this terminal, completed with its standard ones: the traits,
    // not chafa's guess from TERM, say which of them the terminal takes.
    ChafaSignalsBlocked blocked;  // (chafa's set-up may start its threads)
    ChafaTermDb* db = chafa().term_db_get_default();
    ChafaTermInfo* info = chafa().term_db_detect(db, env.envp());
    ChafaTermInfo* fallback = chafa().term_db_get_fallback_info(db);
    chafa().term_info_supplement(info, fallback);
    chafa().term_info_unref(fallback);
    return std::make_unique<ChafaRenderer>(traits, info);
}

}  // namespace platform
