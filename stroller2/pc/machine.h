#pragma once
// The PC the demo runs on, as a DOS program sees it: video memory, the VGA's
// colour registers, the BIOS video mode word, the keyboard buffer, the mouse
// driver and the game port. Plain state; a Host moves the outside world in
// and out of it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace pc {

inline constexpr int VGA_WIDTH = 320;
inline constexpr int VGA_HEIGHT = 200;
inline constexpr int VGA_BYTES = VGA_WIDTH * VGA_HEIGHT;

inline constexpr uint8_t VGA_MODE = 0x13;

struct DacEntry {
    uint8_t r = 0, g = 0, b = 0;  // 6-bit intensities, 0-63
    friend bool operator==(const DacEntry&, const DacEntry&) = default;
};

struct Mouse {
    // The driver's bit for each button.
    enum class Button : uint16_t { Left = 1, Right = 2, Middle = 4 };

    bool installed = false;  // a mouse driver answers
    bool pointer_shown = true;
    uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    int16_t motion_x = 0;  // motion counters since the last read
    int16_t motion_y = 0;
    // The program has polled the mouse: a window then holds the pointer
    // (hidden) so that motion keeps coming at its edges.
    bool read_by_program = false;

    // Motion from the outside world, saturating as the driver's counters do.
    void move(int dx, int dy);
    // A button pressed or let go in the outside world.
    void button(Button which, bool pressed);
};

// The game port at 0x201. A write starts the axis timers; an axis bit then
// reads 1 for `axis_reads` further reads of the port (the emulated timing,
// growing with deflection) and 0 after. A button bit reads 0 while held.
// Without a stick every bit reads 1: the axis timers never end and no button
// is held.
struct GamePort {
    bool connected = false;
    std::array<uint32_t, 2> axis_reads{};  // per axis, 0 horizontal, 1 vertical
    std::array<bool, 2> button_held{};     // buttons 1 and 2
    std::array<uint32_t, 2> reads_since_write{};

    // The reads an axis stays set for at rest, and the span either side of
    // it: a stick position -1.0 .. 1.0 becomes a count of REST_READS +/-
    // SPAN_READS.
    static constexpr uint32_t REST_READS = 300;
    static constexpr uint32_t SPAN_READS = 280;
    static uint32_t reads_for(double position);

    // The outside world's stick: plugged in or not (pulled out, no button
    // stays held), its position on an axis (0 horizontal, 1 vertical) from
    // -1.0 to 1.0, its buttons (0 and 1) held or not.
    void plug(bool stick_present);
    void set_axis(int axis, double position);
    void set_button(int button, bool held);
};

struct Machine {
    std::array<uint8_t, VGA_BYTES> vram{};
    std::array<DacEntry, 256> dac{};
    // BIOS data area 0040:0049: mode 3 in the low byte, 80 columns above it.
    uint16_t bios_video_mode = 0x5003;
    // BIOS keyboard buffer: key words, scan code in the high byte, the
    // character code in the low byte. It holds 15 keys; a key typed into a
    // full buffer is lost, as on the PC, so a held key cannot pile up more
    // walking than the buffer holds.
    static constexpr std::size_t KEYBOARD_CAPACITY = 15;
    std::deque<uint16_t> keyboard;
    // A key from the outside world; false when the buffer was full.
    bool push_key(uint16_t word);
    Mouse mouse;
    GamePort game_port;

    // What changed since the host last showed it.
    int dirty_first_row = VGA_HEIGHT;  // empty range when first > last
    int dirty_last_row = -1;
    bool dac_changed = true;

    void mark_rows(int first, int count);
    void clear_dirty();

    // Port 0x201.
    void write_game_port();
    uint8_t read_game_port();
};

// The machine of this process.
Machine& machine();

}  // namespace pc
