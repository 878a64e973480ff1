// The key decoder's other two outputs: xterm's SGR mouse reports as mouse
// events, and what else the terminal sends that is no key as replies. Keys
// around them come out as ever.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/key_decoder.h"

using console::KeyDecoder;
using console::MouseEvent;
using console::PcKey;
using console::plain;
using Kind = MouseEvent::Kind;

namespace console {
// Defined in namespace console because gtest finds PrintTo by argument-dependent lookup on
// MouseEvent. Failures then show an event in words rather than as raw bytes.
void PrintTo(const MouseEvent& e, std::ostream* os) {
    // Indexed by the numeric value of e.kind, so these names must stay in the order of the Kind
    // enumerators, with one entry for each.
    static const char* const kinds[] = {"press", "release", "motion", "wheel"};
    *os << "{" << kinds[static_cast<int>(e.kind)] << " button " << e.button << " at " << e.x << ","
        << e.y << (e.shift ? " shift" : "") << (e.alt ? " alt" : "") << (e.ctrl ? " ctrl" : "")
        << "}";
}
// The casts to int make a control or high byte print as a number instead of a raw character.
void PrintTo(const PcKey& k, std::ostream* os) {
    *os << "{ch " << int(k.ch) << ", scan " << int(k.scan) << "}";
}
}  // namespace console

