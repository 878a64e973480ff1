#include "console/key_decoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "console/cp437.h"
#include "console/replies.h"
#include "kitty_keys.h"

namespace console {

namespace {

struct Sequence {
    std::string_view bytes;  // what follows ESC
    uint8_t scan;
};

// Every terminal family's spelling of the PC's extended keys but the arrows,
// which have their own table below.
constexpr Sequence SEQUENCES[] = {
    // Home and End: xterm, VT220 / Linux console / screen / tmux, rxvt
    {"[H", scan::HOME},
    {"[F", scan::END},
    {"OH", scan::HOME},
    {"OF", scan::END},
    {"[1~", scan::HOME},
    {"[4~", scan::END},
    {"[7~", scan::HOME},
    {"[8~", scan::END},
    // the editing keypad
    {"[2~", scan::INS},
    {"[3~", scan::DEL},
    {"[5~", scan::PGUP},
    {"[6~", scan::PGDN},
    // the keypad's centre key: xterm, Linux console, application mode, rxvt
    {"[E", scan::CENTER},
    {"[G", scan::CENTER},
    {"OE", scan::CENTER},
    {"Ou", scan::CENTER},
    // F1-F4: xterm / VT220 / screen / tmux, rxvt, Linux console (also F5)
    {"OP", scan::F1},
    {"OQ", scan::F2},
    {"OR", scan::F3},
    {"OS", scan::F4},
    {"[11~", scan::F1},
    {"[12~", scan::F2},
    {"[13~", scan::F3},
    {"[14~", scan::F4},
    {"[[A", scan::F1},
    {"[[B", scan::F2},
    {"[[C", scan::F3},
    {"[[D", scan::F4},
    {"[[E", scan::F5},
    // F5-F12, common to all
    {"[15~", scan::F5},
    {"[17~", scan::F6},
    {"[18~", scan::F7},
    {"[19~", scan::F8},
    {"[20~", scan::F9},
    {"[21~", scan::F10},
    {"[23~", scan::F11},
    {"[24~", scan::F12},
    // Shift+Tab: the PC gives it as an extended key
    {"[Z", scan::SHIFT_TAB},
};

namespace mod = kitty::mod;

// One way of spelling the arrows: what follows ESC up to the final byte,
// then the final bytes for Up, Down, Right and Left. The modifiers are the
// row's own, or, in a numbered row, xterm's modifier number between the
// prefix and the final byte. Any row may come after one more ESC, which is
// how rxvt and tmux send Alt.
struct ArrowFamily {
    std::string_view prefix;
    bool numbered;
    std::string_view finals;
    unsigned modifiers = 0;
};

constexpr ArrowFamily ARROW_FAMILIES[] = {
    {"[", false, "ABCD"},   // the cursor keys, normal mode
    {"O", false, "ABCD"},   // the cursor keys, application mode
    {"[1;", true, "ABCD"},  // xterm, VTE, Konsole, tmux: Ctrl+Up is ESC [ 1 ; 5 A
    {"[", true, "ABCD"},    // xterm's older form: ESC [ 5 A
    {"O", true, "ABCD"},    // older VTE and Konsole, xterm's in application mode: ESC O 5 A
    {"[", false, "abcd", mod::SHIFT},  // rxvt: Shift+Up is ESC [ a
    {"O", false, "abcd", mod::CTRL},   // rxvt: Ctrl+Up is ESC O a
};

// xterm's modifier number: 1 to 16, 1 meaning none.
std::optional<unsigned> modifier_number(std::string_view digits) {
    if (digits.empty()) return {};
    const char* const last = digits.data() + digits.size();
    unsigned n = 0;
    const auto [end, error] = std::from_chars(digits.data(), last, n);
    if (error != std::errc{} || end != last || n < 1 || n > 16) return {};
    return n - 1;
}

// The arrow a whole sequence (what followed ESC) spells, with any modifiers
// given besides; nothing when it is no arrow.
std::optional<uint8_t> arrow_key(std::string_view seq, unsigned extra) {
    if (seq.empty()) return {};
    const char final_byte = seq.back();
    seq.remove_suffix(1);
    for (const ArrowFamily& f : ARROW_FAMILIES) {
        const std::size_t arrow = f.finals.find(final_byte);
        if (arrow == std::string_view::npos || !seq.starts_with(f.prefix)) continue;
        const std::string_view between = seq.substr(f.prefix.size());
        unsigned modifiers = f.modifiers;
        if (f.numbered) {
            const auto number = modifier_number(between);
            if (!number) continue;
            modifiers = *number;
        } else if (!between.empty()) {
            continue;
        }
        modifiers |= extra;
        const ArrowCodes& codes = ARROWS[arrow];
        if (modifiers & (mod::ALT | mod::META)) return codes.alt;
        if (modifiers & mod::CTRL) return codes.ctrl;
        return codes.plain;
    }
    return {};
}

// A CSI that long is no key of ours: the kitty keyboard protocol's longest
// report of a key the PC has is about half of it.
constexpr std::size_t MAX_SEQUENCE = 32;

// Alt with a letter or digit: the PC reports the key's scan code alone.
std::optional<uint8_t> alt_scan(uint8_t ch) {
    static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr uint8_t row_start[] = {scan::Q, scan::A, scan::Z};
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<uint8_t>(ch - 'A' + 'a');
    for (int r = 0; r < 3; ++r) {
        auto at = rows[r].find(static_cast<char>(ch));
        if (at != std::string_view::npos) return static_cast<uint8_t>(row_start[r] + at);
    }
    if (ch >= '1' && ch <= '9') return static_cast<uint8_t>(scan::ALT_1 + (ch - '1'));
    if (ch == '0') return scan::ALT_0;
    return std::nullopt;
}

bool is_parameter(uint8_t b) {
    return b >= 0x20 && b <= 0x3F;
}  // incl. intermediates
bool is_final(uint8_t b) {
    return b >= 0x40 && b <= 0x7E;
}

}  // namespace

// The states in the order State lists them.
const KeyDecoder::StateRow KeyDecoder::STATES[] = {
    {&KeyDecoder::ground_byte, false},     // ground
    {&KeyDecoder::read_esc, false},        // esc
    {&KeyDecoder::read_esc_esc, false},    // esc_esc
    {&KeyDecoder::read_csi, true},         // csi
    {&KeyDecoder::read_csi_linux, true},   // csi_linux
    {&KeyDecoder::read_ss3, true},         // ss3
    {&KeyDecoder::read_x10_mouse, false},  // x10_mouse
    {&KeyDecoder::continue_utf8, false},   // utf8
    {&KeyDecoder::read_string, true},      // dcs_start
    {&KeyDecoder::read_string, true},      // dcs
    {&KeyDecoder::read_string_esc, true},  // dcs_esc
};

void KeyDecoder::feed(uint8_t b) {
    static_assert(std::size(STATES) == static_cast<std::size_t>(State::dcs_esc) + 1);
    const StateRow& row = STATES[static_cast<std::size_t>(state_)];
    if (row.keeps_raw) keep_raw(b);
    (this->*row.read)(b);
}

void KeyDecoder::feed(std::string_view bytes) {
    for (char c : bytes) feed(static_cast<uint8_t>(c));
}

PcKey KeyDecoder::pop() {
    PcKey k = keys_.front();
    keys_.pop_front();
    return k;
}

MouseEvent KeyDecoder::pop_mouse() {
    const MouseEvent e = mouse_.front();
    mouse_.pop_front();
    return e;
}

std::string KeyDecoder::pop_reply() {
    std::string r = std::move(replies_.front());
    replies_.pop_front();
    return r;
}

void KeyDecoder::keep_raw(uint8_t b) {
    if (raw_.size() < MAX_REPLY) {
        raw_ += static_cast<char>(b);
    } else {
        raw_overflow_ = true;
    }
}

void KeyDecoder::reply() {
    if (raw_overflow_) return;
    if (replies_.size() >= REPLIES) replies_.pop_front();
    replies_.push_back(raw_);
}

// A CSI that is no key: a mouse report, or what the terminal answers. A
// mouse report whose numbers make no sense is dropped.
void KeyDecoder::answer() {
    if (raw_overflow_) return;
    if (const auto r = reply::whole(raw_, reply::sgr_mouse)) {
        const auto& report = std::get<reply::SgrMouse>(*r);
        if (report.event && mouse_.size() < TYPE_AHEAD) mouse_.push_back(*report.event);
        return;
    }
    reply();
}

void KeyDecoder::timeout() {
    switch (state_) {
        case State::esc_esc:
            emit(plain(key::ESC));
            [[fallthrough]];
        case State::esc:
            emit(plain(key::ESC));
            break;
        case State::dcs_start:
            if (auto s = alt_scan('P')) emit(extended(*s));
            break;
        default:
            esc_was_a_key();
            break;
    }
    state_ = State::ground;  // an unfinished sequence or character is dropped
}

// The ESC before a sequence that turned out to be no arrow was pressed on
// its own.
void KeyDecoder::esc_was_a_key() {
    if (std::exchange(alt_prefix_, false)) emit(plain(key::ESC));
}

void KeyDecoder::ground_byte(uint8_t b) {
    const bool after_cr = std::exchange(after_cr_, false);
    if (after_cr && (b == '\n' || b == 0x00)) return;
    switch (b) {
        case 0x1B:
            state_ = State::esc;
            seq_.clear();
            seq_overflow_ = false;
            return;
        case 0x00:  // Ctrl+@, which the PC gives as an extended key
            emit(extended(scan::CTRL_AT));
            return;
        case 0x7F:
        case 0x08:
            emit(plain(key::BACKSPACE));
            return;
        case '\r':
            after_cr_ = cp437_;
            emit(plain(key::ENTER));
            return;
        case '\n':
            emit(plain(key::ENTER));
            return;
        default:
            break;
    }
    if (b < 0x80 || cp437_) {
        emit(plain(b));
    } else if (b < 0xA0) {
        c1_control(b);
    } else {
        begin_utf8(b);
    }
}

// An 8-bit control, alone or as a UTF-8 character, is never a key: the
// introducers of a CSI, an SS3 or a control string begin it as their 7-bit
// forms do, and the reply is kept in that form; any other is dropped.
void KeyDecoder::c1_control(uint8_t b) {
    const auto seven = static_cast<uint8_t>(b - 0x40);  // CSI 0x9B is ESC [
    switch (b) {
        case 0x9B:  // CSI
        case 0x8F:  // SS3
            state_ = State::esc;
            seq_.clear();
            seq_overflow_ = false;
            feed(seven);
            return;
        case 0x90:  // DCS
        case 0x9D:  // OSC
        case 0x9F:  // APC
        case 0x98:  // SOS
        case 0x9E:  // PM
            // A string at once: unlike ESC P, 0x90 is never Alt+P. Nothing
            // asks for an SOS or PM string: it is read to its end and
            // dropped, as one too long to keep.
            begin_string(seven, State::dcs);
            raw_overflow_ = b == 0x98 || b == 0x9E;
            return;
        default:
            return;
    }
}

// Whether byte `b` of a control string is its 8-bit end, ST (0x9C), alone or
// as a UTF-8 character, and not part of another character of the string's
// text. A CP437 terminal's 0x9C is a character.
bool KeyDecoder::string_ends_8bit(uint8_t b) {
    if (cp437_) return false;
    if (string_utf8_need_ > 0 && (b & 0xC0) == 0x80) {
        const bool st = string_utf8_lead_ == 0xC2 && b == 0x9C;
        --string_utf8_need_;
        return st;
    }
    string_utf8_need_ = 0;
    if (b == 0x9C) return true;
    string_utf8_lead_ = b;
    if (b >= 0xC2 && b <= 0xDF) string_utf8_need_ = 1;
    if (b >= 0xE0 && b <= 0xEF) string_utf8_need_ = 2;
    if (b >= 0xF0 && b <= 0xF4) string_utf8_need_ = 3;
    return false;
}

// The string's 8-bit ST, kept as ESC \, as the 7-bit string would end,
// within the bound on a reply's length.
void KeyDecoder::end_string_8bit() {
    if (!raw_overflow_) {
        raw_.pop_back();
        if (!raw_.empty() && static_cast<uint8_t>(raw_.back()) == 0xC2) raw_.pop_back();
        raw_ += "\x1b\\";
        raw_overflow_ = raw_.size() > MAX_REPLY;
    }
    state_ = State::ground;
    reply();
}

void KeyDecoder::begin_utf8(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        code_point_ = lead & 0x1F;
        utf8_len_ = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        code_point_ = lead & 0x0F;
        utf8_len_ = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        code_point_ = lead & 0x07;
        utf8_len_ = 4;
    } else {
        return;  // a stray continuation byte or a byte no UTF-8 uses
    }
    utf8_need_ = utf8_len_ - 1;
    state_ = State::utf8;
}

