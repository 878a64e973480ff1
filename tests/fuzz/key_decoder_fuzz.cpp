// The terminal key decoder on any byte stream, split into reads any way:
// only keys a PC keyboard can deliver come out, the same ones whatever the
// split, never more keys than bytes, and after a pause the decoder is ready
// for the next key whatever came before.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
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

std::vector<console::PcKey> drain(console::KeyDecoder& d) {
    std::vector<console::PcKey> keys;
    while (d.has_key()) keys.push_back(d.pop());
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte seeds the lengths of the reads.
    uint32_t seed = data[0] * 2654435761u + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // All at once.
    console::KeyDecoder whole;
    whole.feed(bytes);
    whole.timeout();
    check(!whole.pending());
    const std::vector<console::PcKey> keys = drain(whole);
    check(keys.size() <= bytes.size());
    for (const console::PcKey& k : keys) check(valid(k));

    // In reads of 1 to 16 bytes, taking keys out as they come.
    console::KeyDecoder split;
    std::vector<console::PcKey> got;
    for (size_t at = 0; at < bytes.size();) {
        seed = seed * 1103515245u + 12345u;
        const size_t n = std::min<size_t>(1 + (seed >> 16) % 16, bytes.size() - at);
        split.feed(bytes.substr(at, n));
        at += n;
        for (const console::PcKey& k : drain(split)) got.push_back(k);
    }
    split.timeout();
    for (const console::PcKey& k : drain(split)) got.push_back(k);
    check(got == keys);

    // One byte per read.
    console::KeyDecoder single;
    for (char c : bytes) single.feed(static_cast<uint8_t>(c));
    single.timeout();
    check(drain(single) == keys);

    // After the pause, Up arrow is Up arrow.
    split.feed("\x1b[A");
    const std::vector<console::PcKey> up = drain(split);
    check(up.size() == 1 && up[0] == console::extended(console::scan::UP));
    check(!split.pending());
    return 0;
}
