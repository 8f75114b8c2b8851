// vterm_screen: the tests' libvterm terminal (see vterm_screen.h).
#include "support/vterm_screen.h"

#include <vterm.h>

#include <cstdint>

namespace fir_test {

struct VtermScreen::State {
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    VTermScreenCallbacks callbacks{};
    int rows = 0, cols = 0;
    bool altscreen = false;
    bool cursor_visible = true;
};

namespace {

void append_utf8(std::string& s, uint32_t c)
{
    if (c < 0x80) {
        s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        s.push_back(static_cast<char>(0xc0 | (c >> 6)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        s.push_back(static_cast<char>(0xe0 | (c >> 12)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else {
        s.push_back(static_cast<char>(0xf0 | (c >> 18)));
        s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    }
}

std::string rtrim(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

VTermScreenCell cell_at(const VTermScreen* screen, int row, int col)
{
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
    return cell;
}

CellColour describe(const VTermScreen* screen, VTermColor colour, bool background)
{
    CellColour c;
    c.is_default = background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour);
    c.indexed = VTERM_COLOR_IS_INDEXED(&colour);
    if (c.indexed) c.index = colour.indexed.idx;
    vterm_screen_convert_color_to_rgb(screen, &colour);
    c.r = colour.rgb.red;
    c.g = colour.rgb.green;
    c.b = colour.rgb.blue;
    return c;
}

}  // namespace

VtermScreen::VtermScreen(int rows, int cols, bool alternate_screen) : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.rows = rows;
    s.cols = cols;
    s.vt = vterm_new(rows, cols);
    vterm_set_utf8(s.vt, 1);
    s.screen = vterm_obtain_screen(s.vt);
    if (alternate_screen) vterm_screen_enable_altscreen(s.screen, 1);
    s.callbacks.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
        auto* st = static_cast<State*>(user);
        if (prop == VTERM_PROP_ALTSCREEN) st->altscreen = val->boolean;
        if (prop == VTERM_PROP_CURSORVISIBLE) st->cursor_visible = val->boolean;
        return 1;
    };
    vterm_screen_set_callbacks(s.screen, &s.callbacks, &s);
    vterm_screen_reset(s.screen, 1);
}

VtermScreen::~VtermScreen()
{
    if (state_ && state_->vt) vterm_free(state_->vt);
}

VtermScreen::VtermScreen(VtermScreen&&) noexcept = default;
VtermScreen& VtermScreen::operator=(VtermScreen&& other) noexcept
{
    if (this != &other) {
        if (state_ && state_->vt) vterm_free(state_->vt);
        state_ = std::move(other.state_);
    }
    return *this;
}

int VtermScreen::rows() const { return state_->rows; }
int VtermScreen::cols() const { return state_->cols; }

void VtermScreen::feed(const std::string& bytes)
{
    vterm_input_write(state_->vt, bytes.data(), bytes.size());
}

std::string VtermScreen::row_full(int n) const
{
    std::string s;
    for (int c = 0; c < state_->cols; c++) {
        VTermScreenCell cell = cell_at(state_->screen, n, c);
        if (cell.chars[0] == 0) {
            s.push_back(' ');
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; i++) append_utf8(s, cell.chars[i]);
        if (cell.width > 1) c += cell.width - 1;
    }
    return s;
}

std::string VtermScreen::row(int n) const
{
    return rtrim(row_full(n));
}

std::string VtermScreen::text() const
{
    std::string s;
    for (int r = 0; r < state_->rows; r++) s += row(r) + "\n";
    return s;
}

std::pair<int, int> VtermScreen::cursor() const
{
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(state_->vt), &pos);
    return {pos.row, pos.col};
}

CellColour VtermScreen::background(int row, int col) const
{
    return describe(state_->screen, cell_at(state_->screen, row, col).bg, true);
}

CellColour VtermScreen::foreground(int row, int col) const
{
    return describe(state_->screen, cell_at(state_->screen, row, col).fg, false);
}

int VtermScreen::colour(int row, int col) const
{
    VTermScreenCell cell = cell_at(state_->screen, row, col);
    int fg = VTERM_COLOR_IS_INDEXED(&cell.fg) ? cell.fg.indexed.idx : -2;
    int bg = VTERM_COLOR_IS_INDEXED(&cell.bg) ? cell.bg.indexed.idx : -3;
    if (cell.chars[0] == 0 || cell.chars[0] == ' ') return bg < 0 ? -1 : bg;
    if (cell.chars[0] == 0x2588) return fg < 0 ? -1 : fg;  // full block
    return fg == bg ? fg : -1;
}

bool VtermScreen::shows(int row, int col, int c) const
{
    VTermScreenCell cell = cell_at(state_->screen, row, col);
    bool fg = VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx == c;
    bool bg = VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == c;
    bool symbol = cell.chars[0] != 0 && cell.chars[0] != ' ';
    return (symbol && fg) || bg;
}

std::uint32_t VtermScreen::rgb(int row, int col) const
{
    VTermScreenCell cell = cell_at(state_->screen, row, col);
    VTermColor c = cell.chars[0] && cell.chars[0] != ' ' ? cell.fg : cell.bg;
    if (!VTERM_COLOR_IS_RGB(&c)) return 0xDEADBEEF;
    return static_cast<std::uint32_t>(c.rgb.red) << 16 | c.rgb.green << 8 | c.rgb.blue;
}

int VtermScreen::index(int row, int col) const
{
    VTermScreenCell cell = cell_at(state_->screen, row, col);
    VTermColor c = cell.chars[0] && cell.chars[0] != ' ' ? cell.fg : cell.bg;
    return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -1;
}

bool VtermScreen::altscreen() const { return state_->altscreen; }
bool VtermScreen::cursor_visible() const { return state_->cursor_visible; }

bool VtermScreen::default_background() const
{
    VTermValue bg;
    vterm_state_get_penattr(vterm_obtain_state(state_->vt), VTERM_ATTR_BACKGROUND, &bg);
    return VTERM_COLOR_IS_DEFAULT_BG(&bg.color);
}

bool VtermScreen::default_foreground() const
{
    VTermValue fg;
    vterm_state_get_penattr(vterm_obtain_state(state_->vt), VTERM_ATTR_FOREGROUND, &fg);
    return VTERM_COLOR_IS_DEFAULT_FG(&fg.color);
}

VtermScreen replay(const std::string& bytes)
{
    VtermScreen t(25, 80);
    t.feed(bytes);
    return t;
}

}  // namespace fir_test
