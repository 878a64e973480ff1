// The terminal host on a scripted terminal: what it asks and what it makes
// of the answers, what it sends when the picture changes (and when it does
// not), how it leaves, and the keys and mouse reports it hands the machine.
#include "stroller2/pc/term/term_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/scripted_terminal.h"
#include "protocol_name.h"
#include "stroller2/evntmngr.h"
#include "stroller2/pc/host.h"
#include "stroller2/pc/machine.h"
#include "stroller2/pc/term/terminal_pictures.h"
#include "support/print_name.h"

namespace {

using namespace std::chrono_literals;
using console::MouseEvent;
using console::PcKey;
using console::Terminal;
using pc::TermHost;
using pc::term::Protocol;
using pc::term::Rect;
using support::PrintTo;  // the cases with a name print as it

// The reply carries the id 31 that the query in KITTY_QUERY uses, and OK as its result.
constexpr std::string_view KITTY_OK = "\x1b_Gi=31;OK\x1b\\";
// Among the device attributes the 4 stands for sixel graphics. PLAIN_DA1 is a reply without it, so
// the two lead to different choices when nothing is forced.
constexpr std::string_view SIXEL_DA1 = "\x1b[?63;1;4;6c";
constexpr std::string_view PLAIN_DA1 = "\x1b[?62;1;6c";
constexpr Rect WHOLE_SOURCE{0, 0, pc::VGA_WIDTH, pc::VGA_HEIGHT};

// The bytes of the whole picture as each protocol sends it, the sixel
// colour registers with it when `palette`.
std::string whole_picture(Protocol protocol, const pc::term::Layout& layout, const pc::Machine& m,
                          bool palette) {
    // Sixel and symbols are sent in whole character cells, so the picture's output rectangle is
    // widened to the cells it touches. Kitty's picture is built from the layout alone and does not
    // use this.
    const Rect cells = pc::term::whole_cells(layout, pc::term::output_rect(layout, WHOLE_SOURCE));
    switch (protocol) {
        case Protocol::kitty:
            return pc::term::kitty_picture(layout, m, TermHost::IMAGE_ID);
        case Protocol::sixel:
            return pc::term::sixel_cells(layout, m, cells, palette);
        case Protocol::symbols:
            return pc::term::symbols_cells(layout, m, cells);
    }
    return {};
}

// A terminal of 100x40 cells of 8x16 pixels; the user types nothing for
// an hour after the keys a test gives.
class TermHostTest : public ::testing::Test {
  protected:
    console::ScriptedTerminal terminal;

    void SetUp() override {
        // The machine is one global object shared by all tests, so each starts from a fresh one;
        // otherwise keys, mouse state or pixels of an earlier test would leak into it.
        pc::machine() = pc::Machine{};
        terminal.set_size(Terminal::Cells{100, 40});
        terminal.set_cell_pixels(Terminal::CellPixels{8, 16});
    }

    // A scene of stripes in a grey ramp, as a mode 0x13 program leaves it.
    static void draw_scene() {
        pc::Machine& m = pc::machine();
        for (int i = 0; i < 256; ++i) {
            // Palette components have six bits, so i / 4 maps 0..255 onto 0..63. Index 200, for
            // instance, becomes {50, 13, 50}. Four neighbouring indices share one colour, which
            // matters when a test wants a change that can be seen.
            const auto v = static_cast<uint8_t>(i / 4);
            m.dac[static_cast<std::size_t>(i)] = {v, static_cast<uint8_t>(63 - v), v};
        }
        // Both x / 8 and y / 5 run from 0 to 39, so the picture uses the indices 0 to 78. A test
        // that changes a palette entry has to pick one of these to touch a colour on show.
        for (int y = 0; y < pc::VGA_HEIGHT; ++y)
            for (int x = 0; x < pc::VGA_WIDTH; ++x)
                m.vram[static_cast<std::size_t>(y * pc::VGA_WIDTH + x)] =
                    static_cast<uint8_t>((x / 8 + y / 5) % 256);
        // The pixels and the palette are written straight into the machine, so the changed rows
        // and the palette flag have to be set by hand before the next present.
        m.mark_rows(0, pc::VGA_HEIGHT);
        m.dac_changed = true;
    }

    // Mode 0x13 begun and its first scene shown, the terminal answering its
    // attributes and nothing else; what was sent so far is cleared.
    void show(TermHost& host) {
        // Only plain attributes are answered, so nothing here speaks for kitty or sixel. The tests
        // that call this give the host a protocol of their choice.
        terminal.answer_queries({std::string(PLAIN_DA1)});
        terminal.silence(1h);
        // A failed ASSERT leaves only this helper, not the test that called it, so that test runs
        // on with no scene shown.
        ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE)) << host.error();
        draw_scene();
        host.present();
        // After this, raw() holds only what the test itself causes, which lets the tests below
        // compare it for equality or for being empty.
        terminal.clear_raw();
    }

    // Each update goes out between these two marks. A test that compares with one such frame
    // therefore also checks that the update was sent once and in one piece.
    static std::string frame(const std::string& bytes) {
        return std::string(TermHost::FRAME_START) + bytes + std::string(TermHost::FRAME_END);
    }
};

// ---- the questions ---------------------------------------------------------

// A terminal of a known kind: it answers the questions it understands, each
// when it is asked, `delay` after the questions went out, and its
// attributes last (or, `silent`, nothing at all).
struct Model {
    const char* name;
    pc::term::Environment env;
    // The first string is looked for anywhere in the text of a round of questions; the second is
    // the reply given when it is found.
    std::vector<std::pair<std::string, std::string>> answers;  // question, reply
    std::string attributes;
    std::chrono::milliseconds delay{0};
    bool silent = false;
};

// Replaces the scripted answers by a model that looks at what was really asked. A reply the host
// did not ask for never arrives, so the choice the host makes shows which questions it put.
class ModelTerminal : public console::ScriptedTerminal {
  public:
    explicit ModelTerminal(const Model& model) : model_(model) {}

