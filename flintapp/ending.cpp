/*
 * Translates between endings and exit statuses through two switches that must change together; the
 * way back is lossy, as no_ansi shares 0 with farewell and returns as farewell.
 */
#include "flintapp/ending.h"

namespace flintapp {

int exit_status(Ending ending) {
    switch (ending) {
        case Ending::farewell:
        case Ending::no_ansi:
            return 0;
        case Ending::hangup:
            return 1;
        case Ending::error:
            return 2;
        case Ending::time_limit:
            return STATUS_TIME_LIMIT;
        case Ending::idle:
            return STATUS_IDLE;
        case Ending::killed:
            break;
    }
    // Also reached by a value outside the enumeration; no signal number is added.
    return 128;
}

Ending ending_of(int status) {
    switch (status) {
        case 0:
            return Ending::farewell;
        case 1:
            return Ending::hangup;
        case 2:
            return Ending::error;
        case STATUS_TIME_LIMIT:
            return Ending::time_limit;
        case STATUS_IDLE:
            return Ending::idle;
        default:
            // 143 (128 + SIGTERM's 15) gives killed; 5 or a negative status gives error.
            return status > 128 ? Ending::killed : Ending::error;
    }
}

}  // namespace flintapp
