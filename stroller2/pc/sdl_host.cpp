/*
 * Shows the machine's mode 0x13 screen in a desktop window and feeds window and input events back.
 * The constructor starts SDL, video_mode_changed creates or destroys the window, and present and
 * sleep_until draw through Impl::show. That turns the changed rows' colour indices into the
 * texture's pixel format, then scales the texture into a 4:3 rectangle. Impl::dispatch leaves
 * flags behind: upload_all and redraw for the next show, quit for the caller to poll.
 */
#include "stroller2/pc/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "stroller2/pc/machine.h"
#include "stroller2/pc/sdl_input.h"

namespace pc {

namespace {

// A 6-bit DAC intensity as the 8-bit value the VGA's output shows.
uint8_t dac_to_8bit(uint8_t v) {
    v &= 0x3F;
    // The top two bits are repeated at the bottom to fill the range: 63 becomes 252 | 3 = 255, 32
    // becomes 128 | 2 = 130. A plain shift would stop at 252.
    return static_cast<uint8_t>(v << 2 | v >> 4);
}

// The largest 4:3 rectangle centred in an output of w x h: the picture's
// 320 x 200 pixels, each 1.2 times as tall as wide, with black bars beside
// or above and below it.
SDL_Rect picture_rect(int w, int h) {
    SDL_Rect r{};
    // Compares w/h with 4/3 without dividing. 1920 x 1080 gives 5760 > 4320, so the height rules:
    // 1440 x 1080 at x = 240. 800 x 1000 gives 2400 < 4000, so the width rules: 800 x 600 at y =
    // 200.
    if (static_cast<long>(w) * 3 > static_cast<long>(h) * 4) {
        r.h = h;
        r.w = h * 4 / 3;
    } else {
        r.w = w;
        r.h = w * 3 / 4;
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

}  // namespace

// Owns the four SDL pointers. Outside open_window they are all set or all null, so testing window
// alone is enough.
struct SdlHost::Impl {
    bool sdl_up = false;
    std::string error;
    bool quit = false;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_PixelFormat* format = nullptr;
    std::array<uint32_t, 256> colours{};  // the DAC in the texture's format
    bool upload_all = true;
    bool redraw = true;

    bool open_window();
    void close_window();
    void show();
    void dispatch(const SDL_Event& e);
};

bool SdlHost::Impl::open_window() {
    if (window) return true;
    if (!sdl_up) return false;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    window = SDL_CreateWindow("STROLLER2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              DEFAULT_WIDTH, DEFAULT_HEIGHT, SDL_WINDOW_RESIZABLE);
    if (window) renderer = SDL_CreateRenderer(window, -1, 0);
    uint32_t pixel_format = SDL_PIXELFORMAT_ARGB8888;
    if (renderer) {
        // Prefer the renderer's own 32-bit format: no conversion on upload.
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer, &info) == 0) {
            for (uint32_t i = 0; i < info.num_texture_formats; ++i) {
                const uint32_t f = info.texture_formats[i];
                // show writes each pixel as one uint32_t, so only packed four-byte formats will
                // do. The first match wins; ARGB8888 stays if none fits.
                if (!SDL_ISPIXELFORMAT_FOURCC(f) && SDL_BYTESPERPIXEL(f) == 4 &&
                    !SDL_ISPIXELFORMAT_ALPHA(f)) {
                    pixel_format = f;
                    break;
                }
            }
        }
        texture = SDL_CreateTexture(renderer, pixel_format, SDL_TEXTUREACCESS_STREAMING, VGA_WIDTH,
                                    VGA_HEIGHT);
    }
    if (texture) format = SDL_AllocFormat(pixel_format);
    // Each step runs only if the one before succeeded, so a null format stands for a failure
    // anywhere in the chain. The message is built before close_window, whose SDL calls could
    // replace the error text.
    if (!format) {
        error = std::string("cannot open the STROLLER2 window: ") + SDL_GetError();
        close_window();
        return false;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    upload_all = true;
    redraw = true;
    // colours may hold values in an earlier texture's format, or zeros at first, so show must map
    // the whole DAC again.
    machine().dac_changed = true;
    return true;
}

// Children go before their parents: texture, renderer, window. The nulls let this run again
// without effect and make show return early.
void SdlHost::Impl::close_window() {
    if (format) SDL_FreeFormat(format);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    format = nullptr;
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
}

void SdlHost::Impl::show() {
    if (!window) return;
    Machine& m = machine();
    if (m.dac_changed) {
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const DacEntry& d = m.dac[i];
            colours[i] = SDL_MapRGB(format, dac_to_8bit(d.r), dac_to_8bit(d.g), dac_to_8bit(d.b));
        }
        upload_all = true;
    }
    int first = m.dirty_first_row;
    int last = m.dirty_last_row;
    if (upload_all) {
        first = 0;
        last = VGA_HEIGHT - 1;
    }
    if (first <= last) {
        // Only the band of changed rows travels to the texture.
        const SDL_Rect band{0, first, VGA_WIDTH, last - first + 1};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, &band, &pixels, &pitch) == 0) {
            for (int y = first; y <= last; ++y) {
                // The locked pointer starts at the band, not at row 0, and pitch counts bytes,
                // padding included. With rows 10 to 12 changed, row 12 lands 2 * pitch bytes in.
                auto* row = reinterpret_cast<uint32_t*>(
                    static_cast<uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y - first) * pitch);
                const uint8_t* src = m.vram.data() + static_cast<std::ptrdiff_t>(y) * VGA_WIDTH;
                for (int x = 0; x < VGA_WIDTH; ++x) row[x] = colours[src[x]];
            }
            SDL_UnlockTexture(texture);
        }
        redraw = true;
    }
    m.clear_dirty();
    upload_all = false;
    if (!redraw) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const SDL_Rect target = picture_rect(w, h);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // Needed on each draw: the back buffer's contents are undefined after a present, and the bars
    // lie outside the copied picture.
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
    redraw = false;
}

