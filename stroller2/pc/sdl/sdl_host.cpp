#include "stroller2/pc/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "console/process.h"
#include "stroller2/pc/machine.h"
#include "stroller2/pc/pace.h"
#include "stroller2/pc/picture_maths.h"
#include "stroller2/pc/sdl/screenshot.h"
#include "stroller2/pc/sdl/sdl_input.h"
#include "stroller2/pc/sdl/video_drivers.h"
#include "stroller2/pc/sdl/x11_errors.h"
#include "stroller2/pc/window_keys.h"
#include "stroller2/pc/window_titles.h"

namespace pc {

namespace {

// The picture's mapping for one window surface: its size and pixel format.
struct Scaling : PictureMap {
    int width = 0;
    int height = 0;
    uint32_t format = SDL_PIXELFORMAT_UNKNOWN;

    void fit(int w, int h, uint32_t pixel_format) {
        width = w;
        height = h;
        format = pixel_format;
        PictureMap::fit(w, h);
    }
};

// One output row of the picture: each output pixel the colour of its source
// pixel, in the surface's format, `Bytes` bytes a pixel.
template <int Bytes>
void scale_row(uint8_t* out, const uint8_t* source, const std::vector<uint16_t>& column,
               const std::array<uint32_t, 256>& colours) {
    const std::size_t n = column.size();
    if constexpr (Bytes == 4) {
        auto* p = reinterpret_cast<uint32_t*>(out);
        for (std::size_t x = 0; x < n; ++x) p[x] = colours[source[column[x]]];
    } else if constexpr (Bytes == 2) {
        auto* p = reinterpret_cast<uint16_t*>(out);
        for (std::size_t x = 0; x < n; ++x)
            p[x] = static_cast<uint16_t>(colours[source[column[x]]]);
    } else if constexpr (Bytes == 1) {
        for (std::size_t x = 0; x < n; ++x)
            out[x] = static_cast<uint8_t>(colours[source[column[x]]]);
    } else {
        // Three bytes a pixel, in the order SDL keeps them in memory.
        for (std::size_t x = 0; x < n; ++x) {
            const uint32_t c = colours[source[column[x]]];
            uint8_t* p = out + 3 * x;
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
#else
            p[0] = static_cast<uint8_t>(c >> 16);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c);
#endif
        }
    }
}

// How long a title that reports a change stays up.
constexpr auto NOTICE_TIME = std::chrono::seconds(2);

// How long the window's waits last at most before they look whether a
// signal (a quit, a stop, a continue) waits for the terminal.
constexpr auto SIGNAL_LOOK = std::chrono::milliseconds(20);

WindowKey window_key(SDL_Scancode where) {
    switch (where) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return WindowKey::Enter;
        case SDL_SCANCODE_F5:
            return WindowKey::F5;
        case SDL_SCANCODE_F10:
            return WindowKey::F10;
        case SDL_SCANCODE_F11:
            return WindowKey::F11;
        case SDL_SCANCODE_F12:
            return WindowKey::F12;
        default:
            return WindowKey::Other;
    }
}

Modifiers modifiers(uint16_t mod) {
    return Modifiers{.shift = (mod & KMOD_SHIFT) != 0,
                     .ctrl = (mod & KMOD_CTRL) != 0,
                     .alt = (mod & KMOD_ALT) != 0,
                     .gui = (mod & KMOD_GUI) != 0};
}

}  // namespace

struct SdlHost::Impl {
    bool sdl_up = false;
    std::string error;
    bool quit = false;

    SDL_Window* window = nullptr;
    // The picture goes straight into the window's own surface: no GL, no
    // texture, only the rows that changed converted and sent.
    Scaling scaling;
    SDL_Surface* surface_drawn = nullptr;  // the surface the last present drew into
    std::array<uint32_t, 256> colours{};   // the DAC in the surface's format
    bool colours_stale = true;
    bool redraw_all = true;  // the whole surface, bars included, on the next present

    // The keyboard's, the mouse's and the stick's side of SDL, opened once
    // SDL is up and closed before it goes.
    sdl_input::Devices devices;

    ShortcutKeys shortcuts;
    Pace pace;
    // The user let go of the mouse pointer with Ctrl+F10.
    bool mouse_released = false;
    std::string title;   // as set on the window
    std::string notice;  // a change just made, shown in the title for a while
    Clock::time_point notice_until{};

