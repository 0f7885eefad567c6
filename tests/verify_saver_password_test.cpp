// The shell's password check: the viewer window, loaded and hidden, owns the service's
// dialog, and the service's answer comes back as its low 16 bits.
#include "tests/support/x_client.h"
#include "tests/viewer_fixture.h"

#include "platform/services/password_store.h"
#include "platform/win/message_loop.h"
#include "shell/saver_password.h"
#include "tests/password_fixture.h"

#include <X11/keysym.h>

using namespace testsupport;

namespace {

// With no password stored, the check answers 1 without any dialog, and the viewer form it loads on
// the way stays unshown.
TEST(VerifySaverPassword, NoPasswordAnswersTheServicesTrueWithTheViewerLoadedHidden) {
    XvfbServer& server = in_process_display();
    PrivateConfig config;
    XClient x(server);
    EXPECT_EQ(shell::verify_saver_password(), 1);
    ASSERT_TRUE(viewer::Form1::exists());
    viewer::Form1& form = viewer::Form1::instance();
    EXPECT_TRUE(form.loaded());
    // The form's window handle is an X window id here, so the X client can ask whether it is
    // mapped and viewable.
    EXPECT_FALSE(x.is_viewable(static_cast<Window>(form.hWnd())));
    EXPECT_TRUE(x.find_window_by_caption("Parola").empty());
}

TEST(VerifySaverPassword, TheDialogBelongsToTheViewerWindow) {
    XvfbServer& server = in_process_display();
    PrivateConfig config;
    ASSERT_TRUE(platform::services::store_password(Typed(U"parola1")));
    XClient x(server);
    std::optional<std::vector<long>> owner;
    // Static, so the lambda reads the id without capturing it; it is set once set_timer returns,
    // before the first tick can read it.
    static platform::win::TimerId id = 0;
    // verify_saver_password blocks until the dialog is answered, so this timer ticks inside its
    // loop every 20 ms and polls for the dialog.
    id = platform::win::set_timer(20, [&] {
        auto found = x.find_window_by_caption("Parola");
        if (found.size() != 1 || !x.is_viewable(found[0])) return;
        Window focus = x.focused_window();
        // Keys go to the focused window, so typing waits until the dialog or a direct child of it
        // holds the focus.
        if (focus != found[0] && x.parent(focus) != found[0]) return;
        platform::win::kill_timer(id);
        // WM_TRANSIENT_FOR names the dialog's owner; it is read before typing closes the dialog.
        owner = x.property_cardinals(found[0], "WM_TRANSIENT_FOR");
        for (char c : std::string("parola1")) x.press_key(static_cast<unsigned char>(c));
        x.press_key(XK_Return);
    });
    EXPECT_EQ(shell::verify_saver_password(), 1);
    EXPECT_EQ(owner, (std::vector<long>{viewer::Form1::instance().hWnd()}));
}

} // namespace
