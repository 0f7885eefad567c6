// OpenGL set-up helpers: the pixel format of the drawing surface, the fatal-error box and
// a palette for formats that need one.
#pragma once

#include "platform/win/types.h"

#include <string>

namespace viewer {

// Sets the drawing surface's pixel format, or shows the fatal-error box and ends the
// program when none can be chosen.
void select_pixel_format(HDC dc);
// Shows "Fatal Error: <reason>" and ends the program with a failure status.
[[noreturn]] void report_fatal_error(const std::string& reason);
// Builds and realises a grey-ramp palette for a pixel format that needs one.
void set_logical_palette(HDC dc);

// The set-up error box: shown for a failure during the OpenGL set-up; ends the program
// with a failure status.
[[noreturn]] void report_setup_error();
std::string setup_error_prompt();

// A pixel-format index held as a signed 16-bit integer; a larger one is a set-up failure.
std::int16_t pixel_format_index(int index);

} // namespace viewer
