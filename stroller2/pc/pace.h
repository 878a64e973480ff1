#pragma once
// The walk loop's pause as the window's Ctrl+F11 and Ctrl+F12 set it.

namespace pc {

// The pause's length per count of the walk loop's counter, in microseconds:
// 1 at start, halved or doubled a step at a time between 0.25 and 4.
class Pace {
  public:
    static constexpr int FASTEST = -2;  // steps, as powers of two
    static constexpr int SLOWEST = 2;

    double microseconds_per_count() const;
    // One step; false when already at the end of the range.
    bool slower();
    bool faster();

  private:
    int step_ = 0;
};

}  // namespace pc
