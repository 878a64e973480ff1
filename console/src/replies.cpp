#include "console/replies.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace console::reply {

namespace {

constexpr char ESC = '\x1b';
constexpr uint8_t C1_CSI = 0x9B;
constexpr uint8_t C1_DCS = 0x90;
constexpr uint8_t C1_APC = 0x9F;
constexpr uint8_t C1_ST = 0x9C;

uint8_t byte_at(std::string_view s, std::size_t i) {
    return static_cast<uint8_t>(s[i]);
}

// Where what follows an introducer starts: after ESC and `seven`, or after
// the 8-bit `eight`. 0 when the bytes begin otherwise; nothing when they are
// too few to tell.
std::optional<std::size_t> after_introducer(std::string_view bytes, char seven, uint8_t eight) {
    if (bytes.empty()) return std::nullopt;
    if (byte_at(bytes, 0) == eight) return 1;
    if (bytes[0] != ESC) return 0;
    if (bytes.size() == 1) return std::nullopt;
    return bytes[1] == seven ? 2 : 0;
}

// A control sequence framed: its parameter and intermediate bytes and its
// final byte.
struct Sequence {
    Verdict verdict = Verdict::no;
    std::string_view params;  // so far, when not yet
    char final_byte = 0;
    std::size_t length = 0;
};

Sequence control_sequence(std::string_view bytes) {
    const auto start = after_introducer(bytes, '[', C1_CSI);
    if (!start) return {Verdict::not_yet, {}, 0, 0};
    if (*start == 0) return {};
    for (std::size_t i = *start; i < bytes.size(); ++i) {
        const uint8_t b = byte_at(bytes, i);
        if (b >= 0x20 && b <= 0x3F) continue;
        if (b < 0x40 || b > 0x7E) return {};
        return {Verdict::yes, bytes.substr(*start, i - *start), static_cast<char>(b), i + 1};
    }
    return {Verdict::not_yet, bytes.substr(*start), 0, 0};
}

// A control sequence of one kind: its private marker ('?', '<', or 0 for
// none) and its final byte (0 for any). On yes its parameters are what
// stands between the marker and the final byte.
Sequence csi_reply(std::string_view bytes, char marker, char final_byte) {
    Sequence s = control_sequence(bytes);
    if (s.verdict == Verdict::no) return {};
    if (marker != 0) {
        if (s.params.empty()) return s.verdict == Verdict::yes ? Sequence{} : s;
        if (s.params[0] != marker) return {};
        s.params.remove_prefix(1);
    } else if (!s.params.empty() && s.params[0] >= 0x3C) {
        return {};  // a private marker: another kind of reply
    }
    if (s.verdict == Verdict::yes && final_byte != 0 && s.final_byte != final_byte) return {};
    return s;
}

// The numbers of "a;b;c"; nothing when one is no number.
std::optional<std::vector<int>> numbers(std::string_view text) {
    std::vector<int> out;
    while (true) {
        const std::size_t end = text.find(';');
        const std::string_view part = text.substr(0, end);
        int n = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        if (ec != std::errc{} || ptr != part.data() + part.size()) return std::nullopt;
        out.push_back(n);
        if (end == std::string_view::npos) return out;
        text.remove_prefix(end + 1);
    }
}

// A control sequence of one kind whose parameters are at least `fewest`
// numbers; on yes `n` holds them.
Verdict numeric_csi(std::string_view bytes, char marker, char final_byte, std::size_t fewest,
                    std::size_t& length, std::vector<int>& n) {
    const Sequence s = csi_reply(bytes, marker, final_byte);
    if (s.verdict != Verdict::yes) return s.verdict;
    auto parsed = numbers(s.params);
    if (!parsed || parsed->size() < fewest) return Verdict::no;
    n = std::move(*parsed);
    length = s.length;
    return Verdict::yes;
}

// A control string framed: its text up to ST.
struct String {
    Verdict verdict = Verdict::no;
    std::string_view text;  // so far, when not yet
    std::size_t length = 0;
};

String control_string(std::string_view bytes, char seven, uint8_t eight) {
    const auto start = after_introducer(bytes, seven, eight);
    if (!start) return {Verdict::not_yet, {}, 0};
    if (*start == 0) return {};
    // Only a string begun with the 8-bit byte may end with one: in a 7-bit
    // string 0x9C can be part of a UTF-8 character of the text.
    const bool eight_bit = *start == 1;
    for (std::size_t i = *start; i < bytes.size(); ++i) {
        const std::string_view text = bytes.substr(*start, i - *start);
        if (eight_bit && byte_at(bytes, i) == C1_ST) return {Verdict::yes, text, i + 1};
        if (bytes[i] != ESC) continue;
        if (i + 1 == bytes.size()) return {Verdict::not_yet, text, 0};
        if (bytes[i + 1] != '\\') return {};
        return {Verdict::yes, text, i + 2};
    }
    return {Verdict::not_yet, bytes.substr(*start), 0};
}

// A control string whose text begins with `lead`. On yes `text` is what
// follows the lead.
Verdict string_reply(std::string_view bytes, char seven, uint8_t eight, std::string_view lead,
                     std::string_view& text, std::size_t& length) {
    const String s = control_string(bytes, seven, eight);
    if (s.verdict == Verdict::no) return Verdict::no;
    const std::size_t n = std::min(lead.size(), s.text.size());
    if (s.text.substr(0, n) != lead.substr(0, n)) return Verdict::no;
    if (s.verdict == Verdict::not_yet) return Verdict::not_yet;
    if (s.text.size() < lead.size()) return Verdict::no;
    text = s.text.substr(lead.size());
    length = s.length;
    return Verdict::yes;
}

Verdict dcs_reply(std::string_view bytes, std::string_view lead, std::string_view& text,
                  std::size_t& length) {
    return string_reply(bytes, 'P', C1_DCS, lead, text, length);
}

// Hex pairs as the bytes they are; empty when a pair is no hex. An odd last
// digit is left out.
std::string from_hex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        unsigned v = 0;
        const auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
        if (ec != std::errc{} || end != hex.data() + i + 2) return {};
        out += static_cast<char>(v);
    }
    return out;
}

