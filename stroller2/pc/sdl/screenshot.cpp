#include "stroller2/pc/sdl/screenshot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "stroller2/pc/picture_maths.h"

namespace pc {

namespace {

// Room for the picture's PNG: 320 x 200 RGB even stored without compression
// takes less than a quarter of this.
constexpr std::size_t PNG_ROOM = std::size_t{1} << 20;

// Writes the picture to a file just created for it; false with the reason.
// It is encoded in memory first, so that a file that cannot be written is
// told by the system's reason ("No space left on device") rather than the
// encoder's.
bool write_png(SDL_Surface* picture, std::FILE* file, std::string& error) {
    std::vector<uint8_t> png(PNG_ROOM);
    SDL_RWops* memory = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    if (!memory) {
        std::fclose(file);
        error = SDL_GetError();
        return false;
    }
    const bool encoded = IMG_SavePNG_RW(picture, memory, 0) == 0;
    if (!encoded) error = IMG_GetError();
    const Sint64 size = SDL_RWtell(memory);
    SDL_RWclose(memory);
    if (!encoded || size <= 0) {
        std::fclose(file);
        if (error.empty()) error = "the picture could not be encoded";
        return false;
    }
    int why = 0;
    if (std::fwrite(png.data(), 1, static_cast<std::size_t>(size), file) !=
        static_cast<std::size_t>(size))
        why = errno;
    // Closing flushes: a full disk may show only here.
    if (std::fclose(file) != 0 && why == 0) why = errno;
    if (why != 0) {
        error = std::strerror(why);
        return false;
    }
    return true;
}

}  // namespace

std::string screenshot_name(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "stroller2-%03d.png", number);
    return name;
}

bool can_write(const char* directory) {
    return ::access(directory, W_OK | X_OK) == 0;
}

std::string screenshot_folder(const char* xdg_pictures, const char* home,
                              bool (*writable)(const char*)) {
    auto usable = [&](const char* dir) { return dir != nullptr && *dir != '\0' && writable(dir); };
    if (usable(".")) return ".";
    if (usable(xdg_pictures)) return xdg_pictures;
    if (usable(home)) return home;
    // Tried anyway: the reason it fails is then told.
    return ".";
}

std::string save_screenshot(const Machine& m, const std::string& folder, std::string& error) {
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, VGA_WIDTH, VGA_HEIGHT, 24, SDL_PIXELFORMAT_RGB24);
    if (!picture) {
        error = SDL_GetError();
        return {};
    }
    for (int y = 0; y < VGA_HEIGHT; ++y) {
        auto* row = static_cast<uint8_t*>(picture->pixels) +
                    static_cast<std::ptrdiff_t>(y) * picture->pitch;
        for (int x = 0; x < VGA_WIDTH; ++x) {
            const DacEntry& d = m.dac[m.vram[static_cast<std::size_t>(y * VGA_WIDTH + x)]];
            row[3 * x] = dac_to_8bit(d.r);
            row[3 * x + 1] = dac_to_8bit(d.g);
            row[3 * x + 2] = dac_to_8bit(d.b);
        }
    }
    std::string name;
    error.clear();
    for (int n = 0; n < SCREENSHOT_NAMES && name.empty() && error.empty(); ++n) {
        const std::string candidate =
            folder == "." ? screenshot_name(n) : folder + "/" + screenshot_name(n);
        // Created only if it does not exist yet: no earlier picture is lost,
        // not even to another program saving at the same moment.
        std::FILE* file = std::fopen(candidate.c_str(), "wbx");
        if (!file) {
            if (errno != EEXIST) error = candidate + ": " + std::strerror(errno);
            continue;
        }
        if (write_png(picture, file, error)) {
            name = candidate;
        } else {
            error = candidate + ": " + error;
            std::remove(candidate.c_str());
        }
    }
    if (name.empty() && error.empty())
        error =
            screenshot_name(0) + " to " + screenshot_name(SCREENSHOT_NAMES - 1) + " are all taken";
    SDL_FreeSurface(picture);
    return name;
}

}  // namespace pc
