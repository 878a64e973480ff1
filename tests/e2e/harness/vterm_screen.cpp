/*
 * Feeds a program's terminal output to libvterm and answers questions about the screen that
 * results. Bytes go in through write(), and the reading methods ask the emulator afresh on each
 * call, so they show the state after the last write or resize. Text reading builds up from cell()
 * through utf8() to whole rows, which find() and dump() use. Cursor visibility is the exception:
 * libvterm reports it through a callback that sets a member. Callers count columns and rows from
 * 1, libvterm from 0.
 */
#include "vterm_screen.h"

#include <iconv.h>
#include <vterm.h>

#include <cstddef>
#include <stdexcept>

#include "console/cp437.h"

namespace e2e {

struct VtermScreen::Impl {
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    VTermScreenCallbacks callbacks{};
};

namespace {

int colour_index(const VTermColor& c, bool foreground) {
    // Asked first because libvterm marks a default colour with a flag beside its type: it would
    // also pass for an indexed or RGB colour below.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
        return DEFAULT_COLOUR;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return RGB_COLOUR;
}

uint32_t rgb_of(const VTermColor& c) {
    if (!VTERM_COLOR_IS_RGB(&c)) return 0;
    return (uint32_t{c.rgb.red} << 16) | (uint32_t{c.rgb.green} << 8) | c.rgb.blue;
}

int on_termprop(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) *static_cast<bool*>(user) = value->boolean != 0;
    return 1;
}

// One converter from UTF-32 to UTF-8 a thread: iconv's state is not to be
// shared between threads.
struct ToUtf8 {
    iconv_t cd = iconv_open("UTF-8", "UTF-32LE");
    ToUtf8() {
        // A throw here leaves the destructor unrun, so iconv_close never sees the failed handle.
        if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no UTF-32 to UTF-8");
    }
    ~ToUtf8() { iconv_close(cd); }
    ToUtf8(const ToUtf8&) = delete;
    ToUtf8& operator=(const ToUtf8&) = delete;
};

}  // namespace

std::string utf8(char32_t c) {
    // The C library's converter, not the program's encoder: a fault in the
    // program's UTF-8 would otherwise be repeated by the reader and missed.
    thread_local const ToUtf8 to_utf8;
    // The bytes are laid out low first whatever the host's order, to match UTF-32LE: U+00E9
    // becomes E9 00 00 00 and comes out as C3 A9.
    char in[4];
    for (int i = 0; i < 4; ++i)
        in[i] = static_cast<char>((static_cast<uint32_t>(c) >> (8 * i)) & 0xFF);
    char out[8];
    char* in_at = in;
    char* out_at = out;
    std::size_t in_left = sizeof in, out_left = sizeof out;
    // The converter outlives the call, so it is put back in its initial state in case an earlier
    // conversion failed.
    iconv(to_utf8.cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(to_utf8.cd, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1))
        throw std::runtime_error("not a character: U+" + std::to_string(static_cast<uint32_t>(c)));
    return std::string(out, static_cast<std::size_t>(out_at - out));
}

VtermScreen::VtermScreen(int cols, int rows)
    : impl_(std::make_unique<Impl>()), cols_(cols), rows_(rows) {
    impl_->vt = vterm_new(rows, cols);
    vterm_set_utf8(impl_->vt, 1);
    impl_->screen = vterm_obtain_screen(impl_->vt);
    impl_->callbacks.settermprop = on_termprop;
    // libvterm keeps both pointers, so the callback table lives in Impl and this object must stay
    // at its address.
    vterm_screen_set_callbacks(impl_->screen, &impl_->callbacks, &cursor_visible_);
    vterm_screen_reset(impl_->screen, 1);
}

VtermScreen::~VtermScreen() {
    vterm_free(impl_->vt);
}

void VtermScreen::write(std::string_view bytes) {
    vterm_input_write(impl_->vt, bytes.data(), bytes.size());
}

void VtermScreen::resize(int cols, int rows) {
    cols_ = cols;
    rows_ = rows;
    vterm_set_size(impl_->vt, rows, cols);
}

void VtermScreen::set_bold_is_bright(bool on) {
    vterm_state_set_bold_highbright(vterm_obtain_state(impl_->vt), on ? 1 : 0);
}

CellView VtermScreen::cell(int x, int y) const {
    VTermScreenCell c{};
    // Row comes first here: x=10, y=5 asks for row 4, column 9.
    VTermPos pos{y - 1, x - 1};
    CellView v;
    // A position libvterm refuses reads as a blank in default colours.
    if (!vterm_screen_get_cell(impl_->screen, pos, &c)) return v;
    v.ch = c.chars[0] ? static_cast<char32_t>(c.chars[0]) : U' ';
    v.fg = colour_index(c.fg, true);
    v.bg = colour_index(c.bg, false);
    if (v.fg == RGB_COLOUR) v.fg_rgb = rgb_of(c.fg);
    if (v.bg == RGB_COLOUR) v.bg_rgb = rgb_of(c.bg);
    return v;
}

std::string VtermScreen::text(int x, int y, int length) const {
    std::string out;
    // Stops at the right edge, so the result may have fewer characters than asked for.
    for (int i = 0; i < length && x + i <= cols_; ++i) out += utf8(cell(x + i, y).ch);
    return out;
}

std::optional<Position> VtermScreen::find(std::string_view wanted) const {
    for (int y = 1; y <= rows_; ++y) {
        // Cells map to code points one to one, so byte offsets of the row's
        // UTF-8 text are turned back into columns by counting.
        const std::string row = row_text(y);
        const auto at = row.find(wanted);
        if (at == std::string::npos) continue;
        int x = 1;
        // Continuation bytes (10xxxxxx) are skipped: in "é ab", "ab" is at byte 3, but only two
        // characters precede it, giving column 3.
        for (std::size_t i = 0; i < at; ++i)
            if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++x;
        return Position{x, y};
    }
    return std::nullopt;
}

Position VtermScreen::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
    return Position{pos.col + 1, pos.row + 1};
}

std::string VtermScreen::dump() const {
    std::string out;
    for (int y = 1; y <= rows_; ++y) {
        out += row_text(y);
        out += '\n';
    }
    return out;
}

std::string cp437_stream_as_utf8(std::string_view cp437) {
    std::string out;
    for (char c : cp437) {
        // Where char is signed, 0x82 would be negative and pass the ASCII test below.
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += utf8(console::cp437_to_unicode(b));
        }
    }
    return out;
}

}  // namespace e2e
