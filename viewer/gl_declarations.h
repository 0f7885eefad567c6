// Values that the viewer's routines share across the program's run.
#pragma once

#include <cstdint>

namespace gl_deklarace {

// The window that the tour timer found active at the first tick that found one; 0 until
// then. Only the tour timer reads and writes it.
extern std::int32_t first_active_window;

} // namespace gl_deklarace
