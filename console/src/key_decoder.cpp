#include "console/key_decoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "console/cp437.h"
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

// xterm's SGR mouse report, ESC [ < b ; x ; y and M or m: the button code b
// holds the button in its low two bits, then Shift (4), Meta (8), Ctrl (16),
// motion (32), the wheel (64) and the extra buttons (128). True when the
// sequence had that shape, whether or not its numbers made sense.
bool KeyDecoder::mouse_report() {
    std::string_view r(raw_);
    if (raw_overflow_ || !r.starts_with("\x1b[<")) return false;
    const char final_byte = r.back();
    r.remove_prefix(3);
    r.remove_suffix(1);
    int numbers[3] = {};
    for (int& n : numbers) {
        const auto [end, error] = std::from_chars(r.data(), r.data() + r.size(), n);
        if (error != std::errc{} || n < 0) return true;
        r.remove_prefix(static_cast<std::size_t>(end - r.data()));
        if (&n != &numbers[2]) {
            if (!r.starts_with(';')) return true;
            r.remove_prefix(1);
        }
    }
    if (!r.empty() || (final_byte != 'M' && final_byte != 'm')) return true;
    const int b = numbers[0];
    MouseEvent e;
    e.x = numbers[1];
    e.y = numbers[2];
    e.shift = (b & 4) != 0;
    e.alt = (b & 8) != 0;
    e.ctrl = (b & 16) != 0;
    const int low = b & 3;
    if (b & 64) {
        e.kind = MouseEvent::Kind::wheel;
        e.button = low;
    } else {
        e.button = (b & 128) ? 8 + low : (low == 3 ? -1 : low);
        if (b & 32) {
            e.kind = MouseEvent::Kind::motion;
        } else {
            e.kind = final_byte == 'm' ? MouseEvent::Kind::release : MouseEvent::Kind::press;
        }
    }
    if (mouse_.size() < TYPE_AHEAD) mouse_.push_back(e);
    return true;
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
            raw_ = {'\x1b', static_cast<char>(seven)};
            raw_overflow_ = b == 0x98 || b == 0x9E;
            osc_ = b == 0x9D;
            string_utf8_need_ = 0;
            state_ = State::dcs;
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

void KeyDecoder::finish_sequence(uint8_t final_byte) {
    state_ = State::ground;
    if (!seq_overflow_) {
        seq_ += static_cast<char>(final_byte);
        if (const kitty::Report r = kitty::key_report(seq_); r.is_report) {
            esc_was_a_key();
            if (r.key && r.alt && is_printable(*r.key)) {
                if (const auto s = alt_scan(r.key->ch)) emit(extended(*s));
            } else if (r.key) {
                emit(*r.key);
            }
            return;
        }
        // The lock keys in a modifier number change no key.
        seq_ = kitty::without_locks(seq_);
        if (auto arrow = arrow_key(seq_, alt_prefix_ ? mod::ALT : 0)) {
            alt_prefix_ = false;
            emit(extended(*arrow));
            return;
        }
    }
    esc_was_a_key();
    if (!seq_overflow_) {
        auto it = std::find_if(std::begin(SEQUENCES), std::end(SEQUENCES),
                               [&](const Sequence& s) { return s.bytes == seq_; });
        if (it != std::end(SEQUENCES)) {
            emit(extended(it->scan));
            return;
        }
    }
    // A CSI that is no key: a mouse report, or what the terminal answers.
    if (raw_.size() > 1 && raw_[1] == '[' && !mouse_report()) reply();
}

void KeyDecoder::feed(uint8_t b) {
    switch (state_) {
        case State::csi:
        case State::csi_linux:
        case State::ss3:
        case State::dcs_start:
        case State::dcs:
        case State::dcs_esc:
            keep_raw(b);
            break;
        default:
            break;
    }
    switch (state_) {
        case State::ground:
            ground_byte(b);
            return;

        case State::utf8:
            continue_utf8(b);
            return;

        case State::esc:
            if (b == '[' || b == 'O' || b == 'P' || b == '_' || b == ']') {
                raw_ = {'\x1b', static_cast<char>(b)};
                raw_overflow_ = false;
                osc_ = b == ']';
            }
            if (b == '[') {
                seq_ = "[";
                state_ = State::csi;
            } else if (b == 'O') {
                seq_ = "O";
                state_ = State::ss3;
            } else if (b == 'P') {
                string_utf8_need_ = 0;
                state_ = State::dcs_start;
            } else if (b == '_' || b == ']') {
                string_utf8_need_ = 0;
                state_ = State::dcs;  // an APC or OSC string
            } else if (b == 0x1B) {
                state_ = State::esc_esc;  // Alt with an arrow, or Esc pressed twice
            } else if (b >= 0x20 && b < 0x7F) {
                state_ = State::ground;
                if (auto s = alt_scan(b)) emit(extended(*s));
            } else {
                // Esc and then a key of its own (Enter, a control key, text)
                emit(plain(key::ESC));
                restart_at(b);
            }
            return;

        case State::esc_esc:
            // A sequence after the second ESC may be Alt with an arrow: the
            // first ESC waits for its end. Before anything else it was the
            // Esc key.
            if (b == '[' || b == 'O') {
                alt_prefix_ = true;
            } else {
                emit(plain(key::ESC));
            }
            state_ = State::esc;
            feed(b);
            return;

        case State::csi:
            if (seq_.size() == 1 && b == '[') {
                seq_ += '[';
                state_ = State::csi_linux;
            } else if (seq_.size() == 1 && b == 'M') {
                esc_was_a_key();
                skip_ = 3;  // X10 mouse report: button, column, row as raw bytes
                state_ = State::mouse;
            } else if (is_parameter(b)) {
                extend_sequence(b);
            } else if (is_final(b)) {
                finish_sequence(b);
            } else {
                restart_at(b);
            }
            return;

        case State::csi_linux:
            if (is_final(b)) {
                finish_sequence(b);
            } else {
                restart_at(b);
            }
            return;

        case State::ss3:
            if (b >= 0x30 && b <= 0x3F) {
                extend_sequence(b);  // a modifier number
            } else if (is_final(b)) {
                finish_sequence(b);
            } else {
                restart_at(b);
            }
            return;

        case State::mouse:
            if (--skip_ == 0) state_ = State::ground;
            return;

        case State::dcs_start:
        case State::dcs:
            if (osc_ && b == 0x07) {
                state_ = State::ground;
                reply();
                return;
            }
            if (string_ends_8bit(b)) {
                // Kept as ESC \, as the 7-bit string would end, within the
                // bound on a reply's length.
                if (!raw_overflow_) {
                    raw_.pop_back();
                    if (!raw_.empty() && static_cast<uint8_t>(raw_.back()) == 0xC2) raw_.pop_back();
                    raw_ += "\x1b\\";
                    raw_overflow_ = raw_.size() > MAX_REPLY;
                }
                state_ = State::ground;
                reply();
                return;
            }
            state_ = b == 0x1B ? State::dcs_esc : State::dcs;
            return;

        case State::dcs_esc:
            if (b == '\\') {
                state_ = State::ground;
                reply();
            } else {
                state_ = State::esc;  // the string broke off: a new sequence
                feed(b);
            }
            return;
    }
}

}  // namespace console