    Answers ask(std::string_view questions) override {
        // One entry for each call, so the size of the list is the number of rounds and not of
        // single questions.
        asked_.emplace_back(questions);
        // The questions are also recorded as output, followed by the request for the attributes,
        // so that raw() can be searched for sequences a terminal must not be sent.
        send_raw(std::string(questions) + "\x1b[c");
        Answers a;
        if (model_.silent) {
            // Only the first call to a silent terminal uses up the full waiting time on the
            // scripted clock; later ones come back at once with no replies and no attributes.
            if (!waited_out_) advance(ASK_BOUND);
            waited_out_ = true;
            return a;
        }
        // Replies are sorted by where their question stands in the round, so they come in the
        // order of asking, whatever order the model lists them in. A question at offset 4 is
        // answered before one at offset 20.
        std::vector<std::pair<std::size_t, std::string>> replies;
        for (const auto& [question, reply] : model_.answers)
            if (const std::size_t at = questions.find(question); at != std::string_view::npos)
                replies.emplace_back(at, reply);
        std::sort(replies.begin(), replies.end());
        for (auto& [at, reply] : replies) a.replies.push_back(std::move(reply));
        a.device_attributes = model_.attributes;
        // Time passes on the scripted clock only, so a delay of a second costs the test run
        // nothing.
        advance(model_.delay);
        return a;
    }
    const std::vector<std::string>& asked() const { return asked_; }

  private:
    Model model_;
    std::vector<std::string> asked_;
    bool waited_out_ = false;
};

// Only the start of the query, up to the comma after its id. The search in ask() thus finds it
// whatever further keys the host puts behind it.
constexpr std::string_view KITTY_QUERY = "\x1b_Gi=31,";
constexpr std::string_view KEY_FLAGS_QUERY = "\x1b[?u";
constexpr std::string_view VERSION_QUERY = "\x1b[>0q";
constexpr std::string_view SIXEL_GEOMETRY_QUERY = "\x1b[?2;1;0S";
constexpr std::string_view CELL_SIZE_QUERY = "\x1b[16t";

pc::term::Environment environment(const char* term, bool tmux = false, bool screen = false) {
    pc::term::Environment e;
    e.term = term;
    e.tmux = tmux;
    e.screen = screen;
    return e;
}

using Replies = std::vector<std::pair<std::string, std::string>>;

// An xterm that draws sixel: the 4 is among its attributes, and it answers the questions for
// version, largest sixel image and cell size. The delay is a parameter because LateAnswers uses
// the same terminal with slower replies.
Model xterm_vt340(std::chrono::milliseconds delay = {}) {
    Model m{"xterm_vt340", environment("xterm"), {}, "\x1b[?63;1;2;4;6;9;15;16;22;28c", delay};
    m.answers = {{std::string(VERSION_QUERY), "\x1bP>|XTerm(379)\x1b\\"},
                 {std::string(SIXEL_GEOMETRY_QUERY), "\x1b[?2;0;1000;1000S"},
                 {std::string(CELL_SIZE_QUERY), "\x1b[6;16;8t"}};
    return m;
}

// Every terminal here answers kitty's graphics query when asked: only
// those asked show which were.
std::vector<Model> make_models() {
    const std::pair<std::string, std::string> kitty_ok{std::string(KITTY_QUERY),
                                                       std::string(KITTY_OK)};
    const std::pair<std::string, std::string> key_flags{std::string(KEY_FLAGS_QUERY), "\x1b[?0u"};
    // Builds the reply to the version question: a device control string with >| before the name
    // and the string terminator after it.
    auto version = [](const char* name) {
        return std::pair<std::string, std::string>{std::string(VERSION_QUERY),
                                                   "\x1bP>|" + std::string(name) + "\x1b\\"};
    };
    std::vector<Model> all;
    // Appends one model with its delay at zero and silent off; the last entry has its silent flag
    // set after it was added.
    auto add = [&](const char* name, pc::term::Environment env, Replies answers,
                   const char* attributes) {
        Model m;
        m.name = name;
        m.env = std::move(env);
        m.answers = std::move(answers);
        m.attributes = attributes;
        all.push_back(std::move(m));
    };
    all.push_back(xterm_vt340());
    add("kitty", environment("xterm-kitty"), {kitty_ok, key_flags}, "\x1b[?62;c");
    add("wezterm", environment("xterm-256color"),
        {version("WezTerm 20240203-110809-5046fc22"), kitty_ok, key_flags}, "\x1b[?65;4;6;18;22c");
    add("ghostty", environment("xterm-ghostty"), {version("ghostty 1.1.3"), kitty_ok},
        "\x1b[?62;22c");
    add("foot", environment("foot"), {version("foot(1.16.2)"), kitty_ok, key_flags},
        "\x1b[?62;4;22c");
    // Names itself as none that takes kitty's graphics, so is not asked.
    add("vte", environment("xterm-256color"), {version("VTE(7600)"), kitty_ok}, "\x1b[?65;1;9c");
    add("tmux_in_kitty", environment("tmux-256color", true),
        {kitty_ok, key_flags, version("tmux 3.3a")}, "\x1b[?1;2;4c");
    add("screen", environment("screen.xterm-256color", false, true), {kitty_ok, key_flags},
        "\x1b[?1;2c");
    add("linux", environment("linux"), {kitty_ok}, "\x1b[?6c");
    add("silent", environment("xterm"), {}, "");
    all.back().silent = true;
    return all;
}

// Built once at the first call and kept to the end of the program, so the references that model()
// hands out stay valid.
const std::vector<Model>& models() {
    static const std::vector<Model> all = make_models();
    return all;
}

const Model& model(std::string_view name) {
    for (const Model& m : models())
        if (name == m.name) return m;
    // A misspelt name in the table of cases ends its test with an exception rather than running it
    // against some other terminal.
    throw std::invalid_argument(std::string(name));
}