void KeyDecoder::continue_utf8(uint8_t b) {
    if ((b & 0xC0) != 0x80) {
        restart_at(b);  // the character broke off
        return;
    }
    code_point_ = (code_point_ << 6) | (b & 0x3F);
    if (--utf8_need_ > 0) return;
    state_ = State::ground;
    static constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    const char32_t c = code_point_;
    const bool valid = c >= shortest[utf8_len_] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    if (!valid) return;
    if (c >= 0x80 && c < 0xA0) {
        c1_control(static_cast<uint8_t>(c));
        return;
    }
    if (auto byte = unicode_to_cp437(c)) emit(plain(*byte));
}

// ESC and a byte: a sequence or a control string begins, or it was Alt with
// that key, or the Esc key and then a key of its own.
void KeyDecoder::read_esc(uint8_t b) {
    switch (b) {
        case '[':
            begin_sequence(b, State::csi);
            return;
        case 'O':
            begin_sequence(b, State::ss3);
            return;
        case 'P':
            begin_string(b, State::dcs_start);  // Alt+P unless a string follows at once
            return;
        case '_':  // APC
        case ']':  // OSC
            begin_string(b, State::dcs);
            return;
        case 0x1B:
            state_ = State::esc_esc;  // Alt with an arrow, or Esc pressed twice
            return;
        default:
            break;
    }
    if (b >= 0x20 && b < 0x7F) {
        state_ = State::ground;
        if (auto s = alt_scan(b)) emit(extended(*s));
    } else {
        // Esc and then a key of its own (Enter, a control key, text)
        emit(plain(key::ESC));
        restart_at(b);
    }
}

