#include "stroller2/pc/host.h"

namespace pc {

namespace {

// Until a host is attached the PC has no outside world: modes switch without
// a display, nothing comes in, sleeps return at once.
class NoHost : public Host {
  public:
    bool video_mode_changed(uint8_t) override { return true; }
    void present() override {}
    void pump() override {}
    void sleep_until(Clock::time_point) override {}
};

NoHost no_host;
Host* current = &no_host;

}  // namespace

Attachment::Attachment(Host& host) : previous_(current) {
    current = &host;
}

Attachment::~Attachment() {
    current = previous_;
}

void Host::frame_copied(int first_row, int rows) {
    machine().mark_rows(first_row, rows);
}

Host& host() {
    return *current;
}

void detach() {
    current = &no_host;
}

}  // namespace pc