// One terminal, the protocol forced on it if any, and what must follow: the protocol drawn, the
// number of rounds of questions, whether kitty's graphics query was in any of them, and whether
// the keys were switched to escaped reports.
struct ProbeCase {
    const char* terminal;
    std::optional<Protocol> forced;
    Protocol want;
    unsigned asks;
    bool kitty_asked;
    bool keys_escaped;
};

void PrintTo(const ProbeCase& c, std::ostream* os) {
    *os << c.terminal;
    if (c.forced) *os << " with " << name_of(*c.forced) << " chosen";
}

class Probe : public ::testing::TestWithParam<ProbeCase> {
  protected:
    void SetUp() override { pc::machine() = pc::Machine{}; }
};

// The host is given the model's environment along with its answers, and a single switch to the
// graphics mode runs the whole choice. The checks then look at both the result and the questions
// that led to it.
TEST_P(Probe, ChoosesFromWhatItAskedOnly) {
    const ProbeCase& c = GetParam();
    const Model& m = model(c.terminal);
    ModelTerminal terminal(m);
    terminal.set_size(Terminal::Cells{100, 40});
    terminal.set_cell_pixels(Terminal::CellPixels{8, 16});
    terminal.silence(1h);
    TermHost host(terminal, c.forced, m.env);
    ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE)) << host.error();
    EXPECT_EQ(host.layout().protocol, c.want);
    EXPECT_EQ(terminal.asked().size(), c.asks);
    // The query may stand in any round, so all rounds are searched; for wezterm and ghostty it can
    // only be in one of two.
    bool kitty_asked = false;
    for (const std::string& q : terminal.asked())
        kitty_asked = kitty_asked || q.find(KITTY_QUERY) != std::string::npos;
    EXPECT_EQ(kitty_asked, c.kitty_asked);
    // No APC string goes to a multiplexer (its pane's title) or a console.
    if (m.env.multiplexer() || m.env.linux_console()) {
        EXPECT_EQ(terminal.raw().find("\x1b_"), std::string::npos);
    }
    // Escaped key reports are expected where the model answers the key flags question and is
    // neither a multiplexer nor a console. Ghostty's model has no such answer and tmux's answer is
    // not to be used, so both stay with legacy reports.
    EXPECT_EQ(terminal.key_reports(), c.keys_escaped ? Terminal::KeyReports::every_key_escaped
                                                     : Terminal::KeyReports::legacy);
}

// With a protocol forced, the multiplexers and the console are asked nothing at all, while the
// other terminals still get one round. Foot answers kitty's query if asked, but its attributes
// offer sixel and the query is never put.
INSTANTIATE_TEST_SUITE_P(
    Terminals, Probe,
    ::testing::Values(ProbeCase{"xterm_vt340", std::nullopt, Protocol::sixel, 1, false, false},
                      ProbeCase{"kitty", std::nullopt, Protocol::kitty, 1, true, true},
                      // Named by its version in the first round, asked in a second.
                      ProbeCase{"wezterm", std::nullopt, Protocol::kitty, 2, true, true},
                      ProbeCase{"ghostty", std::nullopt, Protocol::kitty, 2, true, false},
                      ProbeCase{"foot", std::nullopt, Protocol::sixel, 1, false, true},
                      ProbeCase{"vte", std::nullopt, Protocol::symbols, 1, false, false},
                      ProbeCase{"tmux_in_kitty", std::nullopt, Protocol::sixel, 1, false, false},
                      ProbeCase{"screen", std::nullopt, Protocol::symbols, 1, false, false},
                      ProbeCase{"linux", std::nullopt, Protocol::symbols, 1, false, false},
                      ProbeCase{"silent", std::nullopt, Protocol::symbols, 1, false, false},
                      // A choice is drawn whatever the terminal says.
                      ProbeCase{"xterm_vt340", Protocol::kitty, Protocol::kitty, 1, false, false},
                      ProbeCase{"kitty", Protocol::sixel, Protocol::sixel, 1, false, true},
                      ProbeCase{"kitty", Protocol::symbols, Protocol::symbols, 1, false, true},
                      ProbeCase{"tmux_in_kitty", Protocol::symbols, Protocol::symbols, 0, false,
                                false},
                      ProbeCase{"screen", Protocol::sixel, Protocol::sixel, 0, false, false},
                      ProbeCase{"linux", Protocol::symbols, Protocol::symbols, 0, false, false}),
    [](const auto& i) {
        // A test's name must be unique in its suite and made of letters, digits and underscores. A
        // terminal that appears again with a forced protocol gets a suffix, such as
        // kitty_chosen_sixel.
        std::string n = i.param.terminal;
        if (i.param.forced) n += "_chosen_" + name_of(*i.param.forced);
        return n;
    });

// However late the answers come within the terminal's bound, they choose.
class LateAnswers : public ::testing::TestWithParam<int> {};

TEST_P(LateAnswers, StillChooseSixel) {
    // This fixture has no SetUp of its own, so the global machine is reset here.
    pc::machine() = pc::Machine{};
    const Model m = xterm_vt340(std::chrono::milliseconds(GetParam()));
    ModelTerminal terminal(m);
    terminal.set_size(Terminal::Cells{100, 40});
    terminal.set_cell_pixels(Terminal::CellPixels{8, 16});
    terminal.silence(1h);
    TermHost host(terminal, std::nullopt, m.env);
    ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE));
    EXPECT_EQ(host.layout().protocol, Protocol::sixel);
    // One round is enough: a slow reply must not make the host ask again.
    EXPECT_EQ(terminal.asked().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Milliseconds, LateAnswers, ::testing::Values(0, 250, 500, 1000));

TEST_F(TermHostTest, TheCellSizeAnsweredPlacesThePicture) {
    // With no cell size known from the system, the host has only the reply below to go by.
    terminal.set_cell_pixels(std::nullopt);
    terminal.answer_queries({"\x1b[6;20;10t", std::string(SIXEL_DA1)});
    terminal.silence(1h);
    TermHost host(terminal);
    ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE));
    // The reply gives the height before the width: 6;20;10 means cells 20 pixels high and 10 wide,
    // which is {100, 40, 10, 20} in the area's order of columns, rows, width and height.
    EXPECT_EQ(host.layout().area, (pc::term::Area{100, 40, 10, 20}));
    EXPECT_EQ(host.layout().scale, pc::term::fit(Protocol::sixel, host.layout().area).scale);
}

