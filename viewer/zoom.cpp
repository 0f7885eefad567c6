#include "viewer/form1.h"

namespace viewer {

void Form1::scroll_move(std::int32_t /*wparam*/) {}

} // namespace viewer
