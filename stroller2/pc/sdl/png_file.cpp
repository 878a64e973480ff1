#include "stroller2/pc/sdl/png_file.h"

#include <SDL.h>
#include <SDL_image.h>

namespace pc {

bool write_png_file(const std::string& path, int width, int height, const uint8_t* rgba,
                    std::string& error) {
    // SDL reads the pixels in place; it does not change them.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!picture) {
        error = SDL_GetError();
        return false;
    }
    const bool saved = IMG_SavePNG(picture, path.c_str()) == 0;
    if (!saved) error = IMG_GetError();
    SDL_FreeSurface(picture);
    return saved;
}

}  // namespace pc
