// The close hook on the preview panel: while the panel is lent to the host window, the
// close message takes it back into the hidden preview window instead of destroying it.
#pragma once

#include "platform/win/types.h"

namespace shell {

// Installs preview_subclass_proc on the window and keeps its previous procedure in
// state.preview_old_proc.
void hook_preview_close(HWND window);
// Puts the kept procedure back on the window and forgets it; nothing when none is kept.
void unhook_preview_close(HWND window);
// WM_CLOSE takes the panel back into the preview window and is not passed on; every other
// message goes to the previous procedure unchanged. Answers 0 for everything while no
// previous procedure is kept.
LRESULT preview_subclass_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

} // namespace shell