void KeyDecoder::begin_sequence(uint8_t introducer, State next) {
    raw_ = {'\x1b', static_cast<char>(introducer)};
    raw_overflow_ = false;
    osc_ = false;
    seq_ = std::string(1, static_cast<char>(introducer));
    state_ = next;
}

void KeyDecoder::begin_string(uint8_t introducer, State next) {
    raw_ = {'\x1b', static_cast<char>(introducer)};
    raw_overflow_ = false;
    osc_ = introducer == ']';
    string_utf8_need_ = 0;
    state_ = next;
}

// A sequence after the second ESC may be Alt with an arrow: the first ESC
// waits for its end. Before anything else it was the Esc key.
void KeyDecoder::read_esc_esc(uint8_t b) {
    if (b == '[' || b == 'O') {
        alt_prefix_ = true;
    } else {
        emit(plain(key::ESC));
    }
    state_ = State::esc;
    read_esc(b);
}

void KeyDecoder::read_csi(uint8_t b) {
    if (seq_.size() == 1 && b == '[') {
        seq_ += '[';
        state_ = State::csi_linux;
    } else if (seq_.size() == 1 && b == 'M') {
        esc_was_a_key();
        skip_ = 3;  // X10 mouse report: button, column, row as raw bytes
        state_ = State::x10_mouse;
    } else if (is_parameter(b)) {
        extend_sequence(b);
    } else if (is_final(b)) {
        finish_sequence(b);
    } else {
        restart_at(b);
    }
}

