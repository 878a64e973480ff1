#include "stroller2/pc/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "console/process.h"
#include "stroller2/pc/machine.h"
#include "stroller2/pc/pace.h"
#include "stroller2/pc/sdl/screenshot.h"
#include "stroller2/pc/sdl/sdl_input.h"
#include "stroller2/pc/sdl/video_drivers.h"
#include "stroller2/pc/sdl/window_picture.h"
#include "stroller2/pc/sdl/x11_errors.h"
#include "stroller2/pc/window_keys.h"
#include "stroller2/pc/window_titles.h"

namespace pc {

namespace {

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
    WindowPicture picture;  // what the window shows of mode 0x13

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
    picture.start();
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

void SdlHost::Impl::show() {
    if (window) picture.show(window, machine());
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
    picture.redraw_all();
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
                picture.redraw_all();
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