// The attributes offer sixel here, yet a picture in pixels cannot be fitted to the cells without
// their size, so the choice falls to symbols, which need none.
TEST_F(TermHostTest, WithoutACellSizeTheChoiceIsSymbols) {
    terminal.set_cell_pixels(std::nullopt);
    terminal.answer_queries({std::string(SIXEL_DA1)});
    terminal.silence(1h);
    TermHost host(terminal);
    ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE));
    EXPECT_EQ(host.layout().protocol, Protocol::symbols);
}

// A cell size no font has is none: kitty chosen shows the note, not a
// picture of overflowing pixels.
TEST_F(TermHostTest, ACellSizeBeyondAnyFontIsNone) {
    terminal.set_cell_pixels(std::nullopt);
    terminal.answer_queries({"\x1b[6;1000000;900000t", std::string(PLAIN_DA1)});
    terminal.silence(1h);
    TermHost host(terminal, Protocol::kitty);
    ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE));
    // A width of 0 is how the area says that the cell size is unknown. Since kitty was forced, the
    // host does not go over to symbols but counts the terminal as too small.
    EXPECT_EQ(host.layout().area.cell_w, 0);
    EXPECT_TRUE(host.layout().too_small());
}

// The largest sixel image the terminal says it draws bounds the picture:
// 220x80 cells of 6x13 hold scale 4, which xterm's default 1000 pixels do
// not; a terminal that says more than anyone draws is held to 8192.
TEST_F(TermHostTest, TheSixelGeometryAnsweredBoundsThePicture) {
    // The terminal is 220 * 6 = 1320 pixels wide. Scale 4 needs 4 * 320 = 1280 of them, more than
    // the default 1000, which leaves scale 3 with 960. Scale 5 would need 1600, so the larger
    // limits also end at 4.
    for (const auto& [reply, scale] : std::vector<std::pair<std::string, int>>{
             {"", 3}, {"\x1b[?2;0;2000;2000S", 4}, {"\x1b[?2;0;900000;900000S", 4}}) {
        // Each reply needs a terminal of its own, since a second host on the same one would find
        // its earlier output and answers.
        console::ScriptedTerminal t;
        t.set_size(Terminal::Cells{220, 80});
        t.set_cell_pixels(Terminal::CellPixels{6, 13});
        std::vector<std::string> answers;
        if (!reply.empty()) answers.push_back(reply);
        answers.emplace_back(SIXEL_DA1);
        t.answer_queries(answers);
        t.silence(1h);
        TermHost host(t);
        ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE));
        EXPECT_EQ(host.layout().protocol, Protocol::sixel);
        EXPECT_EQ(host.layout().scale, scale) << reply;
        EXPECT_LE(host.layout().area.sixel_max_w, 900000);
        if (reply.empty()) continue;
        // The whole frame stays within what the terminal draws.
        const Rect cells = pc::term::whole_cells(
            host.layout(), pc::term::output_rect(host.layout(), WHOLE_SOURCE));
        // Cells are 6 pixels wide here, so this is the width of the sixel image in pixels.
        EXPECT_LE(cells.w * 6, pc::term::SIXEL_MOST);
    }
}

// An answer to an earlier question (the colour probe's attributes, say)
// waiting among the replies says nothing of the pictures.
TEST_F(TermHostTest, AStaleAnswerDoesNotEndTheQuestions) {
    // These attributes belong to the question sent by hand on the next line, before the host
    // exists. They lack the 4 for sixel, so a host that took them for its own answer would settle
    // on symbols.
    terminal.answer_queries({std::string(PLAIN_DA1)});
    terminal.send_raw("\x1b[c");
    terminal.answer_queries({std::string(SIXEL_DA1)});
    terminal.silence(1h);
    TermHost host(terminal);
    ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE));
    EXPECT_EQ(host.layout().protocol, Protocol::sixel);
}

TEST_F(TermHostTest, NoTerminalSaysWhyAndSendsNothing) {
    // No size stands for output that is not a terminal. The host must fail before it writes
    // anything and before it leaves instructions for its exit.
    terminal.set_size(std::nullopt);
    TermHost host(terminal);
    EXPECT_FALSE(host.video_mode_changed(pc::VGA_MODE));
    EXPECT_NE(host.error().find("no terminal"), std::string::npos) << host.error();
    EXPECT_TRUE(terminal.raw().empty());
    EXPECT_FALSE(terminal.host_leaving());
}

TEST_F(TermHostTest, LateAnswersNeverBecomeKeys) {
    // Two of the replies come after the attributes, which normally close the answers. They still
    // have to be read as replies and not fall through to the keyboard.
    terminal.answer_queries(
        {"\x1b[6;16;8t", std::string(SIXEL_DA1), std::string(KITTY_OK), "\x1b[?2;0;1000;1000S"});
    terminal.push(PcKey{'x', 0});
    terminal.silence(1h);
    TermHost host(terminal);
    ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE));
    host.pump();
    // The word is the scan code 0x2D of the X key above the character 0x78. Nothing else may be in
    // the queue, so any byte of a reply read as a key would fail this.
    EXPECT_EQ(pc::machine().keyboard, (std::deque<uint16_t>{0x2D78}));
}

// ---- what goes out ----------------------------------------------------------

class Drawing : public TermHostTest, public ::testing::WithParamInterface<Protocol> {};

TEST_P(Drawing, AnUnchangedPictureSendsNothing) {
    TermHost host(terminal, GetParam());
    show(host);
    host.present();
    // Rows copied again with the same pixels are no change.
    pc::machine().mark_rows(40, 30);
    host.present();
    // Sleeping gives the host further chances to send something on its own, so the picture must
    // stay quiet over time as well.
    host.sleep_until(host.now() + 100ms);
    EXPECT_TRUE(terminal.raw().empty()) << terminal.raw().size() << " bytes";
}

