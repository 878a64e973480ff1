/*
 * Brings the globals that tests in one process share back to their starting values, through the
 * demo's own resets first and by direct assignment for the rest.
 */
#include "support/demo_state.h"

#include "stroller2/evntmngr.h"
#include "stroller2/pc/host.h"
#include "stroller2/pc/machine.h"
#include "stroller2/screen.h"
#include "stroller2/stroller2.h"

namespace support {

void reset_demo() {
    stroller2::reset_demo_state();
    stroller2::reset_screen_state();
    // The event manager's state is all 0 at start.
    for (int16_t* v : {&stroller2::x, &stroller2::y, &stroller2::xmin, &stroller2::ymin,
                       &stroller2::xmax, &stroller2::ymax, &stroller2::xcent, &stroller2::ycent,
                       &stroller2::lastkey, &stroller2::keycount})
        *v = 0;
    // Assigned in place, so references already taken from pc::machine() stay valid.
    pc::machine() = pc::Machine{};
    pc::detach();
}

}  // namespace support
