// The state that the shell's routines share, one instance for the process.
#pragma once

#include "platform/win/types.h"

#include <cstdint>

namespace shell {

struct ShellState {
    std::int32_t last_api_result = 0;
    std::int32_t preview_parent = 0; // the window named after /P or /A
    std::int16_t pixel_twips_x = 0;
    std::int16_t pixel_twips_y = 0;
    std::int16_t preview_attached = 0; // -1 true, 0 false
    RECT preview_rect;
    LONG_PTR preview_old_proc = 0; // 0: no hook installed
};

extern ShellState state;

} // namespace shell