    bool open_window();
    void close_window();
    void show();
    SDL_Surface* current_surface();
    void map_colours(const SDL_Surface* surface);
    void draw_band(SDL_Surface* surface, int first, int last);
    void draw_rows(SDL_Surface* surface, int first, int last);
    void draw_bars(SDL_Surface* surface);
    void dispatch(const SDL_Event& e);
    bool window_key_pressed(const SDL_KeyboardEvent& key);
    void toggle_fullscreen();
    void toggle_mouse_hold();
    void screenshot();
    void tell(std::string text);
    void update_title();
    bool mouse_held() const;
    void keep_mouse_released();
};

bool SdlHost::Impl::open_window() {
    if (window) return true;
    if (!sdl_up) return false;
    // The window's surface is plain memory sent to the window system, not a
    // GL texture: without a GPU, GL is drawn by the CPU at many times the cost.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window = SDL_CreateWindow("STROLLER2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              DEFAULT_WIDTH, DEFAULT_HEIGHT, SDL_WINDOW_RESIZABLE);
    if (!window || !SDL_GetWindowSurface(window)) {
        error = std::string("cannot open the STROLLER2 window: ") + SDL_GetError();
        close_window();
        return false;
    }
    scaling = Scaling{};
    surface_drawn = nullptr;
    colours_stale = true;
    redraw_all = true;
    machine().dac_changed = true;
    mouse_released = false;
    notice.clear();
    title = SDL_GetWindowTitle(window);
    return true;
}

void SdlHost::Impl::close_window() {
    // The window's surface goes with the window.
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
}

// Converts source rows first..last into the output rows that show them.
void SdlHost::Impl::draw_rows(SDL_Surface* surface, int first, int last) {
    const Machine& m = machine();
    const PictureRect& p = scaling.picture;
    const int bytes = surface->format->BytesPerPixel;
    const std::size_t row_bytes = static_cast<std::size_t>(p.w) * static_cast<std::size_t>(bytes);
    const int from = scaling.first_row[static_cast<std::size_t>(first)];
    const int to = scaling.first_row[static_cast<std::size_t>(last + 1)];
    auto* base = static_cast<uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(p.x) * bytes;
    for (int y = from; y < to; ++y) {
        uint8_t* out = base + static_cast<std::ptrdiff_t>(p.y + y) * surface->pitch;
        const int source = scaling.row[static_cast<std::size_t>(y)];
        // A source row shown on several output rows is converted once.
        if (y > from && scaling.row[static_cast<std::size_t>(y - 1)] == source) {
            std::memcpy(out, out - surface->pitch, row_bytes);
            continue;
        }
        const uint8_t* in = m.vram.data() + static_cast<std::ptrdiff_t>(source) * VGA_WIDTH;
        switch (bytes) {
            case 4:
                scale_row<4>(out, in, scaling.column, colours);
                break;
            case 3:
                scale_row<3>(out, in, scaling.column, colours);
                break;
            case 2:
                scale_row<2>(out, in, scaling.column, colours);
                break;
            default:
                scale_row<1>(out, in, scaling.column, colours);
                break;
        }
    }
}

// Black beside, above and below the picture.
void SdlHost::Impl::draw_bars(SDL_Surface* surface) {
    const PictureRect& p = scaling.picture;
    const uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect bars[] = {{0, 0, surface->w, p.y},
                             {0, p.y + p.h, surface->w, surface->h - p.y - p.h},
                             {0, p.y, p.x, p.h},
                             {p.x + p.w, p.y, surface->w - p.x - p.w, p.h}};
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
}

// The window's surface as it is now, its mapping fitted to it; null when
// there is none to draw into yet.
SDL_Surface* SdlHost::Impl::current_surface() {
    // Asked for every time: a resize leaves the old surface invalid, and SDL
    // makes a new one of the new size here.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) {
        redraw_all = true;  // try again at the next present
        return nullptr;
    }
    // A new surface starts out blank.
    if (surface != surface_drawn) redraw_all = true;
    surface_drawn = surface;
    if (surface->w != scaling.width || surface->h != scaling.height ||
        surface->format->format != scaling.format) {
        scaling.fit(surface->w, surface->h, surface->format->format);
        colours_stale = true;
        redraw_all = true;
    }
    return surface;
}