TEST_P(Drawing, OnePixelSendsOnlyItsRectangle) {
    TermHost host(terminal, GetParam());
    show(host);
    pc::Machine& m = pc::machine();
    const pc::term::Layout& layout = host.layout();
    // A pixel the picture shows at every scale: under the output's 41st
    // column and 31st row.
    const Rect pixel{layout.map.column.at(40), layout.map.row.at(30), 1, 1};
    // Flipping with 0x55 changes bits above the lowest two, so the entry i / 4 changes with the
    // index and the new pixel really has another colour.
    m.vram[static_cast<std::size_t>(pixel.y * pc::VGA_WIDTH + pixel.x)] ^= 0x55;
    // Far more rows are marked than the one that changed. The host has to narrow them down to the
    // single pixel, or the exact comparison below fails.
    m.mark_rows(pixel.y - 5, 24);
    host.present();
    const Rect output = pc::term::output_rect(layout, pixel);
    std::string want;
    // Kitty can replace the exact rectangle of pixels, whereas sixel and symbols have to send the
    // whole cells around it. The sixel colour registers are still set from the first picture,
    // hence the false.
    switch (GetParam()) {
        case Protocol::kitty:
            want = pc::term::kitty_patch(layout, m, TermHost::IMAGE_ID, output);
            break;
        case Protocol::sixel:
            want = pc::term::sixel_cells(layout, m, pc::term::whole_cells(layout, output), false);
            break;
        case Protocol::symbols:
            want = pc::term::symbols_cells(layout, m, pc::term::whole_cells(layout, output));
            break;
    }
    EXPECT_EQ(terminal.raw(), frame(want));
    // And it is shown now: the same pixel again sends nothing.
    terminal.clear_raw();
    m.mark_rows(pixel.y, 1);
    host.present();
    EXPECT_TRUE(terminal.raw().empty());
}

TEST_P(Drawing, APaletteChangeSendsTheWholePicture) {
    TermHost host(terminal, GetParam());
    show(host);
    pc::Machine& m = pc::machine();
    // Index 9 is on show in the scene. No pixel is written and no row marked, so the palette flag
    // alone has to bring about the redraw, and for sixel the colour registers go out again with
    // the picture.
    m.dac[9] = {63, 0, 0};
    m.dac_changed = true;
    host.present();
    EXPECT_EQ(terminal.raw(), frame(whole_picture(GetParam(), host.layout(), m, true)));
}

TEST_P(Drawing, ANewSceneSendsTheWholePictureOnce) {
    TermHost host(terminal, GetParam());
    show(host);
    pc::Machine& m = pc::machine();
    // Every index goes up by one while the palette stays as it is, so the expected sixel bytes
    // carry no colour registers.
    for (uint8_t& p : m.vram) p = static_cast<uint8_t>(p + 1);
    m.mark_rows(0, pc::VGA_HEIGHT);
    host.present();
    EXPECT_EQ(terminal.raw(), frame(whole_picture(GetParam(), host.layout(), m, false)));
}

TEST_P(Drawing, AContinueDrawsEverythingAgain) {
    TermHost host(terminal, GetParam());
    show(host);
    // The stop falls within the sleep below, as when the user suspends the program and continues
    // it later. No pixel has changed, so whatever is sent comes from the continue.
    terminal.stop_during(0, 5s);
    host.sleep_until(host.now() + 50ms);
    const std::string& sent = terminal.raw();
    const pc::term::Layout& layout = host.layout();
    const pc::Machine& m = pc::machine();
    // Symbols are expected for all cells of the terminal, margins included. That is why only the
    // other two protocols need the black screen checked separately below.
    const std::string all_cells =
        pc::term::symbols_cells(layout, m, Rect{0, 0, layout.area.cols, layout.area.rows});
    switch (GetParam()) {
        // The picture is searched for within the output rather than compared with all of it,
        // because the host sends other things on a continue too.
        case Protocol::kitty:
            EXPECT_NE(sent.find(pc::term::kitty_picture(layout, m, TermHost::IMAGE_ID)),
                      std::string::npos);
            break;
        case Protocol::sixel:
            // The colour registers are set again: another program may have
            // changed them meanwhile.
            EXPECT_NE(
                sent.find(pc::term::sixel_cells(
                    layout, m,
                    pc::term::whole_cells(layout, pc::term::output_rect(layout, WHOLE_SOURCE)),
                    true)),
                std::string::npos);
            break;
        case Protocol::symbols:
            EXPECT_NE(sent.find(all_cells), std::string::npos);
            break;
    }
    if (GetParam() != Protocol::symbols) {
        EXPECT_NE(sent.find(pc::term::black_screen(layout.area)), std::string::npos);
    }
}

TEST_P(Drawing, AResizeFitsThePictureAgain) {
    TermHost host(terminal, GetParam());
    show(host);
    // The host has to notice the new size itself in pump(); no new mode is set and no row is
    // marked.
    terminal.set_size(Terminal::Cells{160, 60});
    host.pump();
    const pc::term::Area bigger{160, 60, 8, 16};
    EXPECT_EQ(host.layout().area, bigger);
    EXPECT_EQ(host.layout().scale, pc::term::fit(GetParam(), bigger).scale);
    EXPECT_NE(terminal.raw().size(), 0u);
    // Kitty keeps an image under its id until it is deleted, so the one in the old size has to be
    // removed explicitly.
    if (GetParam() == Protocol::kitty) {
        EXPECT_NE(terminal.raw().find(pc::term::kitty_delete(TermHost::IMAGE_ID)),
                  std::string::npos);
    }
}

