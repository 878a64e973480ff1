// The picture host's questions and what it makes of any answers, in any
// environment. The input: a byte of environment (the low four bits TERM's
// entry in TERMS, then TMUX set, STY set, the size in pixels known, COLORTERM
// set), a byte whose value modulo 4 forces no protocol, kitty, sixel or
// symbols, and the bytes the terminal sent: the first round's answers, up to
// and with DA1's, then the second round's.
//
// The answers are taken twice: cut by the key decoder and gathered as the
// terminal's ask() gathers them, round by round, and cut at every ESC and fed
// one by one, whatever their shape. Either way only a plausible cell and
// sixel limits within (0, SIXEL_MOST] are kept, kitty's graphics are taken
// only on a reply to image 31 saying OK, and the questions never hold an APC
// string inside tmux or GNU screen, nor anything but the device attributes
// for the Linux console and screen.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "console/terminal.h"
#include "stroller2/pc/term/term_probe.h"
#include "stroller2/pc/term/terminal_pictures.h"

namespace {

using pc::term::Protocol;

// A failed check names its line before the abort that the fuzzer reports.
void check(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "check failed at line %d of %s\n", line, __FILE__);
    std::abort();
}

// TERMs of real terminals and multiplexers, and near misses of the names
// the probe looks for.
constexpr const char* TERMS[16] = {"xterm-256color",
                                   "xterm",
                                   "xterm-kitty",
                                   "mlterm",
                                   "tmux-256color",
                                   "tmux",
                                   "screen",
                                   "screen.xterm-256color",
                                   "linux",
                                   "linux-16color",
                                   "",
                                   "dumb",
                                   "vt340",
                                   "xterm-kittyx",
                                   "wezterm",
                                   "foot"};

constexpr std::string_view APC = "\x1b_";
constexpr std::string_view KITTY_OK = "\x1b_Gi=31;OK\x1b\\";

bool has(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// The answers of the rounds as ask() gathers them: every reply the decoder
// cuts until DA1's answer (ESC [ ? ... c), which ends the round.
std::vector<console::Terminal::Answers> rounds_of(std::string_view bytes) {
    console::KeyDecoder decoder;
    std::vector<console::Terminal::Answers> rounds(1);
    auto take = [&] {
        while (decoder.has_reply()) {
            std::string reply = decoder.pop_reply();
            console::Terminal::Answers& round = rounds.back();
            if (reply.starts_with("\x1b[?") && reply.ends_with('c')) {
                round.device_attributes = std::move(reply);
                rounds.emplace_back();
            } else {
                round.replies.push_back(std::move(reply));
            }
        }
    };
    for (char c : bytes) {
        decoder.feed(static_cast<uint8_t>(c));
        take();
    }
    decoder.timeout();
    take();
    return rounds;
}

// The input cut at every ESC that does not end a string (ESC \ does), each
// piece a reply of any shape.
std::vector<std::string_view> cut_at_esc(std::string_view bytes) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= bytes.size(); ++i) {
        const bool ends = i == bytes.size() ||
                          (bytes[i] == '\x1b' && (i + 1 >= bytes.size() || bytes[i + 1] != '\\'));
        if (!ends) continue;
        pieces.push_back(bytes.substr(start, i - start));
        start = i;
    }
    return pieces;
}

// A reply that may say kitty's graphics were taken: an APC string for image
// 31 with an OK in it.
bool says_kitty_ok(std::string_view reply) {
    return reply.starts_with("\x1b_G") && has(reply, "i=31") && has(reply, ";OK");
}