void SdlHost::Impl::dispatch(const SDL_Event& e) {
    if (sdl_input::handle_event(e, machine())) return;
    switch (e.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                redraw = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            upload_all = true;
            redraw = true;
            break;
        default:
            break;
    }
}

SdlHost::SdlHost() : impl_(std::make_unique<Impl>()) {
    // Ctrl+C in the terminal dialogue stays the console's business.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // If both tries fail the host still exists; open_window then returns false and leaves this
    // error in place.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0) {
        impl_->sdl_up = true;
    } else if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        impl_->sdl_up = true;  // a window without a stick
    } else {
        impl_->error = std::string("cannot reach a window system: ") + SDL_GetError();
    }
    if (impl_->sdl_up) sdl_input::open_devices(machine());
}

SdlHost::~SdlHost() {
    impl_->close_window();
    if (impl_->sdl_up) {
        sdl_input::close_devices();
        SDL_Quit();
    }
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
    // Nothing is drawn here: a redraw flagged by an event waits for the next show.
    if (!impl_->sdl_up) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) impl_->dispatch(e);
    sdl_input::update_game_port(machine());
}

void SdlHost::sleep_until(Clock::time_point deadline) {
    impl_->show();
    for (;;) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) break;
        if (!impl_->sdl_up) {
            SDL_Delay(
                static_cast<uint32_t>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
            continue;
        }
        // Rounding up keeps a remainder such as 0.4 ms from becoming a zero timeout, which would
        // spin. An event ends only this wait, not the sleep: the time left is then computed again.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(std::max<long long>(ms, 1)))) {
            impl_->dispatch(e);
            while (SDL_PollEvent(&e)) impl_->dispatch(e);
            impl_->show();
        }
    }
}

bool SdlHost::quit_requested() const {
    return impl_->quit;
}

std::string SdlHost::error() const {
    return impl_->error;
}

}  // namespace pc
