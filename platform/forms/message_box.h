// Modal message boxes.
#pragma once

#include <string>

namespace forms {

inline constexpr int vbOKOnly = 0;
inline constexpr int vbCritical = 16; // the stop icon
inline constexpr int vbOK = 1;

// Shows the prompt (a line feed starts a new line) with an OK button (and the stop icon for
// vbCritical) in a box titled `title`, or the application title when the title is empty. The
// message loop goes on while it is open; it returns when the user closes the box.
int MsgBox(const std::string& prompt, int style = vbOKOnly, const std::string& title = "");

} // namespace forms
