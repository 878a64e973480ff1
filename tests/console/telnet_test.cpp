/*
 * Checks both directions of a telnet byte filter: decode splits input into caller data and replies
 * to send back, and encode escapes output. decode appends to both strings and remembers an
 * unfinished command, so one codec must see the pieces of a stream in order. The table runs twice,
 * whole and byte by byte, with the same results expected. The last test feeds encode's output to
 * decode.
 */
#include "console/door/telnet.h"

#include <gtest/gtest.h>

#include <string>

using console::TelnetCodec;

namespace {

// Takes ints because values above 127 may not fit a char in a braced list, and keeps zero bytes
// that would end a C string.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr int GA = 249, AYT = 246, NOP = 241;
constexpr int BINARY = 0, ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31;

struct DecodeCase {
    const char* name;
    std::string in;
    std::string data;
    std::string reply;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

// A CR swallows one LF or NUL directly after it, so CR CR LF yields two CRs, while a command in
// between breaks the pair and the LF stays. The CR NUL input gives its length of 6, or the string
// would stop at the NUL.
const DecodeCase kDecodes[] = {
    {"plain_text", "abc\x1b[A", "abc\x1b[A", ""},
    {"doubled_iac_is_the_byte_ff", bytes({'a', IAC, IAC, 'b'}), bytes({'a', 0xFF, 'b'}), ""},
    {"answers_to_the_greeting_need_none",
     bytes({IAC, DO, ECHO, IAC, DO, SGA, IAC, WILL, SGA, IAC, DO, BINARY, IAC, WILL, BINARY, 'x'}),
     "x", ""},
    {"refusals_need_none", bytes({IAC, DONT, ECHO, IAC, WONT, BINARY, IAC, WONT, NAWS, 'x'}), "x",
     ""},
    {"unknown_offer_is_declined", bytes({IAC, WILL, NAWS, 'x'}), "x", bytes({IAC, DONT, NAWS})},
    {"unknown_request_is_refused", bytes({IAC, DO, TTYPE, 'x'}), "x", bytes({IAC, WONT, TTYPE})},
    {"subnegotiation_is_dropped_whole", bytes({'a', IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE, 'b'}),
     "ab", ""},
    {"subnegotiation_with_a_doubled_iac", bytes({IAC, SB, NAWS, 0, IAC, IAC, 0, 25, IAC, SE, 'b'}),
     "b", ""},
    {"two_byte_commands_are_dropped", bytes({IAC, NOP, 'a', IAC, GA, 'b', IAC, AYT}), "ab", ""},
    {"cr_lf_is_one_enter", "ab\r\ncd", "ab\rcd", ""},
    {"cr_nul_is_one_enter", std::string("ab\r\0cd", 6), "ab\rcd", ""},
    {"lone_cr_stays", "a\rb\r\r\n", "a\rb\r\r", ""},
    {"cr_then_a_command", bytes({'\r', IAC, NOP, '\n'}), "\r\n", ""},
    {"lf_alone_stays", "a\nb", "a\nb", ""},
    {"high_bytes_are_data", bytes({0x80, 0xDB, 0xFE}), bytes({0x80, 0xDB, 0xFE}), ""},
};

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, Whole) {
    TelnetCodec codec;
    std::string data, reply;
    codec.decode(GetParam().in, data, reply);
    EXPECT_EQ(data, GetParam().data);
    EXPECT_EQ(reply, GetParam().reply);
}

// A read may end anywhere, in the middle of a command too.
TEST_P(Decode, OneByteAtATime) {
    TelnetCodec codec;
    std::string data, reply;
    // The view covers a loop variable that is gone after the call, so the codec must hold a
    // half-read command itself.
    for (char c : GetParam().in) codec.decode(std::string_view(&c, 1), data, reply);
    EXPECT_EQ(data, GetParam().data);
    EXPECT_EQ(reply, GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(Cases, Decode, testing::ValuesIn(kDecodes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Encode, DoublesOnlyTheByteFF) {
    std::string out;
    // Neighbouring FF bytes are doubled one by one, two becoming four, and the CR gets no NUL
    // after it.
    TelnetCodec::encode(bytes({'a', 0xFF, 0xFE, 0xFF, 0xFF, '\r'}), out);
    EXPECT_EQ(out, bytes({'a', 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, '\r'}));
}

// Every byte the door sends arrives as itself at a telnet decoder.
TEST(Encode, EveryByteSurvivesTheTripThroughTelnet) {
    std::string all;
    // In this order 13 is followed by 14, so the CR rule drops nothing.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string wire;
    TelnetCodec::encode(all, wire);
    TelnetCodec codec;
    std::string data, reply;
    codec.decode(wire, data, reply);
    EXPECT_EQ(data, all);
    EXPECT_EQ(reply, "");
}

}  // namespace
