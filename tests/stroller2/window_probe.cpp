// The demo's window with what the program and the window see reported on
// standard output, for driving from outside with xdotool.
//
//   window_probe run [mouse]
//       opens the STROLLER2 window through the SDL host with a test picture
//       (every colour register, each one different) and polls it as the walk
//       loop does, the mouse too when asked. Prints "ready", then one line
//       whenever something changes:
//         scankey N          a scan code the demo's keyboard buffer gave up
//         buttons N          the mouse buttons the driver reports
//         motion DX DY       mouse motion the driver reports
//         fullscreen 0|1     the window's full-screen state
//         held 0|1           whether the window holds the mouse pointer
//         pace U             microseconds per count of the pause
//         title TEXT         the window's title
//       Ends on Esc (scan code 1), or after two minutes.
//   window_probe check <file.png>
//       exit 0 when the PNG shows the test picture through the DAC exactly.
#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "stroller2/evntmngr.h"
#include "stroller2/io.h"
#include "stroller2/pc/host.h"
#include "stroller2/pc/machine.h"
#include "stroller2/pc/sdl/sdl_host.h"
#include "stroller2/screen.h"
#include "stroller2/stroller2.h"

namespace {

// The test picture: a palette of 768 6-bit values and 320 x 200 indices.
uint8_t palette_value(int index, int component) {
    switch (component) {
        case 0:
            return static_cast<uint8_t>(index & 63);
        case 1:
            return static_cast<uint8_t>((index * 5 + 7) & 63);
        default:
            return static_cast<uint8_t>(63 - (index >> 2));
    }
}

uint8_t picture_index(int x, int y) {
    return static_cast<uint8_t>((x + 3 * y) ^ (y >> 3));
}

// As the VGA shows a 6-bit intensity.
uint8_t shown(uint8_t v) {
    return static_cast<uint8_t>(v * 4 + v / 16);
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

template <typename T>
void report(const char* what, T& last, const T& now, const std::string& text) {
    if (last == now) return;
    last = now;
    say(std::string(what) + " " + text);
}

int run(bool with_mouse) {
    pc::SdlHost host;
    const auto attached = pc::attach(host);
    stroller2::init_events();
    stroller2::setmode(0x13);
    if (!stroller2::setmode_error().empty()) {
        std::fprintf(stderr, "window_probe: %s\n", stroller2::setmode_error().c_str());
        return 1;
    }
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = palette_value(i / 3, i % 3);
    stroller2::setpalette(palette, 0, 256);
    static uint8_t picture[pc::VGA_BYTES];
    for (int y = 0; y < pc::VGA_HEIGHT; ++y)
        for (int x = 0; x < pc::VGA_WIDTH; ++x)
            picture[y * pc::VGA_WIDTH + x] = picture_index(x, y);
    stroller2::putbuffer(picture, 0, 200);
    host.present();
    say("ready");

    int fullscreen = -1, held = -1, buttons = -1;
    double pace = -1;
    std::string title;
    const auto end = host.now() + std::chrono::minutes(2);
    while (!host.quit_requested() && host.now() < end) {
        host.pump();
        if (with_mouse) {
            int16_t dx = 0, dy = 0;
            stroller2::relpos(&dx, &dy);
            if (dx != 0 || dy != 0) say("motion " + std::to_string(dx) + " " + std::to_string(dy));
            const int b = stroller2::readmbutton();
            report("buttons", buttons, b, std::to_string(b));
        }
        for (uint16_t k = stroller2::scankey(); k != 0; k = stroller2::scankey()) {
            say("scankey " + std::to_string(k));
            if (k == 1) {
                stroller2::setmode(0x03);
                return 0;
            }
        }
        const int f = host.fullscreen() ? 1 : 0;
        report("fullscreen", fullscreen, f, std::to_string(f));
        const int h = host.mouse_held() ? 1 : 0;
        report("held", held, h, std::to_string(h));
        char number[16];
        std::snprintf(number, sizeof number, "%g", host.microseconds_per_count());
        report("pace", pace, host.microseconds_per_count(), number);
        report("title", title, host.title(), host.title());
        host.sleep_until(host.now() + std::chrono::milliseconds(10));
    }
    stroller2::setmode(0x03);
    return 0;
}

int check(const char* png) {
    SDL_Surface* loaded = IMG_Load(png);
    if (!loaded) {
        std::fprintf(stderr, "check: %s\n", IMG_GetError());
        return 1;
    }
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (!rgb || rgb->w != pc::VGA_WIDTH || rgb->h != pc::VGA_HEIGHT) {
        std::fprintf(stderr, "check: %s is not a 320x200 picture\n", png);
        return 1;
    }
    long wrong = 0;
    for (int y = 0; y < pc::VGA_HEIGHT; ++y)
        for (int x = 0; x < pc::VGA_WIDTH; ++x) {
            const uint8_t* p = static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch + 3 * x;
            const int index = picture_index(x, y);
            for (int c = 0; c < 3; ++c)
                if (p[c] != shown(palette_value(index, c))) {
                    if (wrong++ < 5)
                        std::fprintf(stderr, "check: pixel %d,%d component %d is %d\n", x, y, c,
                                     p[c]);
                    break;
                }
        }
    SDL_FreeSurface(rgb);
    std::printf("check: %ld pixels differ\n", wrong);
    return wrong == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "run") == 0)
        return run(argc >= 3 && std::strcmp(argv[2], "mouse") == 0);
    if (argc >= 3 && std::strcmp(argv[1], "check") == 0) return check(argv[2]);
    std::fprintf(stderr,
                 "usage: window_probe run [mouse]\n"
                 "       window_probe check <file.png>\n");
    return 2;
}
