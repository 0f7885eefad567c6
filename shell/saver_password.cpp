#include "shell/saver_password.h"

#include "platform/forms/screen.h"
#include "platform/services/password.h"
#include "shell/entry.h"
#include "shell/shell_state.h"
#include "viewer/form1.h"

namespace shell {

void change_saver_password() {
    state.preview_parent = window_handle_rule(forms::Command());
    state.last_api_result =
        static_cast<std::int32_t>(PwdChangePasswordA("SCRSAVE", state.preview_parent, 0, 0));
}

std::int16_t verify_saver_password() {
    // The viewer window's handle, loaded first when it is not: its whole Load event runs, and
    // the window stays hidden.
    viewer::Form1& form = viewer::Form1::instance();
    form.Load();
    BOOL result = VerifyScreenSavePwd(form.hWnd());
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(result) & 0xFFFF);
}

} // namespace shell
