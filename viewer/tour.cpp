#include "viewer/form1.h"

namespace viewer {

void Form1::Timer1_Timer() {}

} // namespace viewer
