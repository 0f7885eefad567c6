#include "viewer/wheel_hook.h"

#include "platform/win/user32.h"
#include "viewer/form1.h"

namespace viewer {

LONG_PTR wheel_old_proc = 0;

void hook_wheel_messages(HWND window) {
    wheel_old_proc =
        SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&wheel_subclass_proc));
}

void unhook_wheel_messages(HWND window) { SetWindowLongA(window, GWL_WNDPROC, wheel_old_proc); }

LRESULT wheel_subclass_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_MOUSEWHEEL) Form1::instance().scroll_move(wparam);
    return CallWindowProcA(wheel_old_proc, hwnd, msg, wparam, lparam);
}

} // namespace viewer
