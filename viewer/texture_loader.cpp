#include "viewer/form1.h"

namespace viewer {

bool Form1::LoadGLTextures() { return true; }

} // namespace viewer