// The button code holds the button in its low two bits, then Shift (4),
// Meta (8), Ctrl (16), motion (32), the wheel (64) and the extra buttons
// (128).
MouseEvent mouse_event(int b, int x, int y, bool released) {
    MouseEvent e;
    e.x = x;
    e.y = y;
    e.shift = (b & 4) != 0;
    e.alt = (b & 8) != 0;
    e.ctrl = (b & 16) != 0;
    const int low = b & 3;
    if (b & 64) {
        e.kind = MouseEvent::Kind::wheel;
        e.button = low;
        return e;
    }
    e.button = (b & 128) ? 8 + low : (low == 3 ? -1 : low);
    if (b & 32) {
        e.kind = MouseEvent::Kind::motion;
    } else {
        e.kind = released ? MouseEvent::Kind::release : MouseEvent::Kind::press;
    }
    return e;
}

}  // namespace

Verdict device_attributes(std::string_view bytes, std::size_t& length, Reply& reply) {
    const Sequence s = csi_reply(bytes, '?', 'c');
    if (s.verdict != Verdict::yes) return s.verdict;
    length = s.length;
    reply = DeviceAttributes{numbers(s.params).value_or(std::vector<int>{})};
    return Verdict::yes;
}

Verdict capabilities(std::string_view bytes, std::size_t& length, Reply& reply) {
    std::string_view text;
    const Verdict known = dcs_reply(bytes, "1+r", text, length);
    const Verdict v = known == Verdict::no ? dcs_reply(bytes, "0+r", text, length) : known;
    if (v != Verdict::yes) return v;
    Capabilities c;
    c.known = known == Verdict::yes;
    for (std::string_view entry : fields(text, ";")) {
        const std::size_t eq = entry.find('=');
        Capabilities::Entry e{from_hex(entry.substr(0, eq)), std::nullopt};
        if (eq != std::string_view::npos) e.value = from_hex(entry.substr(eq + 1));
        c.entries.push_back(std::move(e));
    }
    reply = std::move(c);
    return v;
}

