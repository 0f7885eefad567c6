// The message loop of the user-interface thread, and its interval timers.
#pragma once

#include "platform/win/types.h"

#include <chrono>
#include <functional>

namespace platform::win {

using TimerId = unsigned;

// The shortest interval that a timer ticks at, as on the window system we stand in for.
inline constexpr int kMinTimerIntervalMs = 10;

// A timer ticks first one interval after it is set, then on a beat: each tick is due one
// interval after the one before it was due, so a tick's own work does not slow the timer
// down. A tick that comes late is not made up: one that comes a whole interval late or more
// is the only tick for the time it missed, and the beat starts again from it, so ticks
// never pile up.
TimerId set_timer(int interval_ms, std::function<void()> on_tick);
void set_timer_interval(TimerId id, int interval_ms);
void kill_timer(TimerId id);

// Runs the loop until `done` answers true: X events become window messages, then the
// timers that are due tick.
void run_message_loop(const std::function<bool()>& done);
// Handles everything that is waiting, then waits at most `max_wait` for more.
void pump_messages(std::chrono::milliseconds max_wait = std::chrono::milliseconds(0));

// Told of every focus change into a window of ours (the window that now has the focus).
void set_focus_listener(std::function<void(HWND)> listener);

// The virtual-key code of a key, from its keysym and X keycode. Every key has one: keys named
// by what they do take theirs, punctuation and national letters the code of their key's place
// on the US layout, and any other key VK_NONE.
int virtual_key_of(unsigned long keysym, unsigned keycode);
// The printable character that an X keysym types, as a Unicode code point; 0 for none.
char32_t character_of(unsigned long keysym);
// Whether Shift was down when the key message being handled was typed. A window that did not
// have the focus throughout cannot tell this from the Shift key's own messages.
bool shift_held();

} // namespace platform::win
