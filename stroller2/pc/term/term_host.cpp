#include "stroller2/pc/term/term_host.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "console/escapes.h"
#include "console/too_small.h"
#include "stroller2/pc/machine.h"
#include "stroller2/pc/term/term_keys.h"

namespace pc {

using term::Protocol;
using term::Rect;

namespace {

constexpr std::string_view PROGRAM = "stroller2";
namespace esc = console::esc;
// Default colours, the cursor home, every cell erased.
constexpr auto RESET_AND_CLEAR = esc::join(esc::SGR0, esc::HOME, esc::ED);
// The picture's smallest size in pixels, at scale 1.
constexpr int LEAST_WIDTH = 320;
constexpr int LEAST_HEIGHT = 240;
// The symbols' picture needs the terminal the dialogue needs.
constexpr int SYMBOL_ROWS = 24;

}  // namespace

TermHost::TermHost(console::Terminal& terminal, std::optional<term::Protocol> forced,
                   term::Environment env)
    : terminal_(terminal), forced_(forced), env_(std::move(env)) {
    machine().mouse.installed = true;
}

Clock::time_point TermHost::now() {
    return terminal_.now();
}

bool TermHost::video_mode_changed(uint8_t mode) {
    if (mode != VGA_MODE) {
        leave();
        return true;
    }
    if (shown_) return true;
    if (!terminal_.size_in_cells()) {
        error_ = "standard output is no terminal that tells its size";
        return false;
    }
    begin();
    return true;
}

// Asks the terminal what the choice in hand needs to know: one round, and
// a second with kitty's graphics query for a terminal that named itself as
// one that may take it.
void TermHost::ask() {
    term::ProbeAnswers answers;
    const std::optional<std::string> first =
        term::first_questions(env_, forced_, reported_cell().has_value());
    if (first) {
        answers.take(terminal_.ask(*first));
        const std::string second = term::second_questions(env_, forced_, answers);
        if (!second.empty()) answers.take(terminal_.ask(second));
    }
    if (answers.cell_w && answers.cell_h)
        answered_cell_ = console::Terminal::CellPixels{*answers.cell_w, *answers.cell_h};
    sixel_max_w_ = answers.sixel_max_w.value_or(0);
    sixel_max_h_ = answers.sixel_max_h.value_or(0);
    protocol_ = forced_ ? *forced_ : answers.protocol();
    keys_escaped_ = answers.key_reports;
}

// Asks, then takes the screen and draws the picture whole.
void TermHost::begin() {
    ask();
    const std::optional<term::Area> found = area();
    // A picture in pixels needs to know where its pixels go.
    if (!forced_ && found && (found->cell_w <= 0 || found->cell_h <= 0))
        protocol_ = Protocol::symbols;
    // As the terminal's own screens go (GNU screen's 256 among them).
    colours_ = terminal_.colours();
    shown_ = true;
    drawn_over_ = terminal_.drawn_over();
    terminal_.host_takes_screen(leaving());
    if (keys_escaped_) terminal_.set_key_reports(console::Terminal::KeyReports::every_key_escaped);
    palette_stale_ = true;
    mouse_reports_ = false;
    refit(found.value_or(term::Area{}));
    present();
}

std::string TermHost::leaving() const {
    std::string out;
    if (protocol_ == Protocol::kitty) out += term::kitty_delete(IMAGE_ID);
    if (protocol_ == Protocol::sixel) out += term::sixel_end();
    out += RESET_AND_CLEAR;
    return out;
}

void TermHost::leave() {
    if (!shown_) return;
    shown_ = false;
    if (mouse_reports_) terminal_.set_mouse_reports(console::Terminal::MouseReports::off);
    mouse_reports_ = false;
    if (keys_escaped_) terminal_.set_key_reports(console::Terminal::KeyReports::legacy);
    keys_escaped_ = false;
    terminal_.send_raw(leaving() + esc::CNORM);
    terminal_.host_gives_screen_back();
    terminal_.redraw_all_next();
}

// The cell's size as the terminal's size in pixels gives it; a cell of no
// size, or of a size no font has, is a cell not known.
std::optional<console::Terminal::CellPixels> TermHost::reported_cell() {
    const std::optional<console::Terminal::CellPixels> cell = terminal_.cell_pixels();
    if (cell && term::plausible_cell(cell->width, cell->height)) return cell;
    return std::nullopt;
}

std::optional<term::Area> TermHost::area() {
    const std::optional<console::Terminal::Cells> cells = terminal_.size_in_cells();
    if (!cells) return std::nullopt;
    term::Area a{.cols = cells->cols,
                 .rows = cells->rows,
                 .sixel_max_w = sixel_max_w_,
                 .sixel_max_h = sixel_max_h_};
    // Else the terminal's answer, if it gave one (the probe keeps only a
    // plausible cell).
    std::optional<console::Terminal::CellPixels> cell = reported_cell();
    if (!cell) cell = answered_cell_;
    if (cell) {
        a.cell_w = cell->width;
        a.cell_h = cell->height;
    }
    return a;
}

void TermHost::refit(const term::Area& a) {
    area_ = a;
    layout_ = term::fit(protocol_, area_);
    redraw_all_ = true;
    too_small_shown_ = false;
    // Reports in pixels or in cells, as the new layout wants, at the next look.
    if (mouse_reports_) terminal_.set_mouse_reports(console::Terminal::MouseReports::off);
    mouse_reports_ = false;
    if (layout_.protocol == Protocol::symbols || layout_.too_small()) {
        mouse_.follow_cells();
    } else {
        mouse_.follow_pixels(layout_.scale);
    }
}

void TermHost::watch() {
    if (!shown_) return;
    bool again = false;
    if (terminal_.drawn_over() != drawn_over_) {
        // Whoever had the terminal meanwhile may have drawn over it and set
        // the colour registers.
        drawn_over_ = terminal_.drawn_over();
        palette_stale_ = true;
        mouse_.forget_place();
        again = true;
    }
    if (const std::optional<term::Area> a = area(); a && *a != area_) {
        refit(*a);
        again = true;
    }
    if (!again) return;
    redraw_all_ = true;
    too_small_shown_ = false;
    present();
}

void TermHost::present() {
    if (!shown_) return;
    Machine& m = machine();
    if (layout_.too_small()) {
        if (!too_small_shown_) show_too_small();
        m.clear_dirty();
        return;
    }
    if (m.dac_changed) palette_stale_ = true;
    const bool whole = redraw_all_ || m.dac_changed;
    const int first = m.dirty_first_row;
    const int last = m.dirty_last_row;
    m.clear_dirty();
    if (whole) {
        draw_whole();
    } else if (first <= last) {
        draw_changed(first, last);
    }
}

void TermHost::show_too_small() {
    too_small_shown_ = true;
    std::string note;
    if (layout_.protocol == Protocol::symbols) {
        note = console::too_small_message(
            PROGRAM, area_.cols, area_.rows, SYMBOL_ROWS,
            env_.multiplexer() ? console::Room::pane : console::Room::window);
    } else {
        const std::string least = std::to_string(LEAST_WIDTH) + "x" + std::to_string(LEAST_HEIGHT);
        // As the terminal says: 65535 cells of up to 1024 pixels.
        const long w = static_cast<long>(area_.cols) * area_.cell_w;
        const long h = static_cast<long>(area_.rows) * area_.cell_h;
        std::string need = "a terminal of " + least + " pixels";
        std::string have = area_.cell_w > 0 && area_.cell_h > 0
                               ? std::to_string(w) + "x" + std::to_string(h) + " pixels"
                               : "a terminal that does not say its size in pixels";
        // Large enough, but it says it draws no sixel image that large.
        if (layout_.protocol == Protocol::sixel && w >= LEAST_WIDTH &&
            h >= LEAST_HEIGHT + area_.cell_h && area_.sixel_max_w > 0) {
            need = "a terminal that draws sixel images of " + least + " pixels";
            have = "limited to " + std::to_string(area_.sixel_max_w) + "x" +
                   std::to_string(area_.sixel_max_h);
        }
        note = console::too_small_message(PROGRAM, need, have, area_.cols);
    }
    // Whatever of the picture the terminal still shows goes first.
    if (protocol_ == Protocol::kitty) note.insert(0, term::kitty_delete(IMAGE_ID));
    terminal_.send_raw(note);
}

void TermHost::draw_whole() {
    const Machine& m = machine();
    std::string out(FRAME_START);
    if (redraw_all_) {
        out += esc::CIVIS;
        // The picture's old place, if the terminal moved it, goes too.
        if (protocol_ == Protocol::kitty) out += term::kitty_delete(IMAGE_ID);
        if (protocol_ != Protocol::symbols) out += term::black_screen(area_);
        if (protocol_ == Protocol::sixel) out += term::sixel_begin();
    }
    const Rect picture_cells =
        term::whole_cells(layout_, term::output_rect(layout_, Rect{0, 0, VGA_WIDTH, VGA_HEIGHT}));
    switch (protocol_) {
        case Protocol::kitty:
            out += term::kitty_picture(layout_, m, IMAGE_ID);
            break;
        case Protocol::sixel:
            out += term::sixel_cells(layout_, m, picture_cells, palette_stale_);
            break;
        case Protocol::symbols:
            // On a redraw the cells around the picture are drawn black too.
            out += term::symbols_cells(
                layout_, m, redraw_all_ ? Rect{0, 0, area_.cols, area_.rows} : picture_cells,
                colours_);
            break;
    }
    out += FRAME_END;
    terminal_.send_raw(out);
    std::memcpy(shown_pixels_.data(), m.vram.data(), VGA_BYTES);
    redraw_all_ = false;
    palette_stale_ = false;
}

void TermHost::draw_changed(int first_row, int last_row) {
    const Machine& m = machine();
    const std::optional<Rect> source =
        term::changed(shown_pixels_.data(), m.vram.data(), first_row, last_row);
    if (!source) return;
    // A scene that changes everywhere goes as one whole frame.
    if (*source == Rect{0, 0, VGA_WIDTH, VGA_HEIGHT}) {
        draw_whole();
        return;
    }
    const Rect output = term::output_rect(layout_, *source);
    if (!output.empty()) {
        std::string out(FRAME_START);
        switch (protocol_) {
            case Protocol::kitty:
                out += term::kitty_patch(layout_, m, IMAGE_ID, output);
                break;
            case Protocol::sixel:
                out += term::sixel_cells(layout_, m, term::whole_cells(layout_, output), false);
                break;
            case Protocol::symbols:
                out +=
                    term::symbols_cells(layout_, m, term::whole_cells(layout_, output), colours_);
                break;
        }
        out += FRAME_END;
        terminal_.send_raw(out);
    }
    const std::size_t from = static_cast<std::size_t>(source->y) * VGA_WIDTH;
    const std::size_t bytes = static_cast<std::size_t>(source->h) * VGA_WIDTH;
    std::memcpy(shown_pixels_.data() + from, m.vram.data() + from, bytes);
}

// The terminal reports the pointer once the program steers with the mouse:
// every motion, in pixels when the picture is drawn in pixels.
void TermHost::follow_mouse_driver() {
    const Mouse& mouse = machine().mouse;
    const bool wanted = shown_ && mouse.installed && mouse.read_by_program;
    if (wanted == mouse_reports_) return;
    mouse_reports_ = wanted;
    using Reports = console::Terminal::MouseReports;
    const bool pixels = layout_.protocol != Protocol::symbols && !layout_.too_small();
    terminal_.set_mouse_reports(wanted ? (pixels ? Reports::pixels : Reports::cells) : Reports::off,
                                console::Terminal::MouseMotion::any);
}

void TermHost::pump() {
    if (!shown_) return;
    Machine& m = machine();
    // Late answers to the questions are no keys; the decoder keeps them
    // apart, and here they go.
    while (terminal_.take_reply()) {
    }
    while (const std::optional<console::PcKey> k = terminal_.read_key_until(terminal_.now())) {
        const console::PcKey key = keys_escaped_ ? *k : term::as_keypad(*k);
        if (const uint16_t word = term::key_word_for(key); word != 0) m.push_key(word);
    }
    while (const std::optional<console::MouseEvent> e = terminal_.take_mouse())
        if (m.mouse.installed) mouse_.apply(*e, m.mouse);
    follow_mouse_driver();
    watch();
}

void TermHost::sleep_until(Clock::time_point deadline) {
    present();
    for (;;) {
        pump();
        const Clock::time_point at = terminal_.now();
        if (at >= deadline) return;
        // The terminal's own wait reads keys and acts on signals: a quit
        // ends the program there (Terminated), a stop gives the terminal
        // back until the continue, which the next look redraws after.
        terminal_.sleep_until(std::min(deadline, at + SLICE));
    }
}

}  // namespace pc
