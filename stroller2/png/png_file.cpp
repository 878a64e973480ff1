#include "stroller2/png/png_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>

namespace png {

namespace {

std::size_t bytes_per_pixel(Layout layout) {
    return layout == Layout::Rgb ? 3 : 4;
}

// The picture as an SDL surface over its own pixels, or null with SDL's
// reason in `error`.
SDL_Surface* surface_of(const Picture& picture, std::string& error) {
    const int bytes = static_cast<int>(bytes_per_pixel(picture.layout));
    const uint32_t format =
        picture.layout == Layout::Rgb ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_RGBA32;
    // SDL reads the pixels in place; it does not change them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(picture.pixels), picture.width, picture.height, 8 * bytes,
        picture.width * bytes, format);
    if (!surface) error = SDL_GetError();
    return surface;
}

// Room for a picture's PNG: its pixels stored without compression, with a
// filter byte a row, take less than half of it; the rest is for the chunks'
// and zlib's framing.
std::size_t room_for(const Picture& picture) {
    const auto width = static_cast<std::size_t>(picture.width);
    const auto height = static_cast<std::size_t>(picture.height);
    const std::size_t stored = height * (1 + width * bytes_per_pixel(picture.layout));
    return 2 * stored + (std::size_t{1} << 16);
}

bool encode_surface(SDL_Surface* surface, std::size_t room, std::vector<uint8_t>& file,
                    std::string& error) {
    file.assign(room, 0);
    SDL_RWops* memory = SDL_RWFromMem(file.data(), static_cast<int>(file.size()));
    if (!memory) {
        error = SDL_GetError();
        return false;
    }
    const bool encoded = IMG_SavePNG_RW(surface, memory, 0) == 0;
    if (!encoded) error = IMG_GetError();
    const Sint64 size = SDL_RWtell(memory);
    SDL_RWclose(memory);
    if (!encoded || size <= 0) {
        if (error.empty()) error = "the picture could not be encoded";
        return false;
    }
    file.resize(static_cast<std::size_t>(size));
    return true;
}

}  // namespace

bool encode(const Picture& picture, std::vector<uint8_t>& file, std::string& error) {
    file.clear();
    SDL_Surface* surface = surface_of(picture, error);
    if (!surface) return false;
    const bool encoded = encode_surface(surface, room_for(picture), file, error);
    SDL_FreeSurface(surface);
    if (!encoded) file.clear();
    return encoded;
}

bool write_file(const std::string& path, const Picture& picture, std::string& error) {
    SDL_Surface* surface = surface_of(picture, error);
    if (!surface) return false;
    const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!saved) error = IMG_GetError();
    SDL_FreeSurface(surface);
    return saved;
}

}  // namespace png
