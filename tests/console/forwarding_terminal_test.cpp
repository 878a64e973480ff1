// A decorator passes on every call it does not change: each reaches the
// wrapped terminal with its arguments, and what the wrapped terminal answers
// comes back. The call limits change only the screen, the keys, the waits and
// the output's bound; a door's program sees the rest of the terminal beneath.
#include "console/forwarding_terminal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "console/conio.h"
#include "console/door/call_limits.h"
#include "console/scripted_terminal.h"

namespace {

using console::CallLimits;
using console::Clock;
using console::Colours;
using console::ForwardingTerminal;
using console::LimitedTerminal;
using console::MouseEvent;
using console::PcKey;
using console::Screen;
using console::ScriptedTerminal;
using console::Terminal;
using namespace std::chrono_literals;

// The one instant the recorder's clock shows. Deadlines in the tables are written as offsets from
// it, so they print as small numbers of seconds.
const Clock::time_point T0 = Clock::time_point{} + 1h;

// Writes a deadline as whole seconds after T0, so T0 + 7s becomes "7s". An absent deadline becomes
// "none", which keeps it apart from "0s".
std::string at(std::optional<Clock::time_point> t) {
    if (!t) return "none";
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(*t - T0).count()) + "s";
}

// The screen's first row, without the blanks after it.
std::string title(const Screen& s) {
    std::string row = s.row_text(1);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased and the title is empty.
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

// Notes every call with its arguments, and answers with values that no
// default of Terminal's gives, so that an answer that comes back came from
// here.
class Recorder : public Terminal {
  public:
    // It has to be mutable because continues, drawn_over and colours are const and still add to
    // it.
    mutable std::vector<std::string> calls;  // the const calls are noted too

    // Only the first row goes into the record, which is enough to tell one test screen from
    // another.
    void present(const Screen& s) override { calls.push_back("present " + title(s)); }
    void present_last(const Screen& s) override { calls.push_back("present_last " + title(s)); }
    PcKey read_key() override {
        calls.push_back("read_key");
        // The two key reads answer with different keys, so a decorator that used one in place of
        // the other would be caught by the answer as well as by the record.
        return {'k', 0x25};
    }
    std::optional<PcKey> read_key_until(Clock::time_point deadline) override {
        calls.push_back("read_key_until " + at(deadline));
        return PcKey{'u', 0x16};
    }
    void set_output_deadline(std::optional<Clock::time_point> deadline) override {
        calls.push_back("set_output_deadline " + at(deadline));
    }
    // Time stands still here: however often the limits ask, they get T0, and a limit of ten
    // minutes always falls at T0 + 600 s.
    Clock::time_point now() override {
        calls.push_back("now");
        return T0;
    }
    void sleep_until(Clock::time_point deadline) override {
        calls.push_back("sleep_until " + at(deadline));
    }
    unsigned long continues() const override {
        calls.push_back("continues");
        // This count and the one from drawn_over differ, so passing one on as the other would
        // show.
        return 3;
    }
    unsigned long drawn_over() const override {
        calls.push_back("drawn_over");
        return 5;
    }
    void send_raw(std::string_view bytes) override {
        calls.push_back("send_raw " + std::string(bytes));
    }
    std::optional<CellPixels> cell_pixels() override {
        calls.push_back("cell_pixels");
        // Width and height are unequal, and differ from the size in cells, so swapped fields or a
        // swapped call cannot go unnoticed.
        return CellPixels{9, 17};
    }
    std::optional<Cells> size_in_cells() override {
        calls.push_back("size_in_cells");
        return Cells{132, 43};
    }
    void redraw_all_next() override { calls.push_back("redraw_all_next"); }
    void host_takes_screen(std::string leaving) override {
        calls.push_back("host_takes_screen " + leaving);
    }
    void host_gives_screen_back() override { calls.push_back("host_gives_screen_back"); }
    // The enumerators are noted by their numeric values, so reordering either enum changes the
    // text the tables expect.
    void set_mouse_reports(MouseReports reports, MouseMotion motion) override {
        calls.push_back("set_mouse_reports " + std::to_string(static_cast<int>(reports)) + " " +
                        std::to_string(static_cast<int>(motion)));
    }
    std::optional<MouseEvent> take_mouse() override {
        calls.push_back("take_mouse");
        return MouseEvent{MouseEvent::Kind::release, 2, 40, 12};
    }
    std::optional<std::string> take_reply() override {
        calls.push_back("take_reply");
        return "\x1b[?62c";
    }
    Answers ask(std::string_view questions) override {
        calls.push_back("ask " + std::string(questions));
        // The device attributes differ from the reply that take_reply gives, which tells the two
        // sources apart.
        return {{"reply"}, "\x1b[?64c"};
    }
    Colours colours() const override {
        calls.push_back("colours");
        return Colours::palette256;
    }
    void set_key_reports(KeyReports reports) override {
        calls.push_back("set_key_reports " + std::to_string(static_cast<int>(reports)));
    }
};

// The text goes to the first row, where title() looks for it when the screen reaches the recorder.
Screen titled(const char* title) {
    Screen s;
    s.write(title);
    return s;
}

// Prints the character and the scan code in decimal: {'k', 0x25} becomes "k/37".
std::string shown(const std::optional<PcKey>& k) {
    return k ? std::string(1, static_cast<char>(k->ch)) + "/" + std::to_string(k->scan) : "none";
}

// One call made through a decorator: what it gives back, as text ("" for
// nothing), and the call the wrapped terminal must have seen.
struct Call {
    const char* name;
    // Taking the base class lets the same entry run through either decorator. It also means that a
    // default argument is the one Terminal declares, since defaults follow the static type and not
    // the override.
    std::function<std::string(Terminal&)> make;
    // The complete record expected, not one call among several.
    std::string seen;
    std::string answer;
};

void PrintTo(const Call& c, std::ostream* os) {
    *os << c.name;
}

std::string text_of(const std::optional<Terminal::CellPixels>& p) {
    return p ? std::to_string(p->width) + "x" + std::to_string(p->height) : "none";
}

std::string text_of(const std::optional<Terminal::Cells>& c) {
    return c ? std::to_string(c->cols) + "x" + std::to_string(c->rows) : "none";
}

std::string text_of(const std::optional<MouseEvent>& e) {
    return e ? std::to_string(static_cast<int>(e->kind)) + " " + std::to_string(e->button) + " " +
                   std::to_string(e->x) + "," + std::to_string(e->y)
             : "none";
}

// The calls the limits change.
const Call LIMITED[] = {
    {"present", [](Terminal& t) { return t.present(titled("Menu")), std::string(); },
     "present Menu", ""},
    {"present_last", [](Terminal& t) { return t.present_last(titled("Bye")), std::string(); },
     "present_last Bye", ""},
    {"read_key", [](Terminal& t) { return shown(t.read_key()); }, "read_key", "k/37"},
    {"read_key_until", [](Terminal& t) { return shown(t.read_key_until(T0 + 7s)); },
     "read_key_until 7s", "u/22"},
    {"set_output_deadline",
     [](Terminal& t) { return t.set_output_deadline(T0 + 30s), std::string(); },
     "set_output_deadline 30s", ""},
    {"sleep_until", [](Terminal& t) { return t.sleep_until(T0 + 2s), std::string(); },
     "sleep_until 2s", ""},
};

// The calls the limits pass on as they are.
const Call UNLIMITED[] = {
    {"now", [](Terminal& t) { return at(t.now()); }, "now", "0s"},
    {"continues", [](Terminal& t) { return std::to_string(t.continues()); }, "continues", "3"},
    {"drawn_over", [](Terminal& t) { return std::to_string(t.drawn_over()); }, "drawn_over", "5"},
    {"send_raw", [](Terminal& t) { return t.send_raw("\x1bP"), std::string(); }, "send_raw \x1bP",
     ""},
    {"cell_pixels", [](Terminal& t) { return text_of(t.cell_pixels()); }, "cell_pixels", "9x17"},
    {"size_in_cells", [](Terminal& t) { return text_of(t.size_in_cells()); }, "size_in_cells",
     "132x43"},
    {"redraw_all_next", [](Terminal& t) { return t.redraw_all_next(), std::string(); },
     "redraw_all_next", ""},
    {"host_takes_screen", [](Terminal& t) { return t.host_takes_screen("leave"), std::string(); },
     "host_takes_screen leave", ""},
    {"host_gives_screen_back",
     [](Terminal& t) { return t.host_gives_screen_back(), std::string(); },
     "host_gives_screen_back", ""},
    {"set_mouse_reports",
     [](Terminal& t) {
         // The comma runs the void call and then yields an empty string, because each entry must
         // return text. The values pixels and any are noted as 2 and 1.
         return t.set_mouse_reports(Terminal::MouseReports::pixels, Terminal::MouseMotion::any),
                std::string();
     },
     "set_mouse_reports 2 1", ""},
    {"set_mouse_reports_by_default",
     [](Terminal& t) { return t.set_mouse_reports(Terminal::MouseReports::cells), std::string(); },
     "set_mouse_reports 1 0", ""},
    {"take_mouse", [](Terminal& t) { return text_of(t.take_mouse()); }, "take_mouse", "1 2 40,12"},
    {"take_reply", [](Terminal& t) { return t.take_reply().value_or("none"); }, "take_reply",
     "\x1b[?62c"},
    {"ask",
     [](Terminal& t) {
         const Terminal::Answers a = t.ask("\x1b]4;1;?\x1b\\");
         // at(0) throws when no reply came back, so a lost answer fails the test instead of
         // reading past the end of the vector.
         return a.replies.at(0) + " " + a.device_attributes.value_or("none");
     },
     "ask \x1b]4;1;?\x1b\\", "reply \x1b[?64c"},
    {"colours", [](Terminal& t) { return std::to_string(static_cast<int>(t.colours())); },
     "colours", std::to_string(static_cast<int>(Colours::palette256))},
    {"set_key_reports",
     [](Terminal& t) {
         return t.set_key_reports(Terminal::KeyReports::every_key_escaped), std::string();
     },
     "set_key_reports 1", ""},
};

class Forwarded : public testing::TestWithParam<Call> {};

// Each case starts with a fresh recorder, and the whole list is compared: a call that is
// swallowed, sent twice or accompanied by another fails just as one with wrong arguments does.
TEST_P(Forwarded, ReachesTheWrappedTerminal) {
    const Call& c = GetParam();
    Recorder inner;
    ForwardingTerminal outer(inner);
    // The call is made inside this check, so it must stay ahead of the look at inner.calls.
    EXPECT_EQ(c.make(outer), c.answer);
    EXPECT_EQ(inner.calls, std::vector<std::string>{c.seen});
}

// GoogleTest builds the test's name from this, so entries need unique names made of letters,
// digits and underscores.
std::string name_of(const testing::TestParamInfo<Call>& info) {
    return info.param.name;
}

// The plain decorator must pass on both tables, while the limits are held only to the second one.
INSTANTIATE_TEST_SUITE_P(LimitedCalls, Forwarded, testing::ValuesIn(LIMITED), name_of);
INSTANTIATE_TEST_SUITE_P(OtherCalls, Forwarded, testing::ValuesIn(UNLIMITED), name_of);

// A fixture of its own, because a TEST_P body runs for every table its fixture is instantiated
// with. Sharing Forwarded would put the calls that the limits change through this test too.
class PassedThroughTheLimits : public testing::TestWithParam<Call> {};

TEST_P(PassedThroughTheLimits, ReachTheTerminalBeneathAsTheyAre) {
    const Call& c = GetParam();
    Recorder inner;
    // Both limits lie well ahead of the frozen clock, so neither a warning nor the end of the call
    // can add to the record.
    LimitedTerminal limited(inner, CallLimits{1h, 10min});
    inner.calls.clear();  // the limits' clock and output bound, taken at the start
    EXPECT_EQ(c.make(limited), c.answer);
    EXPECT_EQ(inner.calls, std::vector<std::string>{c.seen});
}

INSTANTIATE_TEST_SUITE_P(OtherCalls, PassedThroughTheLimits, testing::ValuesIn(UNLIMITED), name_of);

// The output's bound that reaches the terminal beneath is the earlier of the
// one set from outside and the limits' own (here the end of the time left,
// ten minutes on).
struct Bound {
    const char* name;
    // An offset from T0; empty means that the caller sets no bound, which must not lift the
    // limits' own.
    std::optional<Clock::duration> outside;
    std::string reaches;
};

void PrintTo(const Bound& b, std::ostream* os) {
    *os << b.name;
}

class OutputBound : public testing::TestWithParam<Bound> {};

// The time left ends at 600 s. A caller's bound of 120 s is earlier and gets through, one of 1200
// s is cut to 600 s, and no bound at all still gives 600 s.
TEST_P(OutputBound, IsTheEarlierOfTheCallersAndTheLimits) {
    const Bound& b = GetParam();
    Recorder inner;
    LimitedTerminal limited(inner, CallLimits{10min, std::nullopt});
    // Drops what the constructor sent, so that the record holds just the bound that results from
    // the next call.
    inner.calls.clear();
    limited.set_output_deadline(b.outside ? std::optional(T0 + *b.outside) : std::nullopt);
    EXPECT_EQ(inner.calls, std::vector<std::string>{"set_output_deadline " + b.reaches});
}

INSTANTIATE_TEST_SUITE_P(Limits, OutputBound,
                         testing::Values(Bound{"Sooner", 2min, "120s"},
                                         Bound{"Later", 20min, "600s"},
                                         Bound{"None", std::nullopt, "600s"}),
                         [](const testing::TestParamInfo<Bound>& info) { return info.param.name; });

// The idle limit alone would put the bound at 300 s. The caller's 60 s is earlier and has to win
// again when the key makes the limits send a new bound.
TEST(OutputBound, SetFromOutsideOutlastsAKeyThatMovesTheIdleLimit) {
    Recorder inner;
    LimitedTerminal limited(inner, CallLimits{std::nullopt, 5min});
    limited.set_output_deadline(T0 + 1min);
    // Cleared after the bound was set, so the 60 s found below must have been sent because of the
    // key and cannot be left over from the line above.
    inner.calls.clear();
    limited.read_key();
    // Looks at the last call only, as reading the key leaves other entries in the record before
    // it.
    EXPECT_EQ(inner.calls.back(), "set_output_deadline 60s");
}

// A door's caller who suspends the program in the middle of a flash gets the
// rest of it at its own pace, as at home: the stop reaches the pauses through
// the limits.
TEST(ThroughTheLimits, AStopInAFlashKeepsTheStepsAfterItAtTheirLengths) {
    ScriptedTerminal inner;
    // Pauses count from 0, so the stop falls in the fourth of the nine.
    inner.stop_during(3, 10s);
    // An hour each is far beyond the 11.35 s this test takes, so the limits do not cut into the
    // flash.
    LimitedTerminal limited(inner, CallLimits{1h, 1h});
    const auto bound = console::bind(limited);
    for (int step = 0; step < 9; ++step) console::delay(150);
    // The stop is seen through the decorator. If continues() were not passed on, the pauses would
    // take the ten seconds for a late wake-up and try to catch up.
    EXPECT_EQ(limited.continues(), 1u);
    // Nine steps make 1350 ms, and the stop adds its ten seconds in full: 11350 ms. Had the steps
    // after it passed at once, the total would fall short by their five times 150 ms.
    EXPECT_EQ(inner.elapsed(), 9 * 150ms + 10s);
}

}  // namespace
