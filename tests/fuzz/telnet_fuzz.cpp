// The telnet layer on any bytes from the caller's socket, split into reads
// any way. The input: a byte that seeds the reads' lengths, then the bytes.
//
// The data and the answers owed are the same whatever the split; neither is
// longer than what came (each answer, three bytes, is owed to a negotiation
// of three); every answer refuses an option the door does not speak; and
// whatever the door sends, doubled on the way out, comes back as it was
// sent, with Enter as telnet sends it (CR LF, CR NUL) one CR.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/door/telnet.h"

namespace {

namespace telnet = console::telnet;

// A failed check names its line before the abort that the fuzzer reports.
void check(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "check failed at line %d of %s\n", line, __FILE__);
    std::abort();
}

struct Decoded {
    std::string data, reply;
    friend bool operator==(const Decoded&, const Decoded&) = default;
};

// What the door reads of bytes sent as data: Enter as telnet sends it, CR
// LF or CR NUL, is one CR.
std::string as_read(std::string_view sent) {
    std::string out;
    bool after_cr = false;
    for (char c : sent) {
        if (after_cr && (c == '\n' || c == '\0')) {
            after_cr = false;
            continue;
        }
        out += c;
        after_cr = c == '\r';
    }
    return out;
}

// The options the door speaks: it echoes, goes without go-aheads and sends
// 8 bits, and lets the caller do the last two.
bool door_does(uint8_t option) {
    return option == telnet::OPT_ECHO || option == telnet::OPT_SGA || option == telnet::OPT_BINARY;
}
bool caller_may(uint8_t option) {
    return option == telnet::OPT_SGA || option == telnet::OPT_BINARY;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    console::TelnetCodec whole_codec;
    Decoded whole;
    whole_codec.decode(bytes, whole.data, whole.reply);

    console::TelnetCodec split_codec;
    Decoded split;
    for (size_t at = 0; at < bytes.size();) {
        seed = seed * 1103515245u + 12345u;
        const size_t n = std::min<size_t>(1 + (seed >> 16) % 16, bytes.size() - at);
        split_codec.decode(bytes.substr(at, n), split.data, split.reply);
        at += n;
    }
    check(split == whole);

    console::TelnetCodec single_codec;
    Decoded single;
    for (char c : bytes) single_codec.decode(std::string_view(&c, 1), single.data, single.reply);
    check(single == whole);

    check(whole.data.size() <= bytes.size());
    check(whole.reply.size() <= bytes.size());
    // Answers: IAC DONT to an option the caller may not have, IAC WONT to
    // one the door does not speak.
    check(whole.reply.size() % 3 == 0);
    for (std::size_t i = 0; i < whole.reply.size(); i += 3) {
        const auto verb = static_cast<uint8_t>(whole.reply[i + 1]);
        const auto option = static_cast<uint8_t>(whole.reply[i + 2]);
        check(static_cast<uint8_t>(whole.reply[i]) == telnet::IAC);
        check((verb == telnet::DONT && !caller_may(option)) ||
              (verb == telnet::WONT && !door_does(option)));
    }
    // Each 0xFF of the data is an IAC IAC that came.
    const auto ffs = [](std::string_view s) { return std::count(s.begin(), s.end(), '\xff'); };
    check(2 * ffs(whole.data) <= ffs(bytes));

    // The bytes as data, sent as the door sends (IAC doubled): read back as
    // they were, owing nothing.
    std::string encoded;
    console::TelnetCodec::encode(bytes, encoded);
    check(encoded.size() == bytes.size() + static_cast<std::size_t>(ffs(bytes)));
    console::TelnetCodec round_trip;
    Decoded back;
    round_trip.decode(encoded, back.data, back.reply);
    check(back.data == as_read(bytes));
    check(back.reply.empty());

    return 0;
}
