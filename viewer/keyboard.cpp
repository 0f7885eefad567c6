#include "viewer/form1.h"

namespace viewer {

// Every keystroke restarts the tour's count.
void Form1::key_isle(std::int16_t& /*key_code*/) { idle_ticks = 0; }

} // namespace viewer
