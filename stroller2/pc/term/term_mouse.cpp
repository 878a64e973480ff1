#include "stroller2/pc/term/term_mouse.h"

#include <algorithm>

namespace pc::term {

namespace {

// The driver's button for a report's button; false for the wheel and the
// extra buttons, which the driver does not know.
bool driver_button(int button, Mouse::Button& which) {
    switch (button) {
        case 0:
            which = Mouse::Button::Left;
            return true;
        case 1:
            which = Mouse::Button::Middle;
            return true;
        case 2:
            which = Mouse::Button::Right;
            return true;
        default:
            return false;
    }
}

// Whole steps of `units`, the rest kept for the next report.
int steps(int units, int divisor, int& rest) {
    rest += units;
    const int whole = rest / divisor;
    rest -= whole * divisor;
    return whole;
}

}  // namespace

void MouseFollower::follow_pixels(int scale) {
    divisor_ = std::max(scale, 1);
    multiplier_ = 1;
    known_ = false;
}

void MouseFollower::follow_cells() {
    divisor_ = 1;
    multiplier_ = CELL_MICKEYS;
    known_ = false;
}

void MouseFollower::apply(const console::MouseEvent& e, Mouse& mouse) {
    using Kind = console::MouseEvent::Kind;
    if (e.kind == Kind::wheel) return;
    if (known_) {
        const int dx = steps((e.x - x_) * multiplier_, divisor_, rest_x_);
        const int dy = steps((e.y - y_) * multiplier_, divisor_, rest_y_);
        if (dx != 0 || dy != 0) mouse.move(dx, dy);
    } else {
        rest_x_ = rest_y_ = 0;
    }
    known_ = true;
    x_ = e.x;
    y_ = e.y;
    Mouse::Button which{};
    if ((e.kind == Kind::press || e.kind == Kind::release) && driver_button(e.button, which))
        mouse.button(which, e.kind == Kind::press);
}

}  // namespace pc::term
