// The mouse-wheel hook on the drawing surface: every message passes through our window
// procedure, which zooms on the wheel and hands everything on to the previous procedure.
#pragma once

#include "platform/win/types.h"

namespace viewer {

// The drawing surface's previous window procedure, as SetWindowLongA returned it.
extern LONG_PTR wheel_old_proc;

void hook_wheel_messages(HWND window);
void unhook_wheel_messages(HWND window);
LRESULT wheel_subclass_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

} // namespace viewer
