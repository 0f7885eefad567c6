// Timer ticks for the message loop (internal to platform/).
#pragma once

#include <chrono>
#include <optional>

namespace platform::win {

struct TimerRun {
    bool ticked = false;                           // a timer ticked
    std::optional<std::chrono::milliseconds> next; // how long until the next one is due
};

// Ticks every timer that is due.
TimerRun run_due_timers();

} // namespace platform::win
