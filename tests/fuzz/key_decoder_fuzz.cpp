// The terminal key decoder on any byte stream, split into reads any way, for
// a UTF-8 terminal and for a CP437 one: only keys a PC keyboard can deliver
// come out, the same ones whatever the split, never more keys than bytes, and
// after a pause the decoder is ready for the next key whatever came before.
// The terminal's answers and mouse reports mixed in come out beside the keys,
// the same whatever the split: every reply whole from its ESC and a CSI, SS3,
// DCS, APC or OSC, at most MAX_REPLY bytes, never more than REPLIES waiting
// (the oldest go), never more than TYPE_AHEAD mouse reports (the latest go).
// On a CP437 terminal every byte from 0x80 is a character; on a UTF-8 one
// the 8-bit controls (C1) and the answers they begin are never keys.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace {

// A failed check names its line before the abort that the fuzzer reports.
void check(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "check failed at line %d of %s\n", line, __FILE__);
    std::abort();
}

// Scan codes of the keys without a character that a terminal can send:
// Ctrl+@ (3), Shift+Tab (15), Alt with a letter (16-25, 30-38, 44-50),
// F1-F10, the cursor and editing keys and the keypad's centre, Ctrl+Left
// and Ctrl+Right (115, 116), Alt with a digit (120-129), F11 and F12,
// Ctrl+Up and Ctrl+Down (141, 145), Alt with an arrow (152, 155, 157, 160).
const std::set<uint8_t>& extended_scans() {
    static const std::set<uint8_t> scans = [] {
        std::set<uint8_t> s = {3,  15,  71,  72,  73,  75,  76,  77,  79,  80,  81, 82,
                               83, 115, 116, 133, 134, 141, 145, 152, 155, 157, 160};
        for (int c : {16, 30, 44}) {
            const int last = c == 16 ? 25 : c == 30 ? 38 : 50;
            for (int k = c; k <= last; ++k) s.insert(static_cast<uint8_t>(k));
        }
        for (int k = 59; k <= 68; ++k) s.insert(static_cast<uint8_t>(k));
        for (int k = 120; k <= 129; ++k) s.insert(static_cast<uint8_t>(k));
        return s;
    }();
    return scans;
}

// A character key has no scan code; Delete (0x7F) arrives as Backspace and
// line feed as Enter, so neither comes out as itself.
bool valid(const console::PcKey& k) {
    if (k.ch == 0) return extended_scans().count(k.scan) == 1;
    return k.scan == 0 && k.ch != 0x7F && k.ch != '\n';
}

// Everything a decoder gives, taken out after the bytes were fed.
struct Decoded {
    std::vector<console::PcKey> keys;
    std::vector<console::MouseEvent> mouse;
    std::vector<std::string> replies;
    void take(console::KeyDecoder& d) {
        while (d.has_key()) keys.push_back(d.pop());
        while (d.has_mouse()) mouse.push_back(d.pop_mouse());
        while (d.has_reply()) replies.push_back(d.pop_reply());
    }
};

// The bytes fed at once, then the pause.
Decoded whole(bool cp437, std::string_view bytes) {
    console::KeyDecoder d(cp437);
    d.feed(bytes);
    d.timeout();
    check(!d.pending());
    Decoded out;
    out.take(d);
    return out;
}

// In reads of 1 to 16 bytes, or of one byte, with everything taken out as
// it comes; then the pause, and Up arrow is Up arrow.
Decoded in_reads(bool cp437, std::string_view bytes, uint32_t seed, bool one_byte) {
    console::KeyDecoder d(cp437);
    Decoded out;
    for (size_t at = 0; at < bytes.size();) {
        seed = seed * 1103515245u + 12345u;
        const size_t n = one_byte ? 1 : std::min<size_t>(1 + (seed >> 16) % 16, bytes.size() - at);
        d.feed(bytes.substr(at, n));
        at += n;
        out.take(d);
    }
    d.timeout();
    out.take(d);
    d.feed("\x1b[A");
    check(d.has_key() && d.pop() == console::extended(console::scan::UP) && !d.has_key());
    check(!d.pending());
    return out;
}

bool is_reply(std::string_view r) {
    return r.size() >= 2 && r.size() <= console::KeyDecoder::MAX_REPLY && r[0] == '\x1b' &&
           std::string_view("[P_]O").find(r[1]) != std::string_view::npos;
}

