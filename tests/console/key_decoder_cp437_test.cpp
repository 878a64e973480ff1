// Keys from a CP437 terminal (a BBS client, a door's caller): bytes from
// 0x80 up are the characters themselves, not UTF-8, and Enter may come as
// telnet's CR LF or CR NUL.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/key_decoder.h"

using console::extended;
using console::KeyDecoder;
using console::PcKey;
using console::plain;

namespace {

struct Case {
    const char* name;
    bool cp437;
    std::string bytes;
    std::vector<PcKey> want;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Decode : public testing::TestWithParam<Case> {};

TEST_P(Decode, GivesTheKeys) {
    KeyDecoder d(GetParam().cp437);
    d.feed(GetParam().bytes);
    if (d.pending()) d.timeout();
    std::vector<PcKey> got;
    while (d.has_key()) got.push_back(d.pop());
    EXPECT_EQ(got, GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Decode,
    testing::Values(
        Case{"cp437_accented", true, "\x82", {plain(0x82)}},
        Case{"cp437_block_and_line", true, "\xDB\xC4", {plain(0xDB), plain(0xC4)}},
        // what is one UTF-8 character elsewhere is two CP437 characters here
        Case{"cp437_reads_utf8_bytes_singly", true, "\xC3\xA9", {plain(0xC3), plain(0xA9)}},
        Case{"utf8_same_bytes_one_character", false, "\xC3\xA9", {plain(0x82)}},
        Case{"utf8_lone_high_byte_dropped", false, "\x82", {}},
        Case{"cp437_c1_csi_is_a_character",
             true,
             "\x9B"
             "A",
             {plain(0x9B), plain('A')}},
        Case{"cp437_sequences_still_keys",
             true,
             "\x1b[A\x1bOB\x1b[24~",
             {extended(72), extended(80), extended(134)}},
        // the arrows with Ctrl, Alt and Shift in each terminal's spelling
        Case{"cp437_xterm_modified_arrows",
             true,
             "\x1b[1;5D\x1b[1;3A\x1b[1;2C",
             {extended(115), extended(152), extended(77)}},
        Case{"cp437_older_xterm_modified_arrows",
             true,
             "\x1b[5C\x1bO5B\x1bO3D",
             {extended(116), extended(145), extended(155)}},
        Case{"cp437_rxvt_modified_arrows",
             true,
             "\x1bOa\x1b[b\x1b\x1b[C\x1b\x1bOd",
             {extended(141), extended(80), extended(157), extended(155)}},
        Case{"cp437_lone_esc", true, "\x1b", {plain(27)}},
        Case{"cp437_esc_then_character", true, "\x1b\xE9", {plain(27), plain(0xE9)}},
        Case{"cp437_enter_and_backspace", true, "\r\x7f", {plain(13), plain(8)}},
        Case{"cp437_ascii", true, "Hi", {plain('H'), plain('i')}},
        // Enter as telnet clients send it is one key, not two
        Case{"cp437_cr_lf_one_enter", true, "\r\n", {plain(13)}},
        Case{"cp437_cr_nul_one_enter", true, std::string("\r\0", 2), {plain(13)}},
        Case{"cp437_two_enters", true, "\r\n\r\n", {plain(13), plain(13)}},
        Case{"cp437_cr_cr", true, "\r\r", {plain(13), plain(13)}},
        Case{"cp437_lone_lf", true, "\n", {plain(13)}},
        Case{"cp437_lf_after_text", true, "\rA\n", {plain(13), plain('A'), plain(13)}},
        Case{"cp437_nul_alone_is_ctrl_at", true, std::string("\0", 1), {extended(3)}},
        Case{"utf8_cr_lf_two_keys", false, "\r\n", {plain(13), plain(13)}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
