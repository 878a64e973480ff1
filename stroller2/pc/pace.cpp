/*
 * Keeps the pause as an exponent of two, so step -2 gives 0.25 and step 2 gives 4.
 */
#include "stroller2/pc/pace.h"

#include <cmath>

namespace pc {

double Pace::microseconds_per_count() const {
    return std::ldexp(1.0, step_);
}

bool Pace::slower() {
    if (step_ >= SLOWEST) return false;
    ++step_;
    return true;
}

bool Pace::faster() {
    if (step_ <= FASTEST) return false;
    --step_;
    return true;
}

}  // namespace pc