// The DAC's 256 colours in the surface's pixel format.
void SdlHost::Impl::map_colours(const SDL_Surface* surface) {
    const Machine& m = machine();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const DacEntry& d = m.dac[i];
        colours[i] =
            SDL_MapRGB(surface->format, dac_to_8bit(d.r), dac_to_8bit(d.g), dac_to_8bit(d.b));
    }
    colours_stale = false;
}

// Draws source rows first..last (and the bars, when all is redrawn) and
// sends what changed to the window system.
void SdlHost::Impl::draw_band(SDL_Surface* surface, int first, int last) {
    const PictureRect& p = scaling.picture;
    const int from = scaling.first_row[static_cast<std::size_t>(first)];
    const int to = scaling.first_row[static_cast<std::size_t>(last + 1)];
    if (!redraw_all && from >= to) return;  // rows this small a picture does not show
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        redraw_all = true;
        return;
    }
    if (redraw_all) draw_bars(surface);
    if (p.w > 0 && p.h > 0) draw_rows(surface, first, last);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // Only the output rows of the changed band travel to the window system.
    const SDL_Rect band{p.x, p.y + from, p.w, to - from};
    const bool sent = redraw_all ? SDL_UpdateWindowSurface(window) == 0
                                 : SDL_UpdateWindowSurfaceRects(window, &band, 1) == 0;
    redraw_all = !sent;
}

void SdlHost::Impl::show() {
    if (!window) return;
    Machine& m = machine();
    if (m.dac_changed) {
        // Every pixel may look different now.
        colours_stale = true;
        redraw_all = true;
    }
    int first = m.dirty_first_row;
    int last = m.dirty_last_row;
    m.clear_dirty();
    if (!redraw_all && first > last) return;
    SDL_Surface* surface = current_surface();
    if (!surface) return;
    if (colours_stale) map_colours(surface);
    if (redraw_all) {
        first = 0;
        last = VGA_HEIGHT - 1;
    }
    draw_band(surface, first, last);
}

bool SdlHost::Impl::mouse_held() const {
    return window && SDL_GetRelativeMouseMode() == SDL_TRUE;
}

// The input side holds the pointer whenever the program has read the mouse
// (the mark on the machine's mouse). While the user has let go of it, the
// mark is kept down around every call into the input side, so the pointer
// is not taken back; the program's next read raises it again.
void SdlHost::Impl::keep_mouse_released() {
    if (mouse_released) machine().mouse.read_by_program = false;
}

void SdlHost::Impl::tell(std::string text) {
    notice = std::move(text);
    notice_until = Clock::now() + NOTICE_TIME;
    update_title();
}

void SdlHost::Impl::update_title() {
    if (!window) return;
    if (!notice.empty() && Clock::now() >= notice_until) notice.clear();
    const std::string wanted = notice.empty() ? window_title(mouse_held()) : notice;
    if (wanted == title) return;
    SDL_SetWindowTitle(window, wanted.c_str());
    title = wanted;
}

void SdlHost::Impl::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    // The desktop's own resolution: the 4:3 picture sits between black bars.
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw_all = true;
}

void SdlHost::Impl::toggle_mouse_hold() {
    Machine& m = machine();
    if (mouse_released) {
        mouse_released = false;
        m.mouse.read_by_program = true;  // it was, when the user let go
        SDL_ShowCursor(SDL_DISABLE);     // as the input side left it
        sdl_input::set_mouse_captured(devices, true);
    } else if (mouse_held()) {
        mouse_released = true;
        sdl_input::set_mouse_captured(devices, false);
        keep_mouse_released();
        // The desktop's pointer shows again, over the window too.
        SDL_ShowCursor(SDL_ENABLE);
    }
    update_title();
}

void SdlHost::Impl::screenshot() {
    std::string error;
    const std::string name = save_screenshot(
        machine(), screenshot_folder(std::getenv("XDG_PICTURES_DIR"), std::getenv("HOME")), error);
    if (name.empty()) {
        console::report("stroller2: no screenshot: " + error + "\n");
        tell(not_saved_title(error));
        return;
    }
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(name, ec);
    console::report("stroller2: screenshot saved as " + (ec ? name : path.string()) + "\n");
    tell(saved_title(name));
}

