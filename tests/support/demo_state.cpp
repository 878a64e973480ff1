/*
 * Returns the demo's globals to their starting values through the modules' own resets, a fresh
 * machine and a detached host.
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
    stroller2::reset_event_state();
    pc::machine() = pc::Machine{};
    pc::detach();
}

}  // namespace support