Verdict status_string(std::string_view bytes, std::size_t& length, Reply& reply) {
    std::string_view text;
    const Verdict valid = dcs_reply(bytes, "1$r", text, length);
    const Verdict v = valid == Verdict::no ? dcs_reply(bytes, "0$r", text, length) : valid;
    if (v == Verdict::yes) reply = StatusString{valid == Verdict::yes, std::string(text)};
    return v;
}

Verdict version(std::string_view bytes, std::size_t& length, Reply& reply) {
    std::string_view text;
    const Verdict v = dcs_reply(bytes, ">|", text, length);
    if (v == Verdict::yes) reply = Version{std::string(text)};
    return v;
}

Verdict kitty_graphics(std::string_view bytes, std::size_t& length, Reply& reply) {
    std::string_view text;
    const Verdict v = string_reply(bytes, '_', C1_APC, "G", text, length);
    if (v != Verdict::yes) return v;
    const std::size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) return Verdict::no;
    KittyGraphics k;
    for (std::string_view key : fields(text.substr(0, semicolon), ",")) k.keys.emplace_back(key);
    k.message = text.substr(semicolon + 1);
    reply = std::move(k);
    return v;
}

Verdict cell_size(std::string_view bytes, std::size_t& length, Reply& reply) {
    std::vector<int> n;
    const Verdict v = numeric_csi(bytes, 0, 't', 3, length, n);
    if (v != Verdict::yes) return v;
    if (n.size() != 3 || n[0] != 6) return Verdict::no;  // another of the window's reports
    reply = CellSize{n[1], n[2]};
    return v;
}

Verdict graphics(std::string_view bytes, std::size_t& length, Reply& reply) {
    std::vector<int> n;
    const Verdict v = numeric_csi(bytes, '?', 'S', 2, length, n);
    if (v == Verdict::yes) reply = Graphics{n[0], n[1], std::vector<int>(n.begin() + 2, n.end())};
    return v;
}

Verdict key_flags(std::string_view bytes, std::size_t& length, Reply& reply) {
    std::vector<int> n;
    const Verdict v = numeric_csi(bytes, '?', 'u', 1, length, n);
    if (v == Verdict::yes) reply = KeyFlags{n[0]};
    return v;
}

// Any final byte: a report of another shape is still a mouse report.
Verdict sgr_mouse(std::string_view bytes, std::size_t& length, Reply& reply) {
    const Sequence s = csi_reply(bytes, '<', 0);
    if (s.verdict != Verdict::yes) return s.verdict;
    SgrMouse m;
    const auto n = numbers(s.params);
    const bool released = s.final_byte == 'm';
    if (n && n->size() == 3 && std::all_of(n->begin(), n->end(), [](int v) { return v >= 0; }) &&
        (released || s.final_byte == 'M'))
        m.event = mouse_event((*n)[0], (*n)[1], (*n)[2], released);
    length = s.length;
    reply = m;
    return Verdict::yes;
}

Verdict recognise(std::string_view bytes, std::size_t& length, Reply& reply) {
    static constexpr Recogniser ALL[] = {device_attributes, capabilities,   status_string,
                                         version,           kitty_graphics, cell_size,
                                         graphics,          key_flags,      sgr_mouse};
    Verdict best = Verdict::no;
    for (const Recogniser r : ALL) {
        const Verdict v = r(bytes, length, reply);
        if (v == Verdict::yes) return v;
        if (v == Verdict::not_yet) best = v;
    }
    return best;
}

std::vector<std::string_view> fields(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

std::optional<Reply> whole(std::string_view bytes, Recogniser recogniser) {
    std::size_t length = 0;
    Reply reply;
    if (recogniser(bytes, length, reply) != Verdict::yes || length != bytes.size()) return {};
    return reply;
}

}  // namespace console::reply
