#pragma once
// Mode 0x13 in the window: the machine's picture scaled into the window's
// own surface, 4:3 between black bars. The surface is plain memory sent to
// the window system, no GL and no texture: only the rows that changed are
// converted and sent. Only the SDL host includes this header.
#include <SDL.h>

#include <array>
#include <cstdint>

#include "stroller2/pc/machine.h"
#include "stroller2/pc/picture_maths.h"

namespace pc {

class WindowPicture {
  public:
    // A window just opened: nothing of it drawn yet.
    void start();
    // The whole surface, bars included, on the next show: the window was
    // uncovered, resized or made full screen.
    void redraw_all() { redraw_all_ = true; }
    // What changed of the machine's picture since the last show (all of
    // it after a change to the DAC) into the window, and on to the window
    // system.
    void show(SDL_Window* window, Machine& m);

  private:
    // The picture's mapping for one window surface: its size and pixel format.
    struct Scaling : PictureMap {
        int width = 0;
        int height = 0;
        uint32_t format = SDL_PIXELFORMAT_UNKNOWN;

        void fit(int w, int h, uint32_t pixel_format);
    };

    SDL_Surface* current_surface(SDL_Window* window);
    void map_colours(const SDL_Surface* surface, const Machine& m);
    void draw_band(SDL_Window* window, SDL_Surface* surface, const Machine& m, int first, int last);
    void draw_rows(SDL_Surface* surface, const Machine& m, int first, int last);
    void draw_bars(SDL_Surface* surface);

    Scaling scaling_;
    SDL_Surface* surface_drawn_ = nullptr;  // the surface the last show drew into
    std::array<uint32_t, 256> colours_{};   // the DAC in the surface's format
    bool colours_stale_ = true;
    bool redraw_all_ = true;
};

}  // namespace pc
