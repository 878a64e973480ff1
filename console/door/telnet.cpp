/*
 * Strips telnet's own bytes from what the caller sends and escapes what the door sends back.
 * Decoding is a byte-at-a-time state machine whose state and pending verb live in the codec, so
 * each connection needs its own codec and its reads must be fed in order. Data and owed answers go
 * to separate strings, both appended to, and the caller must send the answers. Encoding and the
 * greeting keep no state.
 */
#include "console/door/telnet.h"

namespace console {

using namespace telnet;

namespace {

constexpr char GREETING[] = {
    static_cast<char>(IAC), static_cast<char>(WILL), static_cast<char>(OPT_ECHO),
    static_cast<char>(IAC), static_cast<char>(WILL), static_cast<char>(OPT_SGA),
    static_cast<char>(IAC), static_cast<char>(DO),   static_cast<char>(OPT_SGA),
    static_cast<char>(IAC), static_cast<char>(WILL), static_cast<char>(OPT_BINARY),
    static_cast<char>(IAC), static_cast<char>(DO),   static_cast<char>(OPT_BINARY)};

// The options the greeting asks for or offers: the other side's WILL or DO
// for them is its answer, which needs none.
bool we_do(uint8_t option) {
    return option == OPT_ECHO || option == OPT_SGA || option == OPT_BINARY;
}
// ECHO is missing here because only the door echoes: a client's WILL ECHO gets DONT ECHO.
bool they_may(uint8_t option) {
    return option == OPT_SGA || option == OPT_BINARY;
}

void append(std::string& out, uint8_t verb, uint8_t option) {
    out += static_cast<char>(IAC);
    out += static_cast<char>(verb);
    out += static_cast<char>(option);
}

}  // namespace

std::string_view TelnetCodec::greeting() {
    // The explicit length matters: OPT_BINARY is 0, so a C string would end after 11 of the 15
    // bytes.
    return {GREETING, sizeof GREETING};
}

void TelnetCodec::decode(std::string_view in, std::string& data, std::string& reply) {
    for (char c : in) {
        const auto b = static_cast<uint8_t>(c);
        switch (state_) {
            case State::cr:
                // Leaving this state first lets any other byte count as ordinary data, so CR CR
                // gives two Enters.
                state_ = State::data;
                if (b == '\n' || b == 0) break;  // CR LF and CR NUL: one Enter
                [[fallthrough]];
            case State::data:
                if (b == IAC) {
                    state_ = State::iac;
                } else {
                    data += c;
                    if (b == '\r') state_ = State::cr;
                }
                break;
            case State::iac:
                if (b == IAC) {
                    data += c;
                    state_ = State::data;
                } else if (b >= WILL) {
                    verb_ = b;
                    state_ = State::option;
                } else if (b == SB) {
                    state_ = State::sub;
                } else {
                    state_ = State::data;  // a command of its own: NOP, GA, AYT, ...
                }
                break;
            case State::option:
                // WONT and DONT get no answer, which avoids endless negotiation.
                if (verb_ == WILL && !they_may(b)) append(reply, DONT, b);
                if (verb_ == DO && !we_do(b)) append(reply, WONT, b);
                state_ = State::data;
                break;
            case State::sub:
                if (b == IAC) state_ = State::sub_iac;
                break;
            case State::sub_iac:
                // An escaped IAC IAC inside a subnegotiation doesn't end it.
                state_ = b == SE ? State::data : State::sub;
                break;
        }
    }
}

void TelnetCodec::encode(std::string_view data, std::string& out) {
    for (char c : data) {
        out += c;
        if (static_cast<uint8_t>(c) == IAC) out += c;
    }
}

}  // namespace console
