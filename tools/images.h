// The pictures the program ships with, each painted from code.
#pragma once

#include "image.h"

namespace tools {

// The all-round view: a square image whose columns are longitude 0..360 degrees and whose
// rows run from the zenith (top) to the nadir (bottom).
Image render_panorama(int size);

// The notice shown when the panorama runs at reduced quality.
enum class Quality { medium, low };
Image make_banner(Quality q);

// The key map.
Image make_help_panel();

// 48x48 window icon: a monitor showing a landscape.
Image make_icon();

} // namespace tools