// The Linux console's F1-F5: ESC [ [ and one letter.
void KeyDecoder::read_csi_linux(uint8_t b) {
    if (is_final(b)) {
        finish_sequence(b);
    } else {
        restart_at(b);
    }
}

void KeyDecoder::read_ss3(uint8_t b) {
    if (b >= 0x30 && b <= 0x3F) {
        extend_sequence(b);  // a modifier number
    } else if (is_final(b)) {
        finish_sequence(b);
    } else {
        restart_at(b);
    }
}

void KeyDecoder::read_x10_mouse(uint8_t) {
    if (--skip_ == 0) state_ = State::ground;
}

// A control string's text, up to its ST (ESC \, or 0x9C), or for an OSC its
// BEL.
void KeyDecoder::read_string(uint8_t b) {
    if (osc_ && b == 0x07) {
        state_ = State::ground;
        reply();
    } else if (string_ends_8bit(b)) {
        end_string_8bit();
    } else {
        state_ = b == 0x1B ? State::dcs_esc : State::dcs;
    }
}

void KeyDecoder::read_string_esc(uint8_t b) {
    if (b == '\\') {
        state_ = State::ground;
        reply();
    } else {
        state_ = State::esc;  // the string broke off: a new sequence
        read_esc(b);
    }
}

// One more byte of a sequence, kept only up to the bound.
void KeyDecoder::extend_sequence(uint8_t b) {
    if (seq_.size() < MAX_SEQUENCE) {
        seq_ += static_cast<char>(b);
    } else {
        seq_overflow_ = true;
    }
}

