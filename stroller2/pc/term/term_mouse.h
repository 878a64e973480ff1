#pragma once
// The terminal's mouse reports as the mouse driver's motion and buttons.
// A terminal reports where the pointer is, not how far it moved: the motion
// is the step from the last report, counted in the picture's own pixels
// when the reports are in the terminal's pixels (so that the figure walks
// as it does in the window), or a few mickeys a cell when they are in
// cells. Pure: the host hands in the reports and the driver.
#include "console/keys.h"
#include "stroller2/pc/machine.h"

namespace pc::term {

class MouseFollower {
  public:
    // Mickeys a cell's step makes, for reports in cells.
    static constexpr int CELL_MICKEYS = 8;

    // Reports in pixels of a picture at `scale` (terminal pixels a picture
    // pixel), or in cells. The next report only sets where the pointer is.
    void follow_pixels(int scale);
    void follow_cells();
    // The pointer's place is unknown again (the terminal was given back).
    void forget_place() { known_ = false; }

    void apply(const console::MouseEvent& e, Mouse& mouse);

  private:
    int divisor_ = 1;     // terminal units a step
    int multiplier_ = 1;  // mickeys a step
    bool known_ = false;
    int x_ = 0, y_ = 0;
    // Motion not yet a whole step, in terminal units times the multiplier.
    int rest_x_ = 0, rest_y_ = 0;
};

}  // namespace pc::term
