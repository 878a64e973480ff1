#include "kitty_keys.h"

#include <charconv>
#include <cstdint>

#include "console/cp437.h"

namespace console::kitty {

namespace {

using mod::ALT;
using mod::CTRL;
using mod::SHIFT;

// The keypad's own codes, in the protocol's order from KP_0.
constexpr unsigned KP_0 = 57399;
constexpr unsigned KP_BEGIN = 57427;
struct Keypad {
    uint8_t ch;    // with NUM LOCK on
    uint8_t scan;  // the key's place on the PC's keypad
};
// KP_0 to KP_9, then decimal, divide, multiply, subtract, add, enter,
// equal, separator.
constexpr Keypad KEYPAD_TEXT[] = {
    {'0', scan::INS},
    {'1', scan::END},
    {'2', scan::DOWN},
    {'3', scan::PGDN},
    {'4', scan::LEFT},
    {'5', scan::CENTER},
    {'6', scan::RIGHT},
    {'7', scan::HOME},
    {'8', scan::UP},
    {'9', scan::PGUP},
    {'.', scan::DEL},
    {'/', scan::SLASH},
    {'*', scan::KEYPAD_STAR},
    {'-', scan::KEYPAD_MINUS},
    {'+', scan::KEYPAD_PLUS},
    {key::ENTER, 0},
    {'=', 0},
    {',', 0},
};
// KP_LEFT to KP_DELETE, then KP_BEGIN: the keypad with NUM LOCK off.
constexpr unsigned KP_LEFT = 57417;
constexpr uint8_t KEYPAD_MOVES[] = {scan::LEFT, scan::RIGHT, scan::UP,    scan::DOWN,
                                    scan::PGUP, scan::PGDN,  scan::HOME,  scan::END,
                                    scan::INS,  scan::DEL,   scan::CENTER};

// "a:b:c" into up to three numbers, an empty one as 0; false when a part
// is no number.
bool numbers(std::string_view field, unsigned (&out)[3]) {
    for (unsigned& n : out) n = 0;
    for (unsigned& n : out) {
        const std::size_t colon = field.find(':');
        const std::string_view part = field.substr(0, colon);
        if (!part.empty()) {
            const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
            if (ec != std::errc{} || end != part.data() + part.size()) return false;
        }
        if (colon == std::string_view::npos) return true;
        field.remove_prefix(colon + 1);
    }
    return field.find(':') == std::string_view::npos;
}

std::optional<PcKey> text_key(unsigned code, unsigned shifted, unsigned mods) {
    const bool shift = (mods & SHIFT) != 0;
    const bool caps = (mods & CAPS_LOCK) != 0;
    unsigned c = shift && shifted != 0 ? shifted : code;
    if (c >= 'a' && c <= 'z' && (shift != caps) && shifted == 0) c = c - 'a' + 'A';
    if (c >= 'A' && c <= 'Z' && caps && shift && shifted != 0) c = c - 'A' + 'a';
    if (mods & CTRL) {
        if (code >= 'a' && code <= 'z') return plain(static_cast<uint8_t>(code - 'a' + 1));
        if (code == ' ' || code == '2' || code == '@') return extended(scan::CTRL_AT);
        return std::nullopt;
    }
    if (c < 0x80) return plain(static_cast<uint8_t>(c));
    if (const auto byte = unicode_to_cp437(static_cast<char32_t>(c))) return plain(*byte);
    return std::nullopt;
}

}  // namespace

Report key_report(std::string_view seq) {
    // ESC [ then digits, ':' and ';' only, and the final u.
    if (seq.size() < 3 || seq.front() != '[' || seq.back() != 'u') return {};
    std::string_view params = seq.substr(1, seq.size() - 2);
    if (params.empty() || params.front() < '0' || params.front() > '9') return {};
    unsigned key[3], modifiers[3] = {1, 1, 0};
    const std::size_t semi = params.find(';');
    if (!numbers(params.substr(0, semi), key)) return {};
    if (semi != std::string_view::npos) {
        std::string_view rest = params.substr(semi + 1);
        rest = rest.substr(0, rest.find(';'));  // the text, if any, is not needed
        if (!numbers(rest, modifiers)) return {};
        if (modifiers[0] == 0) modifiers[0] = 1;
    }
    Report r;
    r.is_report = true;
    // Event 3 is a release; 1 or none a press, 2 a repeat (the PC repeats too).
    if (modifiers[1] == 3) return r;
    const unsigned mods = modifiers[0] - 1;
    const unsigned code = key[0];
    switch (code) {
        case 13:
            r.key = plain(key::ENTER);
            return r;
        case 9:
            r.key = mods & SHIFT ? extended(scan::SHIFT_TAB) : plain(key::TAB);
            return r;
        case 127:
        case 8:
            r.key = plain(key::BACKSPACE);
            return r;
        case 27:
            r.key = plain(key::ESC);
            return r;
        default:
            break;
    }
    if (code >= KP_0 && code < KP_0 + std::size(KEYPAD_TEXT)) {
        const Keypad k = KEYPAD_TEXT[code - KP_0];
        r.key = PcKey{k.ch, k.scan};
        return r;
    }
    if (code >= KP_LEFT && code <= KP_BEGIN) {
        r.key = extended(KEYPAD_MOVES[code - KP_LEFT]);
        return r;
    }
    // The private range holds the keys the PC lacks, and the modifiers and
    // locks pressed alone.
    if (code >= 57344 && code <= 63743) return r;
    if (code >= 32) r.key = text_key(code, key[1], mods);
    r.alt = (mods & ALT) != 0;
    return r;
}

std::string without_locks(std::string_view seq) {
    const std::size_t semi = seq.find(';');
    if (seq.size() < 4 || seq.front() != '[' || semi == std::string_view::npos || seq.back() == 'u')
        return std::string(seq);
    const std::string_view digits = seq.substr(semi + 1, seq.size() - semi - 2);
    unsigned number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc{} || end != digits.data() + digits.size() || number < 1)
        return std::string(seq);
    const unsigned mods = (number - 1) & ~(CAPS_LOCK | NUM_LOCK);
    if (mods == number - 1) return std::string(seq);
    const std::string_view first = seq.substr(1, semi - 1);
    const char final_byte = seq.back();
    if (mods != 0) return "[" + std::string(first) + ";" + std::to_string(mods + 1) + final_byte;
    // A lone 1 before a letter only carried the modifiers.
    if (first == "1" && final_byte != '~') return std::string("[") + final_byte;
    return "[" + std::string(first) + final_byte;
}

}  // namespace console::kitty
