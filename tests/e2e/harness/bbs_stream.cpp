/*
 * Walks a byte stream once, front to back, and stops at the first thing the rules forbid. The run
 * loop handles plain and control bytes itself and gives each ESC to the sequence reader, which
 * parses it in full before a handler judges it. Handlers and loop share one read position and one
 * modelled cursor, so whether a byte is accepted depends on what came before it. Nothing is drawn:
 * only the cursor's place is tracked, and the result is a message that is empty for a good stream.
 */
#include "bbs_stream.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace e2e {

namespace {

constexpr int COLUMNS = 80;
constexpr int ROWS = 25;

bool allowed_sgr(int p) {
    return p == 0 || p == 1 || p == 5 || (p >= 30 && p <= 37) || (p >= 40 && p <= 47);
}

// One pass over one stream: a Checker is not reset, so each check needs a new one. The bytes are
// only viewed and must outlive it.
struct Checker {
    std::string_view in;
    std::size_t at = 0;
    // While this is false, x and y are stale; whatever reads them must go through need_known
    // first.
    bool known = false;
    int x = 1, y = 1;
    std::string fault;

    // Returns false so that callers can report and stop in one statement. A second call would
    // overwrite the message, so every caller must return at once to keep the first fault.
    bool fail(std::size_t where, const std::string& what) {
        fault = what + " at byte " + std::to_string(where);
        return false;
    }

    bool need_known(std::size_t where, const char* what) {
        if (known) return true;
        return fail(where, std::string(what) + " while the cursor's place depends on the terminal");
    }

    // A CSI sequence as read: ESC [ ? params final.
    struct Csi {
        std::size_t start = 0;  // where its ESC is
        bool priv = false;
        std::vector<std::optional<int>> params;
        char final_byte = 0;
        std::string text;  // all after the ESC, for the messages
        // A parameter left empty and one not sent at all both give the fallback.
        int param(std::size_t i, int fallback) const {
            return i < params.size() && params[i] ? *params[i] : fallback;
        }
    };

    // Reads ESC [ ... final, starting at the ESC; nothing where it is not
    // one, with the fault said.
    std::optional<Csi> read_csi() {
        Csi c;
        c.start = at;
        if (at + 1 >= in.size() || in[at + 1] != '[') {
            fail(c.start, "an escape that is not a CSI sequence");
            return std::nullopt;
        }
        at += 2;
        if (at < in.size() && in[at] == '?') {
            c.priv = true;
            ++at;
        }
        std::optional<int> current;
        bool any = false;
        for (; at < in.size(); ++at) {
            const char ch = in[at];
            if (ch >= '0' && ch <= '9') {
                current = current.value_or(0) * 10 + (ch - '0');
                // Tested after every digit, so the value never gets near int overflow, however
                // long the run of digits.
                if (*current > 9999) {
                    fail(c.start, "a parameter out of range");
                    return std::nullopt;
                }
                any = true;
            } else if (ch == ';') {
                c.params.push_back(current);
                current.reset();
                any = true;
            } else {
                break;
            }
        }
        if (at >= in.size()) {
            fail(c.start, "a sequence cut short");
            return std::nullopt;
        }
        // Keeps the last parameter, even an empty one after a semicolon: "ESC [ 5 ; H" gives 5 and
        // an empty one, so row 5, column 1. "ESC [ H" leaves the list empty.
        if (any) c.params.push_back(current);
        // Leaves the read position just past the sequence. Any byte is taken as final here;
        // sequence() refuses those it does not know.
        c.final_byte = in[at++];
        c.text = std::string(in.substr(c.start + 1, at - c.start - 1));
        return c;
    }

    // ESC [ row ; col H: the cursor's place known from here on.
    bool cursor_to(const Csi& c) {
        if (c.params.size() > 2)
            return fail(c.start, "ESC " + c.text + " with too many parameters");
        const int row = c.param(0, 1), col = c.param(1, 1);
        if (row < 1 || row > ROWS || col < 1 || col > COLUMNS)
            return fail(c.start, "ESC " + c.text + " off the 80x25 screen");
        x = col;
        y = row;
        known = true;
        return true;
    }

