#include "web_host.h"

#include <chrono>
#include <cstddef>
#include <iterator>

#include "page_calls.h"
#include "stroller2/pc/picture_maths.h"
#include "stroller2/stroller2.h"
#include "web_keys.h"

namespace web {

namespace {

// A colour as the canvas keeps it in memory: red, green, blue, alpha bytes.
uint32_t rgba(const pc::DacEntry& d) {
    return uint32_t{pc::dac_to_8bit(d.r)} | uint32_t{pc::dac_to_8bit(d.g)} << 8 |
           uint32_t{pc::dac_to_8bit(d.b)} << 16 | 0xFF000000u;
}

pc::ShiftState shift_state(int bits) {
    return pc::ShiftState{.shift = (bits & PAGE_SHIFT) != 0,
                          .ctrl = (bits & PAGE_CTRL) != 0,
                          .alt = (bits & PAGE_ALT) != 0,
                          .caps_lock = (bits & PAGE_CAPS_LOCK) != 0,
                          .num_lock = (bits & PAGE_NUM_LOCK) != 0};
}

// The scene video memory shows: the background it differs from least, if
// by no more than the figure can cover; -1 for none. A comparison stops as
// soon as it is past the best so far, so a whole screen costs four passes
// over video memory at most.
const stroller2::pcx_struct* const SCENES[] = {&stroller2::bg, &stroller2::bg1, &stroller2::bg2,
                                               &stroller2::bg3};
constexpr int SCENE_COUNT = static_cast<int>(std::size(SCENES));

int scene_shown(const pc::Machine& m) {
    constexpr long FIGURE_PIXELS = long{stroller2::SPRITE_WIDTH} * stroller2::SPRITE_HEIGHT;
    int best = -1;
    long fewest = FIGURE_PIXELS + 1;
    for (int s = 0; s < SCENE_COUNT; ++s) {
        const uint8_t* image = SCENES[s]->image.get();
        if (!image) continue;
        long differences = 0;
        for (std::size_t i = 0; i < m.vram.size() && differences < fewest; ++i)
            differences += m.vram[i] != image[i];
        if (differences < fewest) {
            fewest = differences;
            best = s;
        }
    }
    return best;
}

}  // namespace

WebHost::WebHost() {
    // A page always has a pointer to steer with.
    pc::machine().mouse.installed = true;
}

bool WebHost::video_mode_changed(uint8_t mode) {
    if (mode != pc::VGA_MODE) {
        if (shown_) page_show_picture(0);
        shown_ = false;
        follow_mouse_driver();
        return true;
    }
    if (!shown_ && !page_show_picture(1)) {
        error_ = "this browser gives the page no canvas to draw on";
        return false;
    }
    shown_ = true;
    redraw_all_ = true;
    pauses_shown_ = 0;
    scene_told_ = -2;
    return true;
}

void WebHost::present() {
    pc::Machine& m = pc::machine();
    const bool dac_changed = m.dac_changed;
    int first = m.dirty_first_row;
    int last = m.dirty_last_row;
    if (!shown_) return;  // kept for when the picture shows
    m.clear_dirty();
    if (dac_changed) {
        for (std::size_t i = 0; i < colours_.size(); ++i) colours_[i] = rgba(m.dac[i]);
        redraw_all_ = true;
    }
    if (redraw_all_) {
        first = 0;
        last = pc::VGA_HEIGHT - 1;
    }
    // Only rows that look different are drawn: a figure standing still, its
    // band copied again and again, costs the browser no new frames.
    int changed_first = -1;
    int changed_last = -1;
    for (int y = first; y <= last; ++y) {
        bool changed = redraw_all_;
        const std::size_t row = static_cast<std::size_t>(y) * pc::VGA_WIDTH;
        for (std::size_t i = row; i < row + pc::VGA_WIDTH; ++i) {
            const uint32_t colour = colours_[m.vram[i]];
            if (pixels_[i] != colour) {
                pixels_[i] = colour;
                changed = true;
            }
        }
        if (!changed) continue;
        if (changed_first < 0) changed_first = y;
        changed_last = y;
    }
    redraw_all_ = false;
    if (changed_first < 0) return;
    page_draw_rows(pixels_.data() + static_cast<std::size_t>(changed_first) * pc::VGA_WIDTH,
                   changed_first, changed_last - changed_first + 1);
}

void WebHost::pump() {
    pc::Machine& m = pc::machine();
    int fields[2];
    char code[32];
    for (int type; (type = page_next_event(fields, code, sizeof code)) != PAGE_NO_EVENT;) {
        switch (type) {
            case PAGE_KEY_DOWN: {
                // The browser's key repeat plays the keyboard's typematic repeat.
                const uint16_t word = key_word_for(code, shift_state(fields[0]));
                if (word != 0) m.push_key(word);
                break;
            }
            case PAGE_MOTION:
                m.mouse.move(fields[0], fields[1]);
                break;
            case PAGE_BUTTON_DOWN:
            case PAGE_BUTTON_UP:
                // The page sends the driver's bit of the button.
                m.mouse.button(static_cast<pc::Mouse::Button>(fields[0]), type == PAGE_BUTTON_DOWN);
                break;
            default:
                break;
        }
    }
    follow_mouse_driver();
}

// The page holds the pointer once the program steers with the mouse: the
// driver's pointer is hidden and the program has read it.
void WebHost::follow_mouse_driver() {
    const pc::Mouse& mouse = pc::machine().mouse;
    const bool wanted = shown_ && mouse.installed && !mouse.pointer_shown && mouse.read_by_program;
    if (wanted == mouse_wanted_) return;
    mouse_wanted_ = wanted;
    page_want_mouse(wanted ? 1 : 0);
}

// Only a whole screen is looked at: the walk copies one at its start and on
// a change of scene, and otherwise only the figure's band.
void WebHost::frame_copied(int first_row, int rows) {
    pc::Host::frame_copied(first_row, rows);
    if (shown_ && first_row == 0 && rows == pc::VGA_HEIGHT) tell_scene();
}

void WebHost::tell_scene() {
    const int scene = scene_shown(pc::machine());
    if (scene == scene_told_) return;
    scene_told_ = scene;
    page_scene(scene, SCENE_COUNT);
}

void WebHost::sleep_until(pc::Clock::time_point deadline) {
    present();
    // A walk pass pauses before it reads its input: by the second pause the
    // program has shown which device it steers with.
    if (shown_ && pauses_shown_ < 2 && ++pauses_shown_ == 2)
        page_walk_device(pc::machine().mouse.read_by_program ? 1 : 0);
    for (;;) {
        const auto left = deadline - now();
        if (left <= pc::Clock::duration::zero()) return;
        page_sleep(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }
}

}  // namespace web
