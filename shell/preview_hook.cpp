/*
 * Swaps the lent panel's window procedure for one that catches closing; the previous procedure is
 * kept in the shared state so that unloading can restore it.
 */
#include "shell/preview_hook.h"

#include "platform/win/user32.h"
#include "shell/preview_form.h"
#include "shell/shell_state.h"

namespace shell {

void hook_preview_close(HWND window) {
    state.preview_old_proc =
        SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&preview_subclass_proc));
}

void unhook_preview_close(HWND window) {
    if (state.preview_old_proc == 0) return;
    SetWindowLongA(window, GWL_WNDPROC, state.preview_old_proc);
    state.preview_old_proc = 0;
}

LRESULT preview_subclass_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (state.preview_old_proc == 0) return 0;
    if (msg == WM_CLOSE) {
        FrmÖnizleme& form = FrmÖnizleme::instance();
        // The panel survives the close; the next timer tick sees 0 and unloads the form, whose
        // unload removes this hook.
        state.last_api_result = SetParent(form.Picture1.hWnd(), form.hWnd());
        state.preview_attached = 0;
        return 0;
    }
    return CallWindowProcA(state.preview_old_proc, hwnd, msg, wparam, lparam);
}

} // namespace shell