namespace {

// Each output is drained into its own list, so a case checks the order within mouse events,
// replies or keys, but not the order between them.
struct Decoded {
    std::vector<MouseEvent> mouse;
    std::vector<std::string> replies;
    std::vector<PcKey> keys;
};

// Feeds each string as a separate read to one decoder, so a case can cut a sequence at a chosen
// point. Nothing is taken out until all input is in and timeout() has settled any unfinished
// sequence.
Decoded decode(const std::vector<std::string>& reads) {
    KeyDecoder d;
    for (const std::string& r : reads) d.feed(r);
    d.timeout();  // nothing more comes
    Decoded out;
    while (d.has_mouse()) out.mouse.push_back(d.pop_mouse());
    while (d.has_reply()) out.replies.push_back(d.pop_reply());
    while (d.has_key()) out.keys.push_back(d.pop());
    return out;
}

// Builds an expected event without modifiers: shift, alt and ctrl keep their MouseEvent defaults.
// A button of -1 stands for motion with no button held.
MouseEvent at(Kind kind, int button, int x, int y) {
    MouseEvent e;
    e.kind = kind;
    e.button = button;
    e.x = x;
    e.y = y;
    return e;
}

// Takes the event by value and returns the changed copy, so it can wrap at() directly. The flags
// go in the order shift, alt, ctrl.
MouseEvent with(MouseEvent e, bool shift, bool alt, bool ctrl) {
    e.shift = shift;
    e.alt = alt;
    e.ctrl = ctrl;
    return e;
}

// Typed after a sequence to show where the decoder stopped reading: a sequence ended too late
// would swallow it, and one ended too early would leave extra keys before it.
const PcKey Z = plain('z');

struct MouseCase {
    const char* name;
    std::vector<std::string> reads;
    std::vector<MouseEvent> mouse;
    std::vector<PcKey> keys;
};

// Prints only the case's name, since gtest would otherwise describe the parameter by its contents,
// escape bytes included.
void PrintTo(const MouseCase& c, std::ostream* os) {
    *os << c.name;
}

class SgrMouse : public testing::TestWithParam<MouseCase> {};

TEST_P(SgrMouse, BecomesEventsAndLeavesTheKeys) {
    const Decoded d = decode(GetParam().reads);
    EXPECT_EQ(d.mouse, GetParam().mouse);
    EXPECT_EQ(d.keys, GetParam().keys);
    // The streamed front() is evaluated only when the check fails, and then the list has an
    // element, so it never reads from an empty vector.
    EXPECT_TRUE(d.replies.empty()) << d.replies.front();
}

// The first number packs button and flags: 4 is Shift, 8 Meta, 16 Ctrl, 32 motion, 64 wheel, 128
// the extra buttons. So 22 = 16 + 4 + 2 is button 2 with Shift and Ctrl, 35 = 32 + 3 is motion
// with no button, 67 = 64 + 3 is wheel 3, and 129 = 128 + 1 is button 9. A final M is a press and
// m a release. A malformed report must yield neither an event nor a reply.
INSTANTIATE_TEST_SUITE_P(
    Reports, SgrMouse,
    testing::Values(
        MouseCase{"left_press", {"\x1b[<0;10;5M"}, {at(Kind::press, 0, 10, 5)}, {}},
        MouseCase{"left_release", {"\x1b[<0;10;5m"}, {at(Kind::release, 0, 10, 5)}, {}},
        MouseCase{"middle_press", {"\x1b[<1;3;4M"}, {at(Kind::press, 1, 3, 4)}, {}},
        MouseCase{"right_with_shift_and_ctrl",
                  {"\x1b[<22;1;1M"},
                  {with(at(Kind::press, 2, 1, 1), true, false, true)},
                  {}},
        MouseCase{"middle_with_meta",
                  {"\x1b[<9;3;4M"},
                  {with(at(Kind::press, 1, 3, 4), false, true, false)},
                  {}},
        MouseCase{"drag_with_left_held", {"\x1b[<32;11;5M"}, {at(Kind::motion, 0, 11, 5)}, {}},
        MouseCase{"motion_without_button", {"\x1b[<35;12;6M"}, {at(Kind::motion, -1, 12, 6)}, {}},
        MouseCase{"wheel_up", {"\x1b[<64;5;5M"}, {at(Kind::wheel, 0, 5, 5)}, {}},
        MouseCase{"wheel_down", {"\x1b[<65;5;5M"}, {at(Kind::wheel, 1, 5, 5)}, {}},
        MouseCase{"wheel_right", {"\x1b[<67;5;5M"}, {at(Kind::wheel, 3, 5, 5)}, {}},
        MouseCase{"extra_button", {"\x1b[<129;2;2M"}, {at(Kind::press, 9, 2, 2)}, {}},
        // mode 1016 reports pixels in the same form
        MouseCase{"pixels", {"\x1b[<0;1234;567M"}, {at(Kind::press, 0, 1234, 567)}, {}},
        MouseCase{"split_across_reads", {"\x1b[<0;1", "0;5", "M"}, {at(Kind::press, 0, 10, 5)}, {}},
        MouseCase{"keys_around",
                  {"a\x1b[<0;1;1Mb"},
                  {at(Kind::press, 0, 1, 1)},
                  {plain('a'), plain('b')}},
        MouseCase{"press_and_release_in_order",
                  {"\x1b[<2;7;8M\x1b[<2;7;9m"},
                  {at(Kind::press, 2, 7, 8), at(Kind::release, 2, 7, 9)},
                  {}},
        MouseCase{"two_numbers_dropped", {"\x1b[<0;1Mz"}, {}, {Z}},
        MouseCase{"four_numbers_dropped", {"\x1b[<0;1;2;3Mz"}, {}, {Z}},
        MouseCase{"empty_number_dropped", {"\x1b[<0;;2Mz"}, {}, {Z}},
        MouseCase{"other_final_dropped", {"\x1b[<0;1;2Xz"}, {}, {Z}},
        MouseCase{"x10_report_stays_dropped", {"\x1b[M !!z"}, {}, {Z}}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected replies hold the introducer and terminator too, in 7-bit form even where the input
// used 8-bit controls.
struct ReplyCase {
    const char* name;
    std::vector<std::string> reads;
    std::vector<std::string> replies;
    std::vector<PcKey> keys;
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class Replies : public testing::TestWithParam<ReplyCase> {};

TEST_P(Replies, AreKeptWholeAndNeverTyped) {
    const Decoded d = decode(GetParam().reads);
    EXPECT_EQ(d.replies, GetParam().replies);
    EXPECT_EQ(d.keys, GetParam().keys);
    EXPECT_TRUE(d.mouse.empty());
}

// An 8-bit control equals ESC and the byte less 0x40: 0x9B becomes ESC [, 0x90 ESC P, 0x9C ESC \.
// The bound counts this longer form: 0x90, MAX_REPLY - 3 characters and 0x9C are MAX_REPLY - 1
// bytes as sent, but 2 + (MAX_REPLY - 3) + 2 = MAX_REPLY + 1 as kept, so the string is dropped.
// Some literals are split because a hex escape takes in every hex digit after it: "\x8f" joined to
// "A" would be one escape.
INSTANTIATE_TEST_SUITE_P(
    Answers, Replies,
    testing::Values(
        ReplyCase{"device_attributes", {"\x1b[?62;4cz"}, {"\x1b[?62;4c"}, {Z}},
        ReplyCase{"cell_size_in_pixels", {"\x1b[6;16;8t"}, {"\x1b[6;16;8t"}, {}},
        ReplyCase{"long_device_attributes",
                  {"\x1b[?64;1;2;4;6;9;15;16;17;18;21;22;28c"},
                  {"\x1b[?64;1;2;4;6;9;15;16;17;18;21;22;28c"},
                  {}},
        ReplyCase{"kitty_graphics_apc", {"\x1b_Gi=31;OK\x1b\\z"}, {"\x1b_Gi=31;OK\x1b\\"}, {Z}},
        ReplyCase{"osc_ended_by_bel",
                  {"\x1b]11;rgb:0000/0000/0000\az"},
                  {"\x1b]11;rgb:0000/0000/0000\a"},
                  {Z}},
        ReplyCase{"osc_ended_by_st",
                  {"\x1b]10;rgb:ffff/ffff/ffff\x1b\\"},
                  {"\x1b]10;rgb:ffff/ffff/ffff\x1b\\"},
                  {}},
        ReplyCase{"dcs_capability", {"\x1bP1+r524742\x1b\\z"}, {"\x1bP1+r524742\x1b\\"}, {Z}},
        ReplyCase{"split_across_reads", {"\x1b_Gi=1", ";OK\x1b", "\\"}, {"\x1b_Gi=1;OK\x1b\\"}, {}},
        ReplyCase{"a_key_is_no_reply", {"\x1b[Az"}, {}, {console::extended(72), Z}},
        ReplyCase{"unknown_ss3_is_no_reply", {"\x1bOzq"}, {}, {plain('q')}},
        ReplyCase{"overlong_string_dropped",
                  {"\x1b_" + std::string(KeyDecoder::MAX_REPLY, 'a') + "\x1b\\z"},
                  {},
                  {Z}},
        ReplyCase{
            "broken_string_is_no_reply", {"\x1b_Gi=1\x1b[Bz"}, {}, {console::extended(80), Z}},
        // Answers in 8-bit controls, the bytes alone or as UTF-8 characters,
        // are answers in their 7-bit form.
        ReplyCase{"c1_csi_attributes", {"z\x9b?62c"}, {"\x1b[?62c"}, {Z}},
        ReplyCase{"c1_csi_as_utf8", {"\xc2\x9b?62;4cz"}, {"\x1b[?62;4c"}, {Z}},
        ReplyCase{"c1_csi_split", {"\x9b", "6;20;10", "t"}, {"\x1b[6;20;10t"}, {}},
        ReplyCase{"c1_dcs_and_st", {"\x90>|XTerm(390)\x9cz"}, {"\x1bP>|XTerm(390)\x1b\\"}, {Z}},
        ReplyCase{"c1_apc_ended_by_7bit_st", {"\x9fGi=31;OK\x1b\\"}, {"\x1b_Gi=31;OK\x1b\\"}, {}},
        ReplyCase{"c1_osc_ended_by_utf8_st",
                  {"\x9d"
                   "11;rgb:0/0/0\xc2\x9cz"},
                  {"\x1b]11;rgb:0/0/0\x1b\\"},
                  {Z}},
        // 0x9C inside a character of the string's text (U+011C) ends nothing.
        ReplyCase{
            "c1_st_byte_inside_text", {"\x1bP>|\xc4\x9c\x1b\\"}, {"\x1bP>|\xc4\x9c\x1b\\"}, {}},
        ReplyCase{"c1_ss3_key",
                  {"\x8f"
                   "A"},
                  {},
                  {console::extended(72)}},
        // Nobody asks for SOS or PM strings: they are read to their end
        // and dropped.
        ReplyCase{"c1_sos_and_pm_dropped",
                  {"z\x98"
                   "a\x9c\x9e"
                   "b\x9c"},
                  {},
                  {Z}},
        // ST's two bytes in place of 0x9C take the string past the bound.
        ReplyCase{"c1_string_past_the_bound_dropped",
                  {std::string("\x90").append(KeyDecoder::MAX_REPLY - 3, 'x').append("\x9cz")},
                  {},
                  {Z}},
        ReplyCase{"lone_c1_dropped",
                  {"a\x85\x9c\x84\xc2\x80"
                   "b"},
                  {},
                  {plain('a'), plain('b')}},
        // ESC P then a DCS at once: the string, not Alt+P and a string.
        ReplyCase{"c1_dcs_alone_is_no_alt_p", {"\x90"}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A CP437 terminal's bytes from 0x80 are its characters: 0x9B is a cent
// sign, not a CSI.
TEST(Replies, ACp437TerminalTypesItsHighBytes) {
    // Built here because decode() uses a default decoder, which would take 0x9B as a CSI and give
    // one reply instead of five keys.
    KeyDecoder d(true);
    d.feed("\x9b?62c");
    EXPECT_FALSE(d.has_reply());
    std::vector<PcKey> keys;
    while (d.has_key()) keys.push_back(d.pop());
    EXPECT_EQ(keys,
              (std::vector<PcKey>{plain(0x9B), plain('?'), plain('6'), plain('2'), plain('c')}));
}

TEST(Replies, TheOldestGoWhenNobodyTakesThem) {
    KeyDecoder d;
    // Six more than the queue holds, so the replies numbered 0 to 5 are pushed out and 6 is the
    // oldest left.
    const std::size_t sent = KeyDecoder::REPLIES + 6;
    for (std::size_t i = 0; i < sent; ++i) d.feed("\x1b[" + std::to_string(i) + "t");
    std::vector<std::string> kept;
    while (d.has_reply()) kept.push_back(d.pop_reply());
    // An assertion that stops the test, because front() and back() below need a non-empty vector.
    ASSERT_EQ(kept.size(), KeyDecoder::REPLIES);
    EXPECT_EQ(kept.front(), "\x1b[6t");
    EXPECT_EQ(kept.back(), "\x1b[" + std::to_string(sent - 1) + "t");
}

// Unlike replies, where the newest are kept, a full mouse queue keeps the earliest reports.
TEST(SgrMouse, ReportsBeyondTheBoundWaitForRoom) {
    KeyDecoder d;
    // Code 35 is motion without a button, and x counts up from 1, so the x of an event tells which
    // report it came from. The last ten find the queue full.
    for (std::size_t i = 0; i < KeyDecoder::TYPE_AHEAD + 10; ++i)
        d.feed("\x1b[<35;" + std::to_string(i + 1) + ";1M");
    std::size_t n = 0;
    int first_x = 0;
    while (d.has_mouse()) {
        const MouseEvent e = d.pop_mouse();
        // The post-increment makes this true for the first event only.
        if (n++ == 0) first_x = e.x;
    }
    EXPECT_EQ(n, KeyDecoder::TYPE_AHEAD);
    EXPECT_EQ(first_x, 1) << "the earliest reports are the ones kept";
    // The queue has just been emptied, so the next event out must be this press and not one of the
    // ten surplus motions.
    d.feed("\x1b[<0;2;3M");
    ASSERT_TRUE(d.has_mouse()) << "taken reports make room again";
    EXPECT_EQ(d.pop_mouse(), at(Kind::press, 0, 2, 3));
}

}  // namespace
