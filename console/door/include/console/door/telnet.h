#pragma once
// The telnet layer of a door that talks to its caller's socket itself. Pure:
// bytes in, bytes out, no I/O.
//
// Received bytes lose everything that is telnet's own: commands (IAC and
// its byte), option negotiation (IAC WILL/WONT/DO/DONT and the option) and
// subnegotiations (IAC SB ... IAC SE), whole even when split across reads.
// IAC IAC is the data byte 0xFF. Enter as telnet clients send it (CR LF or
// CR NUL) becomes one CR. An option the other side asks for and the door
// does not speak is refused (DONT or WONT), as the protocol wants, so that
// no client waits for an answer.
//
// Sent data has every 0xFF doubled (IAC IAC): in CP437 it is a character
// (the non-breaking blank), not the start of a command.
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

namespace telnet {
inline constexpr uint8_t SE = 240;
inline constexpr uint8_t NOP = 241;
inline constexpr uint8_t SB = 250;
inline constexpr uint8_t WILL = 251;
inline constexpr uint8_t WONT = 252;
inline constexpr uint8_t DO = 253;
inline constexpr uint8_t DONT = 254;
inline constexpr uint8_t IAC = 255;

inline constexpr uint8_t OPT_BINARY = 0;
inline constexpr uint8_t OPT_ECHO = 1;
inline constexpr uint8_t OPT_SGA = 3;  // suppress go-ahead
// (OPT_: termios.h has an ECHO of its own)
}  // namespace telnet

class TelnetCodec {
  public:
    // What the door says first: it echoes, it and the caller send without
    // go-aheads, and both send 8-bit data. A client then sends each key as
    // it is typed instead of whole lines, and no byte loses its top bit.
    static std::string_view greeting();

    // Appends the data in `in` to `data` and any answer the other side is
    // owed to `reply`.
    void decode(std::string_view in, std::string& data, std::string& reply);

    // Appends `data` to `out` with every 0xFF doubled.
    static void encode(std::string_view data, std::string& out);

  private:
    enum class State { data, cr, iac, option, sub, sub_iac };
    State state_ = State::data;
    uint8_t verb_ = 0;  // WILL, WONT, DO or DONT awaiting its option
};

}  // namespace console
