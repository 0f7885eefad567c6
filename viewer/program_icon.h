// The program's icon, shown by the viewer window and by the preview window.
#pragma once

#include "platform/forms/picture.h"

namespace viewer {

// The one picture of the embedded icon, made on first use and kept until the process ends,
// so that it is there before any window that shows it.
const forms::StdPicture& program_icon();

} // namespace viewer
