// The harness's terminal answers as a real one does: every request for its
// primary device attributes, even one split between two writes, and no
// other sequence; the replies given ahead of the first answer only; nothing
// at all when silent; and late, when its answers are held back.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "pty_session.h"

namespace {

using namespace std::chrono_literals;

constexpr auto WAIT = 10s;  // generous: only a hang runs into it

struct ScanCase {
    const char* name;
    std::vector<std::string> pieces;  // the output as the harness reads it
    int requests;
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

class Requests : public testing::TestWithParam<ScanCase> {};

TEST_P(Requests, AreCountedWhereverTheReadsSplitThem) {
    e2e::RequestScanner scanner;
    int found = 0;
    for (const std::string& piece : GetParam().pieces) found += scanner.feed(piece);
    EXPECT_EQ(found, GetParam().requests);
}

INSTANTIATE_TEST_SUITE_P(
    Harness, Requests,
    testing::Values(ScanCase{"plain", {"\x1b[c"}, 1}, ScanCase{"parameter_zero", {"\x1b[0c"}, 1},
                    ScanCase{"each_of_several", {"\x1b[c text \x1b[c\x1b[0c"}, 3},
                    ScanCase{"split_after_escape", {"\x1b", "[c"}, 1},
                    ScanCase{"split_before_final", {"\x1b[", "c"}, 1},
                    ScanCase{"split_in_parameter", {"\x1b[", "0", "c"}, 1},
                    ScanCase{"secondary_attributes", {"\x1b[>c\x1b[>0c"}, 0},
                    ScanCase{"tertiary_attributes", {"\x1b[=c"}, 0},
                    ScanCase{"other_parameter", {"\x1b[1c\x1b[?1c\x1b[0;1c"}, 0},
                    ScanCase{"intermediate", {"\x1b[ c"}, 0},
                    ScanCase{"letter_c_in_text", {"abc[c"}, 0},
                    ScanCase{"other_final_then_c", {"\x1b[2Jc"}, 0},
                    ScanCase{"cancelled",
                             {"\x1b[\x18"
                              "c"},
                             0},
                    ScanCase{"escape_restarts", {"\x1b[0\x1b[c"}, 1},
                    ScanCase{"inside_the_questions", {"\x1b[16t\x1bP+q5463\x1b\\\x1b[c"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The probe's writes: a request split between the first two, then the
// secondary and tertiary attributes' requests around a whole one.
const std::vector<std::string> WRITES = {"\x1b[", "c", "\x1b[>c\x1b[0c\x1b[=c"};
constexpr char REPLIES[] = "\x1bP1+r\x1b\\";

struct AnswerCase {
    const char* name;
    std::string answers;
    std::string device_attributes;  // empty: the harness's own
    bool silent;
    std::chrono::milliseconds delay;
    // What the probe read, ESC as ^[, before the q that ends it: the "-"
    // after each write but the last and the answers between.
    std::string read;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class Answers : public testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, ComeAsATerminalGivesThem) {
    const AnswerCase& c = GetParam();
    e2e::PtyOptions o;
    o.program = REPLY_PROBE_BIN;
    o.args = WRITES;
    o.cols = 200;
    o.answers = c.answers;
    if (!c.device_attributes.empty()) o.device_attributes = c.device_attributes;
    o.silent = c.silent;
    o.answer_delay = c.delay;
    e2e::PtySession app(o);
    // Each write read by the harness before the next is asked for: the
    // first request reaches it in two reads.
    std::size_t from = 0;
    for (const std::string& written : WRITES) {
        ASSERT_TRUE(app.wait_until(
            [&] { return app.output().find(written, from) != std::string::npos; }, WAIT))
            << "no " << testing::PrintToString(written) << " in "
            << testing::PrintToString(app.output());
        from = app.output().find(written, from) + written.size();
        if (&written != &WRITES.back()) app.send("-");
    }
    ASSERT_TRUE(app.wait_for_text_at(1, 1, c.read, WAIT)) << app.screen().dump();
    app.send("q");
    ASSERT_EQ(app.wait_exit(WAIT), 0);
    EXPECT_TRUE(app.wait_for_text_at(1, 1, c.read + "q ", WAIT)) << "more came than asked for\n"
                                                                 << app.screen().dump();
}

INSTANTIATE_TEST_SUITE_P(
    Harness, Answers,
    testing::Values(AnswerCase{"each_request", "", "", false, 0ms, "-^[[?62;22c-^[[?62;22c"},
                    AnswerCase{"replies_ahead_of_the_first", REPLIES, "\x1b[?63;4c", false, 0ms,
                               "-^[P1+r^[\\^[[?63;4c-^[[?63;4c"},
                    AnswerCase{"silent", REPLIES, "", true, 0ms, "--"},
                    // The second "-" is typed as soon as the first request has been
                    // read, a second before its answer is due.
                    AnswerCase{"held_back", REPLIES, "", false, 1000ms,
                               "--^[P1+r^[\\^[[?62;22c^[[?62;22c"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
