#pragma once
// Turns the bytes a terminal sends for key presses into PC keys. Pure: the
// caller feeds whatever bytes a read returned (a sequence may be split across
// reads) and calls timeout() when no byte followed a pending one in time,
// which tells a lone Esc from the start of a sequence.
//
// Understood: the cursor, editing and function keys of xterm (CSI and SS3),
// VT220 (ESC [ n ~), the Linux console (ESC [ [ A..E, ESC [ G), rxvt
// (ESC [ 7 ~, ESC [ 11 ~ ...), screen and tmux; Alt with a letter or digit
// (ESC and the key) as the PC's Alt scan codes; the arrows with Shift, Ctrl
// or Alt as the PC gives them (xterm's ESC [ 1 ; 5 A and its older
// ESC [ 5 A and ESC O 5 A, rxvt's ESC [ a and ESC O a, and ESC before any
// arrow for Alt); UTF-8 text as CP437. Sequences not in the tables (other
// modified keys, mouse reports, paste markers, a terminal's answers to
// questions, DCS, APC and OSC strings among them) are never keys: xterm's
// SGR mouse reports (modes 1006 and 1016) become mouse events, and every
// other CSI that is no key and every control string a reply, each in a
// bounded queue of its own beside the keys; the rest is dropped whole;
// characters without a CP437 form and invalid UTF-8 are dropped. The 8-bit
// controls (C1, 0x80-0x9F, alone or as UTF-8) are never keys: an answer
// sent with 8-bit CSI, SS3, DCS, OSC, APC and ST is read as its 7-bit form
// and kept so, and any other C1 byte is dropped. A decoder
// for a CP437 terminal takes every byte from 0x80 up as the CP437 character
// it is, and takes Enter as telnet clients send it (CR LF or CR NUL) as one
// key.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console/keys.h"

namespace console {

class KeyDecoder {
  public:
    // How long a pending Esc waits for the rest of a sequence.
    static constexpr std::chrono::milliseconds ESC_WAIT{50};
    // The most keys kept waiting for the program: far more than anyone types
    // ahead, or pastes into a form. A reader stops reading at the bound, so
    // the rest waits in the kernel's buffers (and holds back a sender that
    // keeps on) instead of in memory.
    static constexpr std::size_t TYPE_AHEAD = 4096;

    explicit KeyDecoder(bool cp437_input = false) : cp437_(cp437_input) {}

    void feed(uint8_t byte);
    void feed(std::string_view bytes);

    // Bytes of an unfinished sequence or character wait for more.
    bool pending() const { return state_ != State::ground; }
    // No byte followed in time: a lone Esc becomes the Esc key, anything
    // else unfinished is dropped.
    void timeout();

    bool has_key() const { return !keys_.empty(); }
    // How many more bytes may be fed with the queue kept at TYPE_AHEAD (a
    // byte makes one key, now and then two).
    std::size_t room() const { return keys_.size() < TYPE_AHEAD ? TYPE_AHEAD - keys_.size() : 0; }
    // The oldest decoded key; requires has_key().
    PcKey pop();

    // Mouse reports, oldest first, at most TYPE_AHEAD kept (later ones are
    // dropped until some are taken); pop_mouse() requires has_mouse().
    bool has_mouse() const { return !mouse_.empty(); }
    MouseEvent pop_mouse();

    // What the terminal sent that is no key and no mouse report, each whole
    // from its ESC (a CSI, or a DCS, APC or OSC string with its end): the
    // answers to questions a host asked. At most REPLIES are kept, each up to
    // MAX_REPLY bytes; a longer one is dropped, and when the queue is full the
    // oldest goes. pop_reply() requires has_reply().
    static constexpr std::size_t REPLIES = 64;
    static constexpr std::size_t MAX_REPLY = 4096;
    bool has_reply() const { return !replies_.empty(); }
    std::string pop_reply();

  private:
    // esc_esc: two ESCs, which are Alt and an arrow if one follows.
    // dcs_start: ESC P, which is Alt+P unless a string follows at once;
    // dcs, dcs_esc: a control string (DCS, APC or OSC) up to its ST
    // (ESC \), or for an OSC its BEL.
    enum class State {
        ground,
        esc,
        esc_esc,
        csi,
        csi_linux,
        ss3,
        x10_mouse,
        utf8,
        dcs_start,
        dcs,
        dcs_esc
    };

    // Each state's reader, and whether the bytes read in it are kept as the
    // raw form of a reply; feed() looks the state up here.
    struct StateRow {
        void (KeyDecoder::*read)(uint8_t);
        bool keeps_raw;
    };
    static const StateRow STATES[];

    void ground_byte(uint8_t byte);
    void continue_utf8(uint8_t byte);
    void read_esc(uint8_t byte);
    void read_esc_esc(uint8_t byte);
    void read_csi(uint8_t byte);
    void read_csi_linux(uint8_t byte);
    void read_ss3(uint8_t byte);
    void read_x10_mouse(uint8_t byte);
    void read_string(uint8_t byte);
    void read_string_esc(uint8_t byte);

    void begin_sequence(uint8_t introducer, State next);
    void begin_string(uint8_t introducer, State next);
    void begin_utf8(uint8_t lead);
    void extend_sequence(uint8_t byte);
    void finish_sequence(uint8_t final_byte);
    bool key_in_sequence();
    void restart_at(uint8_t byte);
    void esc_was_a_key();
    void emit(PcKey k) { keys_.push_back(k); }
    void keep_raw(uint8_t byte);
    void c1_control(uint8_t byte);
    bool string_ends_8bit(uint8_t byte);
    void end_string_8bit();
    void reply();
    void answer();

    bool cp437_;
    bool after_cr_ = false;  // CP437: a LF or NUL right after CR is part of Enter
    State state_ = State::ground;
    // The sequence after ESC, kept only up to a bound: anything longer is
    // not in the table and is dropped when it ends.
    std::string seq_;
    bool seq_overflow_ = false;
    bool alt_prefix_ = false;  // an ESC came before this sequence's ESC
    int skip_ = 0;             // raw bytes of a mouse report still to drop
    char32_t code_point_ = 0;
    int utf8_need_ = 0;
    int utf8_len_ = 0;
    std::deque<PcKey> keys_;
    std::deque<MouseEvent> mouse_;
    // The sequence or string as sent, from its ESC, for a reply.
    std::string raw_;
    bool raw_overflow_ = false;
    bool osc_ = false;  // the string is an OSC, which BEL may end too
    // The UTF-8 character being read inside a control string: its lead byte
    // and the bytes still to come, so that a 0x9C within it is no ST.
    uint8_t string_utf8_lead_ = 0;
    int string_utf8_need_ = 0;
    std::deque<std::string> replies_;
};

}  // namespace console
