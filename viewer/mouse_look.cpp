#include "viewer/form1.h"

namespace viewer {

void Form1::opengl_hareket(std::int32_t& /*x*/, std::int32_t& /*y*/) {}

} // namespace viewer
