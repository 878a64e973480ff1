/*
 * Reads the stream once from front to back while modelling where the cursor is, and stops at the
 * first byte or sequence that breaks the rules. bbs_stream_fault() gives the bytes to a Checker,
 * whose run() judges characters, CR and LF itself and hands over to sequence() at an ESC. Both
 * move the shared offset `at` and update the same x, y and known. A false from either means fail()
 * has already stored the message, so an empty fault stands for a stream read to its end.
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

// x and y are 1-based and mean something only while known is true. A Checker serves one stream, as
// nothing resets its offset or its fault.
struct Checker {
    std::string_view in;
    std::size_t at = 0;
    bool known = false;
    int x = 1, y = 1;
    std::string fault;

    // Returns false so that a check can record its message and leave in one statement.
    bool fail(std::size_t where, const std::string& what) {
        fault = what + " at byte " + std::to_string(where);
        return false;
    }

    bool need_known(std::size_t where, const char* what) {
        if (known) return true;
        return fail(where, std::string(what) + " while the cursor's place depends on the terminal");
    }

    // ESC [ ... final, starting at the ESC.
    bool sequence() {
        const std::size_t start = at;
        if (at + 1 >= in.size() || in[at + 1] != '[')
            return fail(start, "an escape that is not a CSI sequence");
        at += 2;
        bool priv = false;
        if (at < in.size() && in[at] == '?') {
            priv = true;
            ++at;
        }
        // An omitted parameter stays apart from a written 0, since the defaults apply to the
        // omitted one alone. ESC [ ; 5 H gives {none, 5}, which reads as row 1, column 5.
        std::vector<std::optional<int>> params;
        std::optional<int> current;
        bool any = false;
        for (; at < in.size(); ++at) {
            const char c = in[at];
            if (c >= '0' && c <= '9') {
                current = current.value_or(0) * 10 + (c - '0');
                // Tested after each digit, so the value multiplied is at most 9999 and the result
                // at most 99999: a long run of digits cannot overflow the int.
                if (*current > 9999) return fail(start, "a parameter out of range");
                any = true;
            } else if (c == ';') {
                params.push_back(current);
                current.reset();
                any = true;
            } else {
                break;
            }
        }
        if (at >= in.size()) return fail(start, "a sequence cut short");
        // The last parameter has no semicolon to push it. `any` keeps ESC [ m at no parameters
        // rather than one omitted one, which the counts below depend on.
        if (any) params.push_back(current);
        const char final_byte = in[at++];
        const std::string text(in.substr(start + 1, at - start - 1));
        auto param = [&](std::size_t i, int fallback) {
            return i < params.size() && params[i] ? *params[i] : fallback;
        };

        if (priv) {
            if ((final_byte == 'h' || final_byte == 'l') && params.size() == 1 && param(0, 0) == 25)
                return true;
            return fail(start, "the private mode ESC " + text);
        }
        switch (final_byte) {
            case 'H': {
                if (params.size() > 2)
                    return fail(start, "ESC " + text + " with too many parameters");
                const int row = param(0, 1), col = param(1, 1);
                // A written 0 is not replaced by the default, so ESC [ 0 H is refused while ESC [
                // H goes to row 1, column 1.
                if (row < 1 || row > ROWS || col < 1 || col > COLUMNS)
                    return fail(start, "ESC " + text + " off the 80x25 screen");
                x = col;
                y = row;
                known = true;
                return true;
            }
            case 'A':
            case 'B':
            case 'C':
            case 'D': {
                if (params.size() > 1)
                    return fail(start, "ESC " + text + " with too many parameters");
                if (!need_known(start, ("ESC " + text).c_str())) return false;
                const int n = param(0, 1);
                if (n < 1) return fail(start, "ESC " + text + " moving by nothing");
                int nx = x, ny = y;
                if (final_byte == 'A') ny -= n;
                if (final_byte == 'B') ny += n;
                if (final_byte == 'C') nx += n;
                if (final_byte == 'D') nx -= n;
                // The target is checked rather than clamped: from column 78, ESC [ 3 C would reach
                // 81 and is a fault.
                if (nx < 1 || nx > COLUMNS || ny < 1 || ny > ROWS)
                    return fail(start, "ESC " + text + " past the screen's edge");
                x = nx;
                y = ny;
                return true;
            }
            case 'J':
                if (params.size() != 1 || param(0, 0) != 2)
                    return fail(start,
                                "ESC " + text + ": only ESC [ 2 J erases the display everywhere");
                known = false;
                return true;
            case 'K':
                if (params.size() > 1 || param(0, 0) != 0)
                    return fail(start,
                                "ESC " + text + ": only erase to the end of the line is common");
                // Erasing leaves the cursor where it is, but what is erased starts there, so the
                // place has to be known.
                return need_known(start, "ESC [ K");
            case 'm':
                if (params.empty()) return true;
                // An omitted parameter counts as 0, the reset, so ESC [ 1 ; ; 31 m passes as 1, 0,
                // 31.
                for (std::size_t i = 0; i < params.size(); ++i)
                    if (!allowed_sgr(param(i, 0)))
                        return fail(start,
                                    "SGR " + std::to_string(param(i, 0)) + " in ESC " + text);
                return true;
            default:
                return fail(start, "the sequence ESC " + text);
        }
    }

    bool run() {
        while (at < in.size()) {
            // Unsigned, because with a signed char the bytes 0x80-0xFF would be negative and be
            // taken for control bytes below.
            const auto b = static_cast<uint8_t>(in[at]);
            if (b == 0x1B) {
                if (!sequence()) return false;
                // sequence() has already moved `at` past the final byte; the increment at the
                // loop's end would skip one more.
                continue;
            }
            if (b == '\r') {
                if (!need_known(at, "a carriage return")) return false;
                x = 1;
            } else if (b == '\n') {
                // A line feed moves down and keeps the column; it takes a carriage return to go
                // back to column 1.
                if (!need_known(at, "a line feed")) return false;
                if (y == ROWS) return fail(at, "a line feed on the last row (the screen scrolls)");
                ++y;
            } else if (b < 0x20 || b == 0x7F) {
                return fail(at, "the control byte " + std::to_string(b));
            } else {
                if (!need_known(at, "a character")) return false;
                // Tested before the column 80 case, which would otherwise accept the corner cell
                // and merely forget the cursor.
                if (x == COLUMNS && y == ROWS)
                    return fail(at, "a character in the bottom-right cell (the screen scrolls)");
                if (x == COLUMNS) {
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
    c.run();
    return c.fault;
}

}  // namespace e2e