    // ESC [ n A, B, C or D: from a known place, and not off the screen.
    bool cursor_by(const Csi& c) {
        if (c.params.size() > 1)
            return fail(c.start, "ESC " + c.text + " with too many parameters");
        if (!need_known(c.start, ("ESC " + c.text).c_str())) return false;
        const int n = c.param(0, 1);
        // A missing count means 1, but a written 0 is a fault.
        if (n < 1) return fail(c.start, "ESC " + c.text + " moving by nothing");
        int nx = x, ny = y;
        if (c.final_byte == 'A') ny -= n;
        if (c.final_byte == 'B') ny += n;
        if (c.final_byte == 'C') nx += n;
        if (c.final_byte == 'D') nx -= n;
        if (nx < 1 || nx > COLUMNS || ny < 1 || ny > ROWS)
            return fail(c.start, "ESC " + c.text + " past the screen's edge");
        x = nx;
        y = ny;
        return true;
    }

    bool sgr(const Csi& c) {
        // An empty parameter counts as 0, and "ESC [ m" with no parameters passes without a test.
        for (std::size_t i = 0; i < c.params.size(); ++i)
            if (!allowed_sgr(c.param(i, 0)))
                return fail(c.start, "SGR " + std::to_string(c.param(i, 0)) + " in ESC " + c.text);
        return true;
    }

    // ESC [ ... final, starting at the ESC.
    bool sequence() {
        const std::optional<Csi> read = read_csi();
        if (!read) return false;
        const Csi& c = *read;
        if (c.priv) {
            if ((c.final_byte == 'h' || c.final_byte == 'l') && c.params.size() == 1 &&
                c.param(0, 0) == 25)
                return true;
            return fail(c.start, "the private mode ESC " + c.text);
        }
        switch (c.final_byte) {
            case 'H':
                return cursor_to(c);
            case 'A':
            case 'B':
            case 'C':
            case 'D':
                return cursor_by(c);
            case 'J':
                if (c.params.size() != 1 || c.param(0, 0) != 2)
                    return fail(c.start,
                                "ESC " + c.text + ": only ESC [ 2 J erases the display everywhere");
                known = false;
                return true;
            case 'K':
                if (c.params.size() > 1 || c.param(0, 0) != 0)
                    return fail(c.start,
                                "ESC " + c.text + ": only erase to the end of the line is common");
                // Erasing does not move the cursor, so its place stays known.
                return need_known(c.start, "ESC [ K");
            case 'm':
                return sgr(c);
            default:
                return fail(c.start, "the sequence ESC " + c.text);
        }
    }

    bool run() {
        while (at < in.size()) {
            // Unsigned, because bytes from 0x80 up could be negative as char and would then look
            // like control bytes.
            const auto b = static_cast<uint8_t>(in[at]);
            if (b == 0x1B) {
                if (!sequence()) return false;
                // sequence() has already moved past the final byte, so the increment below must be
                // skipped.
                continue;
            }
            if (b == '\r') {
                if (!need_known(at, "a carriage return")) return false;
                x = 1;
            } else if (b == '\n') {
                if (!need_known(at, "a line feed")) return false;
                if (y == ROWS) return fail(at, "a line feed on the last row (the screen scrolls)");
                ++y;
            } else if (b < 0x20 || b == 0x7F) {
                return fail(at, "the control byte " + std::to_string(b));
            } else {
                if (!need_known(at, "a character")) return false;
                // Must come before the plain column 80 test, which would accept this cell too.
                if (x == COLUMNS && y == ROWS)
                    return fail(at, "a character in the bottom-right cell (the screen scrolls)");
                if (x == COLUMNS) {
                    // The character itself is fine, what follows may not be: after "ESC [ 1 ; 80
                    // H" (7 bytes without the spaces) and "A" at byte 7, a carriage return is
                    // reported at byte 8.
                    known = false;
                } else {
                    ++x;
                }
            }
            ++at;
        }
        return true;
    }
};

}  // namespace

std::string bbs_stream_fault(std::string_view bytes) {
    Checker c;
    c.in = bytes;
    // The result can be ignored: run() is false exactly when fault has been filled.
    c.run();
    return c.fault;
}

}  // namespace e2e
