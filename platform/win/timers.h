// Timer ticks for the message loop (internal to platform/).
#pragma once

#include <chrono>
#include <optional>

namespace platform::win {

// Ticks every timer that is due; answers how long until the next one is due, if any.
std::optional<std::chrono::milliseconds> run_due_timers();

} // namespace platform::win
