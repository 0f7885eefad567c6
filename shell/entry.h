// The program's entry: the mode chosen by the command line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// Chooses and starts the mode that the command line names.
void Main();

// -1 when no top-level window bears the caption, 0 when one does.
std::int16_t saver_window_absent(const std::string& caption);

// The switch: the first two characters of the argument text in upper case; "/S" when the
// text is empty.
std::string command_switch(std::string_view argument_text);

// The window handle after the switch: the rest of the argument text read as a number,
// rounded to the nearest whole number (a half to the even neighbour).
std::int32_t window_handle_rule(std::string_view argument_text);

// Reads a number from the start of a text: blanks, tabs and line feeds are skipped
// wherever they stand; a sign, digits, a decimal point and an exponent (E or D), or &H
// hexadecimal and &O octal digits. Reading stops at the first character that cannot
// continue the number; no digits read as 0.
double numeric_value(std::string_view text);

} // namespace shell