// What any set of answers may hold, given the replies that were fed.
void check_answers(const pc::term::ProbeAnswers& a, const std::vector<std::string_view>& fed) {
    check(a.cell_w.has_value() == a.cell_h.has_value());
    if (a.cell_w) check(pc::term::plausible_cell(*a.cell_w, *a.cell_h));
    check(a.sixel_max_w.has_value() == a.sixel_max_h.has_value());
    if (a.sixel_max_w) {
        check(*a.sixel_max_w > 0 && *a.sixel_max_w <= pc::term::SIXEL_MOST);
        check(*a.sixel_max_h > 0 && *a.sixel_max_h <= pc::term::SIXEL_MOST);
    }
    bool kitty_ok = false, exact_ok = false, attributes = false;
    for (std::string_view r : fed) {
        kitty_ok = kitty_ok || says_kitty_ok(r);
        exact_ok = exact_ok || r == KITTY_OK;
        attributes = attributes || (r.starts_with("\x1b[?") && r.ends_with('c'));
    }
    if (a.kitty) check(kitty_ok);
    if (exact_ok) check(a.kitty);
    check(!a.answered || attributes);
    check((a.protocol() == Protocol::kitty) == a.kitty);
    if (!a.kitty) check((a.protocol() == Protocol::sixel) == a.sixel);
}

// The questions for an environment: inside tmux or GNU screen never an APC
// string, which they take as a title; for the Linux console and screen no
// question at all beside the attributes; with a protocol forced, neither
// XTVERSION nor kitty's query.
void check_questions(const pc::term::Environment& env, std::optional<Protocol> forced,
                     std::string_view q) {
    if (env.multiplexer() || env.gnu_screen()) check(!has(q, APC));
    if (env.linux_console() || env.gnu_screen()) check(q.empty());
    if (forced) check(!has(q, APC) && !has(q, "\x1b[>0q"));
    // Every question is a CSI or a kitty's APC string.
    for (std::size_t at = 0; at < q.size(); ++at)
        if (q[at] == '\x1b')
            check(q.substr(at).starts_with("\x1b[") || q.substr(at).starts_with(APC) ||
                  q.substr(at).starts_with("\x1b\\"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    pc::term::Environment env{.term = TERMS[data[0] & 15],
                              .tmux = (data[0] & 16) != 0,
                              .screen = (data[0] & 32) != 0,
                              .colorterm = (data[0] & 128) ? "truecolor" : ""};
    const bool pixels_known = (data[0] & 64) != 0;
    const int forced_code = data[1] % 4;
    const std::optional<Protocol> forced =
        forced_code == 0 ? std::nullopt
                         : std::optional<Protocol>(static_cast<Protocol>(forced_code - 1));
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    const std::optional<std::string> first = pc::term::first_questions(env, forced, pixels_known);
    if (first) check_questions(env, forced, *first);
    // COLORTERM says how colours go, nothing of what to ask.
    pc::term::Environment other = env;
    other.colorterm = env.colorterm.empty() ? "truecolor" : "";
    check(pc::term::first_questions(other, forced, pixels_known) == first);
    // A protocol forced with the pixels known leaves nothing to ask but
    // the sixel geometry and the keyboard protocol.
    if (forced == Protocol::symbols && pixels_known) check(!first || !has(*first, "\x1b[16t"));

    // As the host asks: the first round, then the second where it is owed.
    const std::vector<console::Terminal::Answers> rounds = rounds_of(bytes);
    pc::term::ProbeAnswers asked;
    std::vector<std::string_view> fed;
    auto take = [&](const console::Terminal::Answers& round) {
        asked.take(round);
        for (const std::string& r : round.replies) fed.push_back(r);
        if (round.device_attributes) fed.push_back(*round.device_attributes);
    };
    if (first) {
        take(rounds[0]);
        check(asked.answered == rounds[0].device_attributes.has_value());
        const std::string second = pc::term::second_questions(env, forced, asked);
        check_questions(env, forced, second);
        if (!second.empty()) {
            // Only kitty's query, to a terminal that answered and named
            // itself, and never to one whose TERM says kitty already.
            check(second.starts_with("\x1b_G") && second.ends_with("\x1b\\"));
            check(!forced && !env.multiplexer() && !env.kitty_by_name() && asked.answered);
            check(!asked.version.empty());
            if (rounds.size() > 1) take(rounds[1]);
        }
    }
    check_answers(asked, fed);

    // Every piece of the input fed as a reply, whatever its shape.
    pc::term::ProbeAnswers any;
    const std::vector<std::string_view> pieces = cut_at_esc(bytes);
    for (std::string_view piece : pieces) any.feed(piece);
    check_answers(any, pieces);
    check(pc::term::second_questions(env, forced, any).empty() || (!forced && !env.multiplexer()));
    return 0;
}