// A byte that belongs to no sequence: what came so far is dropped and the
// byte read afresh.
void KeyDecoder::restart_at(uint8_t b) {
    esc_was_a_key();
    state_ = State::ground;
    ground_byte(b);
}

// A whole sequence, kept within the bound, that is a key: a key report of
// the kitty keyboard protocol, an arrow, or one of the other keys' table.
bool KeyDecoder::key_in_sequence() {
    if (const kitty::Report r = kitty::key_report(seq_); r.is_report) {
        esc_was_a_key();
        if (r.key && r.alt && is_printable(*r.key)) {
            if (const auto s = alt_scan(r.key->ch)) emit(extended(*s));
        } else if (r.key) {
            emit(*r.key);
        }
        return true;
    }
    // The lock keys in a modifier number change no key.
    seq_ = kitty::without_locks(seq_);
    if (auto arrow = arrow_key(seq_, alt_prefix_ ? mod::ALT : 0)) {
        alt_prefix_ = false;
        emit(extended(*arrow));
        return true;
    }
    esc_was_a_key();
    auto it = std::find_if(std::begin(SEQUENCES), std::end(SEQUENCES),
                           [&](const Sequence& s) { return s.bytes == seq_; });
    if (it == std::end(SEQUENCES)) return false;
    emit(extended(it->scan));
    return true;
}

void KeyDecoder::finish_sequence(uint8_t final_byte) {
    state_ = State::ground;
    if (!seq_overflow_) {
        seq_ += static_cast<char>(final_byte);
        if (key_in_sequence()) return;
    } else {
        esc_was_a_key();
    }
    if (raw_.size() > 1 && raw_[1] == '[') answer();
}

}  // namespace console
