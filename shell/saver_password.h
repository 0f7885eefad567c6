// The screen-saver password: its change (the /A mode) and its check.
#pragma once

#include <cstdint>

namespace shell {

// Reads the owner window from the command line after /A and asks the password service to
// change the screen-saver password.
void change_saver_password();

// Loads the viewer window (without showing it) and asks the password service to check the
// screen-saver password with it as the owner. The service's answer, as a 16-bit value.
std::int16_t verify_saver_password();

} // namespace shell
