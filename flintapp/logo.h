#pragma once
// The logo screen: the group's name in block letters under a roof, between
// fading side bars, on a floor.

namespace flintapp {

// The logo and its frame; needs a cleared screen with the cursor at (1, 1).
// Leaves the background black and the foreground dark grey.
void draw_logo();

}  // namespace flintapp
