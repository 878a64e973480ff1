#pragma once
// SDL's video drivers that stand in when no display can be reached: they
// draw nowhere and have no pointer, so a window on them is no window.
#include <algorithm>
#include <array>
#include <string_view>

namespace pc {

inline constexpr std::array<std::string_view, 3> STAND_IN_VIDEO_DRIVERS = {"offscreen", "dummy",
                                                                           "evdev"};

inline bool is_stand_in_video_driver(std::string_view name) {
    return std::ranges::find(STAND_IN_VIDEO_DRIVERS, name) != STAND_IN_VIDEO_DRIVERS.end();
}

}  // namespace pc
