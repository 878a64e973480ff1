#include "stroller2/pc/sdl/screenshot.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "stroller2/pc/picture_maths.h"
#include "stroller2/png/png_file.h"

namespace pc {

namespace {

// Writes the picture to a file just created for it; false with the reason.
// It is encoded in memory first, so that a file that cannot be written is
// told by the system's reason ("No space left on device") rather than the
// encoder's.
bool write_png(const png::Picture& picture, std::FILE* file, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!png::encode(picture, bytes, error)) {
        std::fclose(file);
        return false;
    }
    int why = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) why = errno;
    // Closing flushes: a full disk may show only here.
    if (std::fclose(file) != 0 && why == 0) why = errno;
    if (why != 0) {
        error = std::strerror(why);
        return false;
    }
    return true;
}

// The machine's picture seen through the DAC, 3 bytes a pixel.
std::vector<uint8_t> shown_pixels(const Machine& m) {
    std::vector<uint8_t> rgb(static_cast<std::size_t>(VGA_WIDTH) * VGA_HEIGHT * 3);
    for (std::size_t i = 0; i < m.vram.size(); ++i) {
        const DacEntry& d = m.dac[m.vram[i]];
        rgb[3 * i] = dac_to_8bit(d.r);
        rgb[3 * i + 1] = dac_to_8bit(d.g);
        rgb[3 * i + 2] = dac_to_8bit(d.b);
    }
    return rgb;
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
    const std::vector<uint8_t> pixels = shown_pixels(m);
    const png::Picture picture{.width = VGA_WIDTH,
                               .height = VGA_HEIGHT,
                               .layout = png::Layout::Rgb,
                               .pixels = pixels.data()};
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
    return name;
}

}  // namespace pc