TEST_P(Drawing, TooSmallShowsTheNoteUntilEnlarged) {
    TermHost host(terminal, GetParam());
    show(host);
    terminal.set_size(Terminal::Cells{30, 12});
    host.pump();
    EXPECT_TRUE(host.layout().too_small());
    EXPECT_NE(terminal.raw().find("stroller2 needs"), std::string::npos) << terminal.raw();
    // Nothing more while it stays small, however the picture changes.
    terminal.clear_raw();
    // Pixel 500 lies in row 1, at column 180, since 500 = 320 + 180. That is the one row marked on
    // the next line.
    pc::machine().vram[500] ^= 1;
    pc::machine().mark_rows(1, 1);
    host.sleep_until(host.now() + 100ms);
    EXPECT_TRUE(terminal.raw().empty());
    terminal.set_size(Terminal::Cells{100, 40});
    host.pump();
    EXPECT_FALSE(host.layout().too_small());
    // The note alone is short, so more than 1000 bytes shows that the picture itself came back.
    EXPECT_GT(terminal.raw().size(), 1000u);
}

TEST_P(Drawing, BackToTextTakesThePictureAway) {
    TermHost host(terminal, GetParam());
    show(host);
    // Meanwhile a stop or the end of the program takes it away too.
    ASSERT_TRUE(terminal.host_leaving());
    // A copy is needed, because going back to text clears what the terminal holds for leaving. The
    // same bytes must then be found in what was sent.
    const std::string leaving = *terminal.host_leaving();
    // The mouse is switched on first, so that the check for it being off after the mode change has
    // something to prove.
    pc::machine().mouse.read_by_program = true;
    host.pump();
    ASSERT_NE(terminal.mouse_reports(), Terminal::MouseReports::off);
    // The count is taken just before the change, as only an increase shows that the console was
    // asked to draw its own screen again.
    const unsigned redraws = terminal.redraws_asked();
    // Mode 3 is the text mode of 80 by 25, so the host has to hand the screen back.
    ASSERT_TRUE(host.video_mode_changed(3));
    EXPECT_NE(terminal.raw().find(leaving), std::string::npos);
    EXPECT_NE(leaving.find("\x1b[2J"), std::string::npos);
    const bool deletes =
        leaving.find(pc::term::kitty_delete(TermHost::IMAGE_ID)) != std::string::npos;
    EXPECT_EQ(deletes, GetParam() == Protocol::kitty);
    EXPECT_FALSE(terminal.host_leaving());
    EXPECT_EQ(terminal.mouse_reports(), Terminal::MouseReports::off);
    EXPECT_GT(terminal.redraws_asked(), redraws);
    EXPECT_FALSE(host.showing());
}

INSTANTIATE_TEST_SUITE_P(Protocols, Drawing,
                         ::testing::Values(Protocol::kitty, Protocol::sixel, Protocol::symbols),
                         [](const auto& i) { return name_of(i.param); });

// ---- keys ---------------------------------------------------------------------

struct KeyCase {
    const char* name;
    PcKey typed;  // as the console's decoder gives it
    // The word as the BIOS keyboard service returns it: the scan code in the high byte and the
    // character in the low one. 0x1E61 is the A key, 0x1E, with 'a', 0x61.
    uint16_t word;
};

class Keys : public TermHostTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, ArriveAsTheBiosWord) {
    TermHost host(terminal, Protocol::symbols);
    // The key is pushed before the host asks its questions, so it has to survive the reading of
    // the answers and reach the keyboard afterwards.
    terminal.push(GetParam().typed);
    show(host);
    host.pump();
    EXPECT_EQ(pc::machine().keyboard, (std::deque<uint16_t>{GetParam().word}));
}

using namespace console::scan;

// Extended keys have 0 as their character, so up is 0x4800. Shift changes only the low byte, as
// with 0x1E61 and 0x1E41, and control C keeps the scan code of its key in 0x2E03. A character with
// no key of its own, like 0x82, gets the scan code 0.
INSTANTIATE_TEST_SUITE_P(
    FromTheTerminal, Keys,
    ::testing::Values(KeyCase{"enter", console::plain(console::key::ENTER), 0x1C0D},
                      KeyCase{"up", console::extended(UP), 0x4800},
                      KeyCase{"left", console::extended(LEFT), 0x4B00},
                      KeyCase{"keypad_centre", console::extended(CENTER), 0x4C00},
                      KeyCase{"a", console::plain('a'), 0x1E61},
                      KeyCase{"shifted_a", console::plain('A'), 0x1E41},
                      KeyCase{"digit_the_walk_does_not_read", console::plain('7'), 0x0837},
                      KeyCase{"shifted_digit", console::plain('%'), 0x0625},
                      KeyCase{"space", console::plain(' '), 0x3920},
                      KeyCase{"escape", console::plain(console::key::ESC), 0x011B},
                      KeyCase{"backspace", console::plain(console::key::BACKSPACE), 0x0E08},
                      KeyCase{"tab", console::plain(console::key::TAB), 0x0F09},
                      KeyCase{"ctrl_c", console::plain(3), 0x2E03},
                      KeyCase{"f1", console::extended(F1), 0x3B00},
                      KeyCase{"ctrl_right", console::extended(CTRL_RIGHT), 0x7400},
                      KeyCase{"alt_x", console::extended(X), 0x2D00},
                      KeyCase{"cp437_e_acute", console::plain(0x82), 0x0082}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- the keypad -----------------------------------------------------------------

struct KeypadCase {
    const char* name;
    // This decides how a plain digit is read. Without the answer, the five digits the walk uses
    // count as keypad keys; with it, a plain digit is one of the main row.
    bool flags_answered;  // the terminal answered CSI ? u
    PcKey typed;          // as the console's decoder gives it
    uint16_t word;
};

class Keypad : public TermHostTest, public ::testing::WithParamInterface<KeypadCase> {};

TEST_P(Keypad, KeysAreTheKeypadsWhereTheyMayBe) {
    const KeypadCase& c = GetParam();
    std::vector<std::string> answers;
    // The flags have to come before the attributes, which are the last of the answers.
    if (c.flags_answered) answers.emplace_back("\x1b[?0u");
    answers.emplace_back(PLAIN_DA1);
    terminal.answer_queries(answers);
    terminal.push(c.typed);
    terminal.silence(1h);
    TermHost host(terminal, Protocol::symbols);
    ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE));
    host.pump();
    EXPECT_EQ(pc::machine().keyboard, (std::deque<uint16_t>{c.word}));
}

