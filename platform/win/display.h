// Opening the connection to the X server and ending the process.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Opens the display named by $DISPLAY. On failure prints one line to standard error and
// ends the process with status 1.
void open_display();
bool display_is_open();

// Ends the process at once with the given status, after the X requests made so far have
// reached the server. Nothing else runs afterwards.
[[noreturn]] void end_process(int status);

// Tests replace the way the process ends (for example by throwing); nullptr restores it.
// The hook must not return.
void set_end_process_hook(std::function<void(int)> hook);

} // namespace platform
