// Timer ticks for the message loop (internal to platform/).
#pragma once

#include <chrono>
#include <optional>

namespace platform::win {

using TimerClock = std::chrono::steady_clock;

struct TimerRun {
    bool ticked = false;                      // a timer ticked
    std::optional<TimerClock::duration> next; // how long until the next one is due
};

// Ticks every timer that is due.
TimerRun run_due_timers();

// The clock that the timers read: the steady clock, unless a test puts its own in its place
// (nullptr puts the steady clock back).
void set_timer_clock(TimerClock::time_point (*now)());

} // namespace platform::win