// The same '8' gives 0x4838 with the keypad's scan code 0x48, or 0x0938 with the main row's 0x09.
// The 9 is not among the walk's five digits and so stays 0x0A39 even without the flags.
INSTANTIATE_TEST_SUITE_P(Typed, Keypad,
                         ::testing::Values(
                             // Reported the old way a digit is a digit wherever it was typed: the
                             // walk's five are the keypad's, with NUM LOCK on.
                             KeypadCase{"up", false, console::plain('8'), 0x4838},
                             KeypadCase{"left", false, console::plain('4'), 0x4B34},
                             KeypadCase{"right", false, console::plain('6'), 0x4D36},
                             KeypadCase{"down", false, console::plain('2'), 0x5032},
                             KeypadCase{"centre", false, console::plain('5'), 0x4C35},
                             KeypadCase{"another_digit", false, console::plain('9'), 0x0A39},
                             KeypadCase{"arrow", false, console::extended(UP), 0x4800},
                             // Reported as kitty's keyboard protocol does, the keypad is told from
                             // the main row: each is itself.
                             KeypadCase{"keypad_up", true, PcKey{'8', UP}, 0x4838},
                             KeypadCase{"keypad_centre_num_lock_off", true,
                                        console::extended(CENTER), 0x4C00},
                             KeypadCase{"main_row_eight", true, console::plain('8'), 0x0938},
                             KeypadCase{"main_row_five", true, console::plain('5'), 0x0635}),
                         [](const auto& i) { return std::string(i.param.name); });

// The event manager reads the keypad's 8 as up and its 5 as the stop.
TEST_F(TermHostTest, TheKeypadWalksTheFigure) {
    terminal.answer_queries({std::string(PLAIN_DA1)});
    terminal.type("85246");
    terminal.silence(1h);
    TermHost host(terminal, Protocol::symbols);
    // getevent takes no host, so it reaches this one through the attachment, and the result is
    // held until the end of the test.
    const auto attached = pc::attach(host);
    ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE));
    // The expected events follow the typed digits one by one: 8 is up, 5 the stop, which arrives
    // as RBUTTON, 2 down, 4 left and 6 right.
    for (const int16_t want :
         {stroller2::UP, stroller2::RBUTTON, stroller2::DOWN, stroller2::LEFT, stroller2::RIGHT})
        EXPECT_EQ(stroller2::getevent(stroller2::KEYBOARD_EVENTS), want);
}

TEST_F(TermHostTest, KeyReportsLastAsLongAsTheWalk) {
    terminal.answer_queries({"\x1b[?1u", std::string(PLAIN_DA1)});
    terminal.silence(1h);
    TermHost host(terminal, Protocol::symbols);
    // Making the host changes nothing on the terminal yet; the key reports are switched on by the
    // graphics mode and switched back by the text mode.
    EXPECT_EQ(terminal.key_reports(), Terminal::KeyReports::legacy);
    ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE));
    EXPECT_EQ(terminal.key_reports(), Terminal::KeyReports::every_key_escaped);
    ASSERT_TRUE(host.video_mode_changed(3));
    EXPECT_EQ(terminal.key_reports(), Terminal::KeyReports::legacy);
}

// ---- colours ---------------------------------------------------------------------

struct ColourCase {
    const char* name;
    console::Colours screen;  // how the terminal's screen goes
    pc::term::Environment env;
    console::Colours want;
    // Only the beginning of the sequence. For 16 colours it is so short that the two longer forms
    // would match it as well, so for that case the exact comparison and the search for the other
    // forms carry the proof.
    const char* sgr;  // what a half block's colour starts with
};

