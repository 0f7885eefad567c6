#include "viewer/wheel_hook.h"

#include "platform/win/user32.h"
#include "viewer/form1.h"

#include <exception>

namespace viewer {

LONG_PTR wheel_old_proc = 0;

void hook_wheel_messages(HWND window) {
    wheel_old_proc =
        SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&wheel_subclass_proc));
}

void unhook_wheel_messages(HWND window) {
    SetWindowLongA(window, GWL_WNDPROC, wheel_old_proc);
}

// Zooms on the wheel, then hands every message on. A failure in either step abandons that
// step only: a failed zoom still passes the message on.
LRESULT wheel_subclass_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_MOUSEWHEEL) {
        try {
            Form1::instance().scroll_move(static_cast<std::int32_t>(wparam));
        } catch (const std::exception&) {
        }
    }
    try {
        return CallWindowProcA(wheel_old_proc, hwnd, msg, wparam, lparam);
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace viewer