// One decoder's run over the bytes, at once and in reads (of one byte
// each too, with `single_reads`).
Decoded decode(bool cp437, std::string_view bytes, uint32_t seed, bool single_reads) {
    const Decoded all = whole(cp437, bytes);
    check(all.keys.size() <= bytes.size());
    for (const console::PcKey& k : all.keys) check(valid(k));
    check(all.replies.size() <= console::KeyDecoder::REPLIES);
    check(all.mouse.size() <= console::KeyDecoder::TYPE_AHEAD);
    for (const std::string& r : all.replies) check(is_reply(r));

    const Decoded split = in_reads(cp437, bytes, seed, false);
    check(split.keys == all.keys);
    // Taken as they come, no reply and no report is lost: fed at once, the
    // oldest replies and the latest reports went.
    const std::size_t kept = std::min(split.replies.size(), console::KeyDecoder::REPLIES);
    check(all.replies.size() == kept &&
          std::equal(all.replies.begin(), all.replies.end(), split.replies.end() - kept));
    const std::size_t reports = std::min(split.mouse.size(), console::KeyDecoder::TYPE_AHEAD);
    check(all.mouse.size() == reports &&
          std::equal(all.mouse.begin(), all.mouse.end(), split.mouse.begin()));

    if (single_reads) {
        const Decoded single = in_reads(cp437, bytes, seed, true);
        check(single.keys == all.keys);
        check(single.replies == split.replies);
        check(single.mouse == split.mouse);
    }
    return all;
}

// A stream of nothing but 8-bit controls, each alone or as a UTF-8
// character, and the 7-bit bodies of the replies they begin, made from the
// input: a lone control (0x80-0x9F); a CSI with a private marker, parameters
// and a final byte; or a DCS, OSC or APC string of text ended by ST in 8 bits,
// as UTF-8 or as ESC \, or an OSC's by BEL.
std::string c1_stream(std::string_view from) {
    std::string out;
    std::size_t at = 0;
    auto next = [&]() -> uint8_t {
        return at < from.size() ? static_cast<uint8_t>(from[at++]) : 0;
    };
    auto control = [&](uint8_t c1, bool utf8) {
        if (utf8) out += '\xc2';
        out += static_cast<char>(c1);
    };
    while (at < from.size()) {
        const uint8_t what = next();
        const bool utf8 = (what & 0x80) != 0;
        if ((what & 3) == 0) {
            control(static_cast<uint8_t>(0x80 + (next() & 0x1F)), utf8);
        } else if ((what & 3) == 1) {
            control(0x9B, utf8);
            out += "?<>="[next() & 3];
            for (int n = next() & 15; n > 0; --n) out += static_cast<char>(0x20 + next() % 0x20);
            out += static_cast<char>(0x40 + next() % 0x3F);
        } else {
            static constexpr uint8_t STRINGS[] = {0x90, 0x9D, 0x9F};
            const uint8_t opens = STRINGS[next() % 3];
            control(opens, utf8);
            for (int n = next() & 31; n > 0; --n) out += static_cast<char>(0x20 + next() % 0x5F);
            const int end = next() % 4;
            if (end < 2) control(0x9C, end == 1);
            if (end == 2 || (end == 3 && opens != 0x9D)) out += "\x1b\\";
            if (end == 3 && opens == 0x9D) out += '\x07';
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte seeds the lengths of the reads.
    const uint32_t seed = data[0] * 2654435761u + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // The UTF-8 decoder reads the whole input, at once, in reads and a byte
    // at a time; the CP437 decoder and the streams made of the input read
    // its first kilobyte: what only they do (bytes from 0x80 as characters,
    // CR LF as one Enter, the 8-bit controls) shows in a short input as well
    // as in a long one, and an input of a few kilobytes costs about five
    // readings of it, not ten.
    decode(false, bytes, seed, true);
    const std::string_view head = bytes.substr(0, 1024);
    decode(true, head, seed, false);

    // Without an ESC to begin a sequence, every byte from 0x80 a CP437
    // terminal sends is its character, in order.
    std::string no_esc;
    std::string high;
    for (char c : head) {
        if (c == '\x1b') continue;
        no_esc += c;
        if (static_cast<uint8_t>(c) >= 0x80) high += c;
    }
    std::string high_keys;
    for (const console::PcKey& k : whole(true, no_esc).keys)
        if (k.ch >= 0x80) high_keys += static_cast<char>(k.ch);
    check(high_keys == high);

    // A UTF-8 terminal's 8-bit controls and the answers they begin are never
    // keys.
    check(whole(false, c1_stream(head)).keys.empty());
    return 0;
}
