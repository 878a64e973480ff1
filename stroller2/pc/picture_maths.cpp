#include "stroller2/pc/picture_maths.h"

#include <algorithm>
#include <cstddef>

namespace pc {

void PictureMap::fit(int output_width, int output_height) {
    fit_to(picture_rect(output_width, output_height));
}

void PictureMap::fit_to(const PictureRect& place) {
    picture = place;
    column.resize(static_cast<std::size_t>(std::max(picture.w, 0)));
    for (int x = 0; x < picture.w; ++x)
        column[static_cast<std::size_t>(x)] =
            static_cast<uint16_t>(source_at(x, picture.w, VGA_WIDTH));
    row.resize(static_cast<std::size_t>(std::max(picture.h, 0)));
    int next = 0;  // the first source row not yet reached
    for (int y = 0; y < picture.h; ++y) {
        const int source = source_at(y, picture.h, VGA_HEIGHT);
        row[static_cast<std::size_t>(y)] = static_cast<uint8_t>(source);
        while (next <= source) first_row[static_cast<std::size_t>(next++)] = y;
    }
    // Source rows below the last one shown start past the end.
    while (next <= VGA_HEIGHT) first_row[static_cast<std::size_t>(next++)] = picture.h;
}

}  // namespace pc
