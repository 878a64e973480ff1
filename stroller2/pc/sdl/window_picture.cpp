#include "stroller2/pc/sdl/window_picture.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace pc {

namespace {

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

}  // namespace

void WindowPicture::Scaling::fit(int w, int h, uint32_t pixel_format) {
    width = w;
    height = h;
    format = pixel_format;
    PictureMap::fit(w, h);
}

void WindowPicture::start() {
    scaling_ = Scaling{};
    surface_drawn_ = nullptr;
    colours_stale_ = true;
    redraw_all_ = true;
}

void WindowPicture::show(SDL_Window* window, Machine& m) {
    if (m.dac_changed) {
        // Every pixel may look different now.
        colours_stale_ = true;
        redraw_all_ = true;
    }
    int first = m.dirty_first_row;
    int last = m.dirty_last_row;
    m.clear_dirty();
    if (!redraw_all_ && first > last) return;
    SDL_Surface* surface = current_surface(window);
    if (!surface) return;
    if (colours_stale_) map_colours(surface, m);
    if (redraw_all_) {
        first = 0;
        last = VGA_HEIGHT - 1;
    }
    draw_band(window, surface, m, first, last);
}

// Converts source rows first..last into the output rows that show them.
void WindowPicture::draw_rows(SDL_Surface* surface, const Machine& m, int first, int last) {
    const PictureRect& p = scaling_.picture;
    const int bytes = surface->format->BytesPerPixel;
    const std::size_t row_bytes = static_cast<std::size_t>(p.w) * static_cast<std::size_t>(bytes);
    const int from = scaling_.first_row[static_cast<std::size_t>(first)];
    const int to = scaling_.first_row[static_cast<std::size_t>(last + 1)];
    auto* base = static_cast<uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(p.x) * bytes;
    for (int y = from; y < to; ++y) {
        uint8_t* out = base + static_cast<std::ptrdiff_t>(p.y + y) * surface->pitch;
        const int source = scaling_.row[static_cast<std::size_t>(y)];
        // A source row shown on several output rows is converted once.
        if (y > from && scaling_.row[static_cast<std::size_t>(y - 1)] == source) {
            std::memcpy(out, out - surface->pitch, row_bytes);
            continue;
        }
        const uint8_t* in = m.vram.data() + static_cast<std::ptrdiff_t>(source) * VGA_WIDTH;
        switch (bytes) {
            case 4:
                scale_row<4>(out, in, scaling_.column, colours_);
                break;
            case 3:
                scale_row<3>(out, in, scaling_.column, colours_);
                break;
            case 2:
                scale_row<2>(out, in, scaling_.column, colours_);
                break;
            default:
                scale_row<1>(out, in, scaling_.column, colours_);
                break;
        }
    }
}

// Black beside, above and below the picture.
void WindowPicture::draw_bars(SDL_Surface* surface) {
    const PictureRect& p = scaling_.picture;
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
SDL_Surface* WindowPicture::current_surface(SDL_Window* window) {
    // Asked for every time: a resize leaves the old surface invalid, and SDL
    // makes a new one of the new size here.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) {
        redraw_all_ = true;  // try again at the next present
        return nullptr;
    }
    // A new surface starts out blank.
    if (surface != surface_drawn_) redraw_all_ = true;
    surface_drawn_ = surface;
    if (surface->w != scaling_.width || surface->h != scaling_.height ||
        surface->format->format != scaling_.format) {
        scaling_.fit(surface->w, surface->h, surface->format->format);
        colours_stale_ = true;
        redraw_all_ = true;
    }
    return surface;
}

// The DAC's 256 colours in the surface's pixel format.
void WindowPicture::map_colours(const SDL_Surface* surface, const Machine& m) {
    for (std::size_t i = 0; i < colours_.size(); ++i) {
        const DacEntry& d = m.dac[i];
        colours_[i] =
            SDL_MapRGB(surface->format, dac_to_8bit(d.r), dac_to_8bit(d.g), dac_to_8bit(d.b));
    }
    colours_stale_ = false;
}

// Draws source rows first..last (and the bars, when all is redrawn) and
// sends what changed to the window system.
void WindowPicture::draw_band(SDL_Window* window, SDL_Surface* surface, const Machine& m, int first,
                              int last) {
    const PictureRect& p = scaling_.picture;
    const int from = scaling_.first_row[static_cast<std::size_t>(first)];
    const int to = scaling_.first_row[static_cast<std::size_t>(last + 1)];
    if (!redraw_all_ && from >= to) return;  // rows this small a picture does not show
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        redraw_all_ = true;
        return;
    }
    if (redraw_all_) draw_bars(surface);
    if (p.w > 0 && p.h > 0) draw_rows(surface, m, first, last);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // Only the output rows of the changed band travel to the window system.
    const SDL_Rect band{p.x, p.y + from, p.w, to - from};
    const bool sent = redraw_all_ ? SDL_UpdateWindowSurface(window) == 0
                                  : SDL_UpdateWindowSurfaceRects(window, &band, 1) == 0;
    redraw_all_ = !sent;
}

}  // namespace pc