class SymbolColours : public TermHostTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(SymbolColours, FollowTheTerminalsScreen) {
    const ColourCase& c = GetParam();
    terminal.set_colours(c.screen);
    TermHost host(terminal, Protocol::symbols, c.env);
    show(host);
    EXPECT_EQ(host.symbol_colours(), c.want);
    // A new scene in those colours, and in no others.
    pc::Machine& m = pc::machine();
    // Changing every pixel forces a full redraw, so the output is one frame whose colours can all
    // be checked.
    for (uint8_t& p : m.vram) p = static_cast<uint8_t>(p + 1);
    m.mark_rows(0, pc::VGA_HEIGHT);
    host.present();
    const std::string& sent = terminal.raw();
    const Rect cells =
        pc::term::whole_cells(host.layout(), pc::term::output_rect(host.layout(), WHOLE_SOURCE));
    EXPECT_EQ(sent, frame(pc::term::symbols_cells(host.layout(), m, cells, c.want)));
    EXPECT_NE(sent.find(c.sgr), std::string::npos);
    // Both long forms are looked for except the one the case expects. With 16 colours neither is
    // skipped, so neither may appear.
    for (const char* other : {"\x1b[38;2;", "\x1b[38;5;"})
        if (std::string_view(other) != c.sgr) {
            EXPECT_EQ(sent.find(other), std::string::npos);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, SymbolColours,
    ::testing::Values(
        ColourCase{"truecolor",
                   console::Colours::truecolor,
                   {},
                   console::Colours::truecolor,
                   "\x1b[38;2;"},
        ColourCase{"palette256",
                   console::Colours::palette256,
                   {},
                   console::Colours::palette256,
                   "\x1b[38;5;"},
        ColourCase{"ansi16", console::Colours::ansi16, {}, console::Colours::ansi16, "\x1b[3"},
        // The console chooses GNU screen's 256 for its screens; a choice
        // given on the command line stands there too.
        ColourCase{"screen_given_truecolor", console::Colours::truecolor,
                   environment("screen.xterm-256color", false, true), console::Colours::truecolor,
                   "\x1b[38;2;"},
        ColourCase{"tmux", console::Colours::truecolor, environment("tmux-256color", true),
                   console::Colours::truecolor, "\x1b[38;2;"}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- size ------------------------------------------------------------------------

// The dialogue runs in 80x24, and so do the symbols.
TEST_F(TermHostTest, SymbolsFitATerminalOf80x24) {
    // 80 by 24 is the exact limit: the same width with one row fewer, below, is already too small.
    terminal.set_size(Terminal::Cells{80, 24});
    TermHost host(terminal, Protocol::symbols);
    show(host);
    EXPECT_FALSE(host.layout().too_small());
    terminal.set_size(Terminal::Cells{80, 23});
    host.pump();
    EXPECT_TRUE(host.layout().too_small());
    EXPECT_NE(terminal.raw().find("needs an 80x24 terminal"), std::string::npos) << terminal.raw();
}

TEST_F(TermHostTest, ASixelLimitTooSmallForThePictureIsSaid) {
    // A limit of 200 by 200 pixels is narrower than the picture's 320 even at scale 1. The host
    // stays with sixel and says why nothing is drawn, with the limit in the note, rather than
    // turning to symbols.
    terminal.answer_queries({"\x1b[?2;0;200;200S", std::string(SIXEL_DA1)});
    terminal.silence(1h);
    TermHost host(terminal);
    ASSERT_TRUE(host.video_mode_changed(pc::VGA_MODE));
    EXPECT_EQ(host.layout().protocol, Protocol::sixel);
    EXPECT_TRUE(host.layout().too_small());
    EXPECT_NE(terminal.raw().find("sixel"), std::string::npos) << terminal.raw();
    EXPECT_NE(terminal.raw().find("200x200"), std::string::npos) << terminal.raw();
}

// ---- the mouse ----------------------------------------------------------------

struct MouseCase {
    const char* name;
    Protocol protocol;
    std::vector<MouseEvent> reports;
    // The motion left in the machine once all reports are in: to the right and downwards is
    // positive.
    int dx, dy;
    // The machine's bits are 1 for left, 2 for right and 4 for middle. The reports number the
    // buttons 0 left, 1 middle and 2 right, so the number is not simply the position of the bit.
    uint16_t buttons;
};

class MouseReports : public TermHostTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MouseReports, BecomeMotionAndButtons) {
    const MouseCase& c = GetParam();
    TermHost host(terminal, c.protocol);
    show(host);
    pc::Mouse& mouse = pc::machine().mouse;
    EXPECT_TRUE(mouse.installed);
    // Reports are asked for once the program reads the mouse.
    EXPECT_EQ(terminal.mouse_reports(), Terminal::MouseReports::off);
    // This stands for the program's first reading of the mouse. Until then the terminal keeps its
    // mouse to itself.
    mouse.read_by_program = true;
    host.pump();
    // Symbols know only which cell the pointer is in, so cells are enough there; the two pixel
    // protocols ask for the finer reports.
    EXPECT_EQ(terminal.mouse_reports(), c.protocol == Protocol::symbols
                                            ? Terminal::MouseReports::cells
                                            : Terminal::MouseReports::pixels);
    EXPECT_EQ(terminal.mouse_motion(), Terminal::MouseMotion::any);
    for (const MouseEvent& e : c.reports) terminal.push_mouse(e);
    host.pump();
    // At scale 2 a move from 300 to 310 is 10 / 2 = 5, and from 200 to 196 it is -2. A single
    // pixel is only half a step and is kept: two of them across give 1, while one down gives 0.
    // The first report has nothing to be measured from and adds no motion.
    EXPECT_EQ(mouse.motion_x, c.dx);
    EXPECT_EQ(mouse.motion_y, c.dy);
    EXPECT_EQ(mouse.buttons, c.buttons);
}

// Short names for the table below. The number after the kind is the button, with -1 for motion
// while none is held.
constexpr auto MOTION = MouseEvent::Kind::motion;
constexpr auto PRESS = MouseEvent::Kind::press;
constexpr auto RELEASE = MouseEvent::Kind::release;
constexpr auto WHEEL = MouseEvent::Kind::wheel;

// The kitty and sixel pictures are at scale 2 in this terminal: two of its
// pixels a picture pixel.
INSTANTIATE_TEST_SUITE_P(
    Reports, MouseReports,
    ::testing::Values(
        MouseCase{"first_report_only_places", Protocol::kitty, {{MOTION, -1, 300, 200}}, 0, 0, 0},
        MouseCase{"pixels_by_the_scale",
                  Protocol::kitty,
                  {{MOTION, -1, 300, 200}, {MOTION, -1, 310, 196}},
                  5,
                  -2,
                  0},
        MouseCase{"half_steps_add_up",
                  Protocol::sixel,
                  {{MOTION, -1, 300, 200}, {MOTION, -1, 301, 200}, {MOTION, -1, 302, 201}},
                  1,
                  0,
                  0},
        MouseCase{"cells_a_few_mickeys",
                  Protocol::symbols,
                  {{MOTION, -1, 40, 20}, {MOTION, -1, 41, 18}},
                  pc::term::MouseFollower::CELL_MICKEYS,
                  -2 * pc::term::MouseFollower::CELL_MICKEYS,
                  0},
        MouseCase{"left_held", Protocol::kitty, {{PRESS, 0, 300, 200}}, 0, 0, 1},
        MouseCase{"right_held", Protocol::kitty, {{PRESS, 2, 300, 200}}, 0, 0, 2},
        MouseCase{"middle_held", Protocol::symbols, {{PRESS, 1, 30, 20}}, 0, 0, 4},
        MouseCase{"pressed_and_let_go",
                  Protocol::kitty,
                  {{PRESS, 0, 300, 200}, {RELEASE, 0, 300, 200}},
                  0,
                  0,
                  0},
        MouseCase{
            "dragged", Protocol::kitty, {{PRESS, 2, 300, 200}, {MOTION, 2, 294, 200}}, -3, 0, 2},
        MouseCase{"wheel_is_no_button", Protocol::kitty, {{WHEEL, 0, 300, 200}}, 0, 0, 0}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
