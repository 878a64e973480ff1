#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/print_name.h"

using console::extended;
using console::KeyDecoder;
using console::PcKey;
using console::plain;
namespace scan = console::scan;

namespace console {
// Has to live in PcKey's own namespace for googletest to find it. The casts to int print both
// fields as numbers, which keeps control codes readable in a failure.
void PrintTo(const PcKey& k, std::ostream* os) {
    *os << "{ch " << int(k.ch) << ", scan " << int(k.scan) << "}";
}
}  // namespace console

namespace {

// The name is a std::string because modified_arrows() puts its names together at run time; a plain
// pointer would outlive the text it points to.
struct Case {
    std::string name;
    // A row with a NUL byte must give the length, as in std::string("\0", 1), or the string would
    // end before it and be empty.
    std::string bytes;
    std::vector<PcKey> keys;
    bool timeout = false;  // no further byte arrives in time
};

using support::PrintTo;

// Takes the waiting keys out in order and leaves the decoder without any. An unfinished sequence
// is not a key, so it adds nothing here.
std::vector<PcKey> drain(KeyDecoder& d) {
    std::vector<PcKey> out;
    while (d.has_key()) out.push_back(d.pop());
    return out;
}

// Each call starts with a new decoder, so nothing left over from one way of splitting the bytes
// can help or spoil the next. The pieces in reads are fed with no timeout between them.
std::vector<PcKey> decode(const std::vector<std::string>& reads, bool timeout) {
    KeyDecoder d;
    for (const auto& r : reads) d.feed(r);
    // Comes once, after the last read, and settles what is unfinished: a lone "\x1b" becomes the
    // Esc key, while "\x1b[1" is thrown away. Without it both would stay pending and give no key.
    if (timeout) d.timeout();
    return drain(d);
}

// What an ESC byte gives when it turns out to start nothing. With two in a row the sequence after
// them decides: "\x1b\x1bOP" is Esc and then F1, but "\x1b\x1b[A" is the single key Alt+Up.
constexpr PcKey ESC = plain(27);
constexpr PcKey Z = plain('z');

// A trailing "z" shows that nothing of a dropped sequence leaks out as text.
const Case kCases[] = {
    // xterm, normal and application cursor keys
    {"xterm_up", "\x1b[A", {extended(scan::UP)}},
    {"xterm_down", "\x1b[B", {extended(scan::DOWN)}},
    {"xterm_right", "\x1b[C", {extended(scan::RIGHT)}},
    {"xterm_left", "\x1b[D", {extended(scan::LEFT)}},
    {"xterm_app_up", "\x1bOA", {extended(scan::UP)}},
    {"xterm_app_down", "\x1bOB", {extended(scan::DOWN)}},
    {"xterm_app_right", "\x1bOC", {extended(scan::RIGHT)}},
    {"xterm_app_left", "\x1bOD", {extended(scan::LEFT)}},
    {"xterm_home", "\x1b[H", {extended(scan::HOME)}},
    {"xterm_end", "\x1b[F", {extended(scan::END)}},
    {"xterm_app_home", "\x1bOH", {extended(scan::HOME)}},
    {"xterm_app_end", "\x1bOF", {extended(scan::END)}},
    {"xterm_centre", "\x1b[E", {extended(scan::CENTER)}},
    {"xterm_app_centre", "\x1bOE", {extended(scan::CENTER)}},
    {"xterm_f1", "\x1bOP", {extended(scan::F1)}},
    {"xterm_f2", "\x1bOQ", {extended(scan::F2)}},
    {"xterm_f3", "\x1bOR", {extended(scan::F3)}},
    {"xterm_f4", "\x1bOS", {extended(scan::F4)}},
    {"xterm_f5", "\x1b[15~", {extended(scan::F5)}},
    {"xterm_f6", "\x1b[17~", {extended(scan::F6)}},
    {"xterm_f7", "\x1b[18~", {extended(scan::F7)}},
    {"xterm_f8", "\x1b[19~", {extended(scan::F8)}},
    {"xterm_f9", "\x1b[20~", {extended(scan::F9)}},
    {"xterm_f10", "\x1b[21~", {extended(scan::F10)}},
    {"xterm_f11", "\x1b[23~", {extended(scan::F11)}},
    {"xterm_f12", "\x1b[24~", {extended(scan::F12)}},
    {"xterm_shift_tab", "\x1b[Z", {extended(15)}},
    // VT220 editing keypad, also the Linux console's, screen's and tmux's
    {"vt220_home", "\x1b[1~", {extended(scan::HOME)}},
    {"vt220_ins", "\x1b[2~", {extended(scan::INS)}},
    {"vt220_del", "\x1b[3~", {extended(scan::DEL)}},
    {"vt220_end", "\x1b[4~", {extended(scan::END)}},
    {"vt220_pgup", "\x1b[5~", {extended(scan::PGUP)}},
    {"vt220_pgdn", "\x1b[6~", {extended(scan::PGDN)}},
    // Linux console function keys and keypad centre
    {"linux_f1", "\x1b[[A", {extended(scan::F1)}},
    {"linux_f2", "\x1b[[B", {extended(scan::F2)}},
    {"linux_f3", "\x1b[[C", {extended(scan::F3)}},
    {"linux_f4", "\x1b[[D", {extended(scan::F4)}},
    {"linux_f5", "\x1b[[E", {extended(scan::F5)}},
    {"linux_centre", "\x1b[G", {extended(scan::CENTER)}},
    // rxvt
    {"rxvt_home", "\x1b[7~", {extended(scan::HOME)}},
    {"rxvt_end", "\x1b[8~", {extended(scan::END)}},
    {"rxvt_f1", "\x1b[11~", {extended(scan::F1)}},
    {"rxvt_f2", "\x1b[12~", {extended(scan::F2)}},
    {"rxvt_f3", "\x1b[13~", {extended(scan::F3)}},
    {"rxvt_f4", "\x1b[14~", {extended(scan::F4)}},
    {"rxvt_centre", "\x1bOu", {extended(scan::CENTER)}},
    // keys that arrive as single bytes
    {"letters_as_typed", "aZ5", {plain('a'), plain('Z'), plain('5')}},
    {"cr_is_enter", "\r", {plain(13)}},
    {"lf_is_enter", "\n", {plain(13)}},
    {"del_is_backspace", "\x7f", {plain(8)}},
    {"bs_is_backspace", "\x08", {plain(8)}},
    {"tab", "\t", {plain(9)}},
    {"ctrl_c_is_key_3", "\x03", {plain(3)}},
    {"ctrl_a_and_ctrl_z", "\x01\x1a", {plain(1), plain(26)}},
    {"ctrl_at_is_extended", std::string("\0", 1), {extended(3)}},
    // Esc alone, told from a sequence by the time that passes
    {"lone_esc", "\x1b", {ESC}, true},
    {"esc_twice", "\x1b\x1b", {ESC, ESC}, true},
    {"esc_then_f1", "\x1b\x1bOP", {ESC, extended(scan::F1)}},
    {"esc_then_alt_x", "\x1b\x1bx", {ESC, extended(45)}},
    {"esc_three_times", "\x1b\x1b\x1b", {ESC, ESC, ESC}, true},
    {"esc_then_unfinished_csi", "\x1b\x1b[", {ESC}, true},
    {"esc_then_unknown_sequence", "\x1b\x1b[200~z", {ESC, Z}},
    {"esc_then_broken_csi", "\x1b\x1b[1\rz", {ESC, plain(13), Z}},
    {"esc_then_x10_mouse", "\x1b\x1b[M !!z", {ESC, Z}},
    {"esc_then_linux_f1", "\x1b\x1b[[A", {ESC, extended(scan::F1)}},
    {"esc_then_enter", "\x1b\r", {ESC, plain(13)}},
    {"esc_then_text", "\x1b\xc3\xa9", {ESC, plain(0x82)}},
    {"unfinished_csi_dropped", "\x1b[1", {}, true},
    {"unfinished_ss3_dropped", "\x1bO", {}, true},
    {"timeout_keeps_decoded_keys", "a\x1b[A", {plain('a'), extended(scan::UP)}, true},
    // Alt with a letter or digit, as the PC reports it
    {"alt_x", "\x1bx", {extended(45)}},
    {"alt_shift_q", "\x1bQ", {extended(16)}},
    {"alt_m", "\x1bm", {extended(50)}},
    {"alt_1", "\x1b\x31", {extended(120)}},
    {"alt_0", "\x1b\x30", {extended(129)}},
    {"alt_punctuation_dropped", "\x1b!z", {Z}},
    // Alt+P alone; ESC P with more at once starts a string
    {"alt_shift_p", "\x1bP", {extended(25)}, true},
    // a terminal's answers to questions, dropped whole between keys
    {"da1_answer_dropped", "a\x1b[?64;1;2;6;22cz", {plain('a'), Z}},
    {"decrqss_answer_dropped", "a\x1bP1$r0;38:2::1:2:3m\x1b\\z", {plain('a'), Z}},
    {"xtgettcap_answer_dropped", "\x1bP1+r524742=382F382F38\x1b\\\x1bP0+r\x1b\\z", {Z}},
    {"string_cut_by_a_sequence", "\x1bP1$r0m\x1b[Az", {extended(scan::UP), Z}},
    {"unfinished_string_dropped", "\x1bP1+r5247", {}, true},
    // sequences of no key of ours, dropped whole
    {"paste_start_dropped", "\x1b[200~z", {Z}},
    {"paste_end_dropped", "\x1b[201~z", {Z}},
    {"ctrl_f1_dropped", "\x1b[1;5Pz", {Z}},
    {"ctrl_home_dropped", "\x1b[1;5Hz", {Z}},
    {"modifier_number_0_dropped", "\x1b[1;0Az", {Z}},
    {"modifier_number_17_dropped", "\x1b[1;17Az", {Z}},
    {"second_parameter_not_1_dropped", "\x1b[2;5Az", {Z}},
    {"rxvt_lowercase_not_arrow_dropped", "\x1b[ez", {Z}},
    {"unknown_tilde_key_dropped", "\x1b[99~z", {Z}},
    {"sgr_mouse_dropped", "\x1b[<0;10;5Mz", {Z}},
    {"x10_mouse_dropped", "\x1b[M !!z", {Z}},
    {"x10_mouse_high_bytes_dropped", "\x1b[M\xff\xc3\xa9z", {Z}},
    {"device_reply_dropped", "\x1b[?1;2cz", {Z}},
    {"overlong_csi_dropped", "\x1b[" + std::string(100, '1') + "~z", {Z}},
    {"broken_csi_rereads_byte", "\x1b[1\x1b[B", {extended(scan::DOWN)}},
    {"csi_broken_by_control", "\x1b[1\rz", {plain(13), Z}},
    // UTF-8 input as CP437
    {"e_acute", "\xc3\xa9", {plain(0x82)}},
    {"a_umlaut", "\xc3\xa4", {plain(0x84)}},
    {"sharp_s", "\xc3\x9f", {plain(0xE1)}},
    {"light_shade", "\xe2\x96\x91", {plain(0xB0)}},
    {"pound", "\xc2\xa3", {plain(0x9C)}},
    {"euro_dropped", "\xe2\x82\xacz", {Z}},
    {"emoji_dropped", "\xf0\x9f\x98\x80z", {Z}},
    {"cut_utf8_keeps_next_byte", "\xc3(", {plain('(')}},
    {"cut_three_byte_keeps_next", "\xe2\x94x", {plain('x')}},
    {"stray_continuation_dropped", "\x80\xbfz", {Z}},
    {"overlong_dropped", "\xc0\xafz", {Z}},
    {"overlong_three_byte_dropped", "\xe0\x80\xafz", {Z}},
    {"surrogate_dropped", "\xed\xa0\x80z", {Z}},
    {"beyond_unicode_dropped", "\xf4\x90\x80\x80z", {Z}},
    {"invalid_lead_dropped", "\xff\xfez", {Z}},
    {"unfinished_utf8_dropped", "\xc3", {}, true},
};

// The arrows with Shift, Ctrl and Alt, in every spelling: the PC gives
// Shift+arrow as the arrow, Ctrl+Left, Right, Up, Down as 115, 116, 141,
// 145 and Alt+Up, Left, Right, Down as 152, 155, 157, 160; Alt goes before
// Ctrl, and Meta counts as Alt.
struct ArrowCodes {
    const char* name;
    char xterm_final;  // A to D; rxvt's are the lower-case letters
    // Scan codes for extended(), not characters. Shift has no field of its own, since it gives the
    // same code as the bare arrow.
    uint8_t plain, ctrl, alt;
};
constexpr ArrowCodes ARROWS[] = {{"up", 'A', 72, 141, 152},
                                 {"down", 'B', 80, 145, 160},
                                 {"right", 'C', 77, 116, 157},
                                 {"left", 'D', 75, 115, 155}};

// Which code of ArrowCodes a spelling should give. Combinations need no value of their own: Ctrl
// with Alt is expected as alt, and Ctrl with Shift as ctrl.
enum class Pc { plain, ctrl, alt };

// One way of sending an arrow with modifiers, without the byte that says which arrow. The same
// entry therefore serves all four arrows.
struct Spelling {
    const char* name;
    std::string before;  // what comes before the arrow's final byte
    bool lower_case;     // rxvt's final letters
    Pc gives;
};

// The number is one more than the sum of the modifiers: 7 is 1 + Alt 2 + Ctrl 4, expected as alt,
// and 6 is 1 + Shift 1 + Ctrl 4, expected as ctrl. The range runs from 1 for none to 16 for all;
// the rows for 0 and 17 in kCases are dropped.
const Spelling kSpellings[] = {
    // xterm and those that follow it: ESC [ 1 ; (1 + Shift 1, Alt 2, Ctrl 4, Meta 8)
    {"xterm_no_modifier", "\x1b[1;1", false, Pc::plain},
    {"xterm_shift", "\x1b[1;2", false, Pc::plain},
    {"xterm_alt", "\x1b[1;3", false, Pc::alt},
    {"xterm_alt_shift", "\x1b[1;4", false, Pc::alt},
    {"xterm_ctrl", "\x1b[1;5", false, Pc::ctrl},
    {"xterm_ctrl_shift", "\x1b[1;6", false, Pc::ctrl},
    {"xterm_ctrl_alt", "\x1b[1;7", false, Pc::alt},
    {"xterm_meta", "\x1b[1;9", false, Pc::alt},
    {"xterm_meta_ctrl_alt_shift", "\x1b[1;16", false, Pc::alt},
    // the older form, in normal and application mode
    {"old_csi_shift", "\x1b[2", false, Pc::plain},
    {"old_csi_alt", "\x1b[3", false, Pc::alt},
    {"old_csi_ctrl", "\x1b[5", false, Pc::ctrl},
    {"old_ss3_shift", "\x1bO2", false, Pc::plain},
    {"old_ss3_alt", "\x1bO3", false, Pc::alt},
    {"old_ss3_ctrl", "\x1bO5", false, Pc::ctrl},
    // rxvt: Shift and Ctrl by lower-case finals, Alt by an ESC before
    {"rxvt_shift", "\x1b[", true, Pc::plain},
    {"rxvt_ctrl", "\x1bO", true, Pc::ctrl},
    {"rxvt_alt", "\x1b\x1b[", false, Pc::alt},
    {"rxvt_alt_application_mode", "\x1b\x1bO", false, Pc::alt},
    {"rxvt_alt_shift", "\x1b\x1b[", true, Pc::alt},
    {"rxvt_ctrl_alt", "\x1b\x1bO", true, Pc::alt},
    {"alt_before_xterm_ctrl", "\x1b\x1b[1;5", false, Pc::alt},
};

// Crosses 22 spellings with 4 arrows into 88 cases. The entry "xterm_ctrl" with "up" gives the
// name "xterm_ctrl_up", the bytes "\x1b[1;5Az" and the keys extended(141) and z.
std::vector<Case> modified_arrows() {
    std::vector<Case> cases;
    for (const Spelling& s : kSpellings)
        for (const ArrowCodes& a : ARROWS) {
            // In ASCII a lower-case letter is 32 above its capital, so 'A' (65) becomes 'a' (97).
            // The sum is an int, hence the cast back to char.
            const char final_byte =
                s.lower_case ? static_cast<char>(a.xterm_final + 32) : a.xterm_final;
            const uint8_t code = s.gives == Pc::plain  ? a.plain
                                 : s.gives == Pc::ctrl ? a.ctrl
                                                       : a.alt;
            // The timeout stays false, as the final byte completes the sequence. The z after it
            // would go missing if the decoder took a byte too many, and stray text would show up
            // ahead of it if it took too few.
            cases.push_back({std::string(s.name) + "_" + a.name,
                             s.before + final_byte + "z",
                             {extended(code), Z}});
        }
    return cases;
}

// The kitty keyboard protocol with every key escaped (flags 1, 4 and 8): the
// keypad apart from the main block, NUM LOCK (128) and CAPS LOCK (64) among
// the modifiers, releases and modifiers pressed alone giving no key. Each
// case ends in a plain "z", which must still follow.
const std::vector<Case> kKittyCases = {
    {"kitty_keypad_8_num_lock_on", "\x1b[57407;129uz", {PcKey{'8', scan::UP}, Z}},
    {"kitty_keypad_5_num_lock_on", "\x1b[57404;129uz", {PcKey{'5', scan::CENTER}, Z}},
    {"kitty_keypad_0_and_dot",
     "\x1b[57399;129u\x1b[57409;129uz",
     {PcKey{'0', scan::INS}, PcKey{'.', scan::DEL}, Z}},
    {"kitty_keypad_up_num_lock_off", "\x1b[57419uz", {extended(scan::UP), Z}},
    {"kitty_keypad_begin_num_lock_off", "\x1b[57427uz", {extended(scan::CENTER), Z}},
    {"kitty_keypad_enter", "\x1b[57414;129uz", {plain(console::key::ENTER), Z}},
    {"kitty_main_row_8", "\x1b[56;129uz", {plain('8'), Z}},
    {"kitty_letter", "\x1b[97uz", {plain('a'), Z}},
    {"kitty_shifted_letter", "\x1b[97:65;2uz", {plain('A'), Z}},
    {"kitty_caps_lock_letter", "\x1b[97;65uz", {plain('A'), Z}},
    {"kitty_shifted_digit", "\x1b[49:33;2uz", {plain('!'), Z}},
    {"kitty_ctrl_c", "\x1b[99;5uz", {plain(3), Z}},
    {"kitty_alt_x", "\x1b[120;3uz", {extended(scan::X), Z}},
    {"kitty_enter_esc_backspace_tab",
     "\x1b[13u\x1b[27u\x1b[127u\x1b[9uz",
     {plain(console::key::ENTER), plain(console::key::ESC), plain(console::key::BACKSPACE),
      plain(console::key::TAB), Z}},
    {"kitty_shift_tab", "\x1b[9;2uz", {extended(scan::SHIFT_TAB), Z}},
    {"kitty_repeat_counts", "\x1b[57407;129:2uz", {PcKey{'8', scan::UP}, Z}},
    {"kitty_release_is_no_key", "\x1b[57407;129:3uz", {Z}},
    {"kitty_shift_alone_is_no_key", "\x1b[57441;2uz", {Z}},
    {"kitty_num_lock_key_is_no_key", "\x1b[57360;129uz", {Z}},
    {"kitty_text_field_ignored", "\x1b[97;1;97uz", {plain('a'), Z}},
    {"kitty_unicode_letter", "\x1b[233uz", {plain(0x82), Z}},  // é
    // The legacy forms with the locks in their modifier number.
    {"arrow_with_num_lock", "\x1b[1;129Az", {extended(scan::UP), Z}},
    {"ctrl_arrow_with_num_lock", "\x1b[1;133Cz", {extended(scan::CTRL_RIGHT), Z}},
    {"f5_with_num_lock", "\x1b[15;129~z", {extended(scan::F5), Z}},
    {"home_with_caps_lock", "\x1b[1;65Hz", {extended(scan::HOME), Z}},
    // The answer to the protocol's question is a reply, no key.
    {"kitty_flags_answer_is_no_key", "\x1b[?13uz", {Z}},
};

// Used by both instantiations below, so a test added to it runs on the written rows and on the
// generated arrows alike.
class KeySequences : public testing::TestWithParam<Case> {};

TEST_P(KeySequences, DecodeToPcKeys) {
    const Case& c = GetParam();
    EXPECT_EQ(decode({c.bytes}, c.timeout), c.keys);
}

// Reads may end anywhere: in two pieces at every point, and byte by byte.
TEST_P(KeySequences, SameKeysWhereverReadsSplit) {
    const Case& c = GetParam();
    // Both pieces have at least one byte: "\x1b[A" is cut into "\x1b" and "[A", then "\x1b[" and
    // "A". The first cut shows that an ESC at the end of a read may not count as the Esc key until
    // time has run out. A row of one byte skips the loop.
    for (std::size_t at = 1; at < c.bytes.size(); ++at)
        EXPECT_EQ(decode({c.bytes.substr(0, at), c.bytes.substr(at)}, c.timeout), c.keys)
            << "split after byte " << at;
    std::vector<std::string> bytes;
    // Builds a string of one character by count, which keeps a NUL byte that a C string would
    // lose.
    for (char b : c.bytes) bytes.emplace_back(1, b);
    EXPECT_EQ(decode(bytes, c.timeout), c.keys) << "byte by byte";
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeySequences, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(KittyProtocol, KeySequences, testing::ValuesIn(kKittyCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(ModifiedArrows, KeySequences, testing::ValuesIn(modified_arrows()),
                         [](const auto& info) { return std::string(info.param.name); });

struct PendingCase {
    const char* name;
    std::string bytes;
    bool pending;
};

class Pending : public testing::TestWithParam<PendingCase> {};

// The terminal waits for more bytes exactly while a sequence or character
// is unfinished.
TEST_P(Pending, WaitsOnlyForUnfinishedInput) {
    // Neither timeout() nor pop() is called, so the answer depends on the bytes alone. Keys
    // already decoded do not count as pending: "ab" leaves two to be taken and still expects
    // false.
    KeyDecoder d;
    d.feed(GetParam().bytes);
    EXPECT_EQ(d.pending(), GetParam().pending);
}

// Each pending row stops short of its end: "\x1b[M !" has two of the three bytes that follow the
// M, and "\xe2\x96" two of a character's three. A double ESC waits as well, because the second may
// yet begin a sequence.
INSTANTIATE_TEST_SUITE_P(
    States, Pending,
    testing::Values(PendingCase{"nothing", "", false}, PendingCase{"text", "ab", false},
                    PendingCase{"esc", "\x1b", true}, PendingCase{"esc_esc", "\x1b\x1b", true},
                    PendingCase{"csi", "\x1b[", true},
                    PendingCase{"csi_after_esc", "\x1b\x1b[1;", true},
                    PendingCase{"csi_params", "\x1b[1;", true}, PendingCase{"ss3", "\x1bO", true},
                    PendingCase{"linux_f", "\x1b[[", true}, PendingCase{"mouse", "\x1b[M !", true},
                    PendingCase{"utf8", "\xe2\x96", true},
                    PendingCase{"complete_key", "\x1b[A", false},
                    PendingCase{"complete_char", "\xc3\xa9", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The first ESC must be finished by the timeout and not remembered. If it were still held, the
// "\x1b[B" that follows would join it as Alt+Down, code 160, in place of Esc and Down.
TEST(KeyDecoder, TimeoutEndsTheWaitAndDecodingGoesOn) {
    KeyDecoder d;
    d.feed("\x1b");
    d.timeout();
    EXPECT_FALSE(d.pending());
    d.feed("\x1b[B");
    d.timeout();  // nothing pending: changes nothing
    EXPECT_EQ(drain(d), (std::vector<PcKey>{ESC, extended(scan::DOWN)}));
}

// One read mixes single bytes, a sequence and a two-byte character, and nothing is taken out until
// the end. The P right after "\x1b[A" must come out as a letter, since that sequence is already
// complete.
TEST(KeyDecoder, KeysComeOutInTheOrderTyped) {
    KeyDecoder d;
    d.feed("H\x1b[AP\xc3\xa9\r");
    EXPECT_EQ(drain(d), (std::vector<PcKey>{plain('H'), extended(scan::UP), plain('P'), plain(0x82),
                                            plain(13)}));
}

}  // namespace