// True when the key was one of the window's own and is kept from the demo.
bool SdlHost::Impl::window_key_pressed(const SDL_KeyboardEvent& key) {
    const WindowAction action = shortcuts.pressed(window_key(key.keysym.scancode),
                                                  modifiers(key.keysym.mod), key.repeat != 0);
    switch (action) {
        case WindowAction::None:
            return false;
        case WindowAction::Ignore:
            break;
        case WindowAction::ToggleFullscreen:
            toggle_fullscreen();
            break;
        case WindowAction::SaveScreenshot:
            screenshot();
            break;
        case WindowAction::ToggleMouseHold:
            toggle_mouse_hold();
            break;
        case WindowAction::SlowerPause:
            pace.slower();
            tell(pace_title(pace));
            break;
        case WindowAction::FasterPause:
            pace.faster();
            tell(pace_title(pace));
            break;
    }
    return true;
}

void SdlHost::Impl::dispatch(const SDL_Event& e) {
    if (window && e.type == SDL_KEYDOWN && window_key_pressed(e.key)) return;
    if (e.type == SDL_KEYUP) shortcuts.released(window_key(e.key.keysym.scancode));
    if (mouse_released) {
        // The pointer is the desktop's: its motion and clicks are not the
        // mouse driver's. A button let go still reaches it, so that none
        // stays held.
        if (e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEWHEEL)
            return;
        keep_mouse_released();
    }
    if (sdl_input::handle_event(devices, e, machine())) return;
    switch (e.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_RESIZED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                redraw_all = true;
            break;
        default:
            break;
    }
}

SdlHost::SdlHost() : impl_(std::make_unique<Impl>()) {
    // Ctrl+C in the terminal dialogue stays the console's business.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    let_refused_x_requests_pass();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0) {
        impl_->sdl_up = true;
    } else if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        impl_->sdl_up = true;  // a window without a stick
    } else {
        impl_->error = std::string("cannot reach a window system: ") + SDL_GetError();
    }
    // Without a display SDL falls back to drivers that draw nowhere; a
    // window nobody can see is no window.
    if (impl_->sdl_up) {
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver.empty() || is_stand_in_video_driver(driver)) {
            SDL_Quit();
            impl_->sdl_up = false;
            impl_->error = "cannot reach a window system (no X11 or Wayland display)";
        }
    }
    if (impl_->sdl_up) sdl_input::open_devices(impl_->devices, machine());
}

SdlHost::~SdlHost() {
    impl_->close_window();
    if (impl_->sdl_up) {
        sdl_input::close_devices(impl_->devices);
        SDL_Quit();
    }
}

bool SdlHost::reachable() const {
    return impl_->sdl_up;
}

bool SdlHost::video_mode_changed(uint8_t mode) {
    if (mode != VGA_MODE) {
        impl_->close_window();
        return true;
    }
    return impl_->open_window();
}

void SdlHost::present() {
    impl_->show();
}

void SdlHost::pump() {
    if (!impl_->sdl_up) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) impl_->dispatch(e);
    impl_->keep_mouse_released();
    sdl_input::update_game_port(impl_->devices, machine());
    impl_->update_title();
}

void SdlHost::sleep_until(Clock::time_point deadline) {
    impl_->show();
    for (;;) {
        const auto left = deadline - Clock::now();
        // A signal is the terminal's business: the program is let go to
        // its next console call.
        if (left <= Clock::duration::zero() || console::interrupted()) break;
        auto wait = std::min<Clock::duration>(left, SIGNAL_LOOK);
        if (!impl_->sdl_up) {
            SDL_Delay(
                static_cast<uint32_t>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
            continue;
        }
        // A notice in the title ends on time even during a long pause.
        if (!impl_->notice.empty()) wait = std::min(wait, impl_->notice_until - Clock::now());
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(std::max<long long>(ms, 1)))) {
            impl_->dispatch(e);
            while (SDL_PollEvent(&e)) impl_->dispatch(e);
            impl_->show();
        }
        impl_->update_title();
    }
    // Whatever the signal asks is done before the walk goes on.
    console::act_on_signals();
}

bool SdlHost::quit_requested() const {
    return impl_->quit;
}

double SdlHost::microseconds_per_count() const {
    return impl_->pace.microseconds_per_count();
}

std::string SdlHost::error() const {
    return impl_->error;
}

bool SdlHost::fullscreen() const {
    return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool SdlHost::mouse_held() const {
    return impl_->mouse_held();
}

std::string SdlHost::title() const {
    return impl_->window ? SDL_GetWindowTitle(impl_->window) : std::string();
}

}  // namespace pc
