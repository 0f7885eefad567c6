// The viewer window from its Load sequence to its teardown, in process.
#include "tests/support/x_client.h"
#include "tests/viewer_fixture.h"

#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/gl/gdi.h"
#include "platform/win/user32.h"
#include "viewer/wheel_hook.h"

#include <GL/gl.h>

using namespace testsupport;

namespace {

// ShowCursor returns the display count after its change, so one show and one hide leave the count
// as it was and return its current value.
int cursor_count() {
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

// SetWindowLongA returns the old value: writing 0 and then writing that value back reads the
// procedure and leaves it in place.
LONG_PTR window_proc_of(HWND h) {
    LONG_PTR proc = SetWindowLongA(h, GWL_WNDPROC, 0);
    SetWindowLongA(h, GWL_WNDPROC, proc);
    return proc;
}

TEST(ViewerLifecycle, LoadSequenceLeavesTheStartState) {
    in_process_display();
    int cursor_before = cursor_count();
    viewer::Form1& form = shown_viewer();
    EXPECT_EQ(form.view_fov, 100);
    EXPECT_EQ(form.view_scale, 0.6f);
    EXPECT_EQ(form.rot_x, 0.0f);
    EXPECT_EQ(form.rot_y, 0.0f);
    EXPECT_EQ(form.rot_z, 0.0f);
    EXPECT_EQ(form.eye_z, 18.0f);
    // Loading hides the cursor exactly once, one step below the count before the viewer was shown.
    EXPECT_EQ(cursor_count(), cursor_before - 1);
    EXPECT_EQ(form.ScaleWidth(), 1280.0f);
    EXPECT_EQ(form.ScaleHeight(), 1024.0f);
    EXPECT_EQ(form.Picture1.Width(), 1280.0f);
    // The drawing surface carries the format chosen for its request, the one its window's
    // visual was made for.
    EXPECT_EQ(GetPixelFormat(form.Picture1.hDC()), platform::gl::standard_format());
    EXPECT_EQ(form.Picture1.Height(), 1024.0f);
    // The drawing surface is subclassed for wheel messages; wheel_old_proc keeps the procedure it
    // had before, which every way out must put back.
    EXPECT_EQ(window_proc_of(form.Picture1.hWnd()),
              reinterpret_cast<LONG_PTR>(&viewer::wheel_subclass_proc));
    EXPECT_NE(viewer::wheel_old_proc, 0);
    EXPECT_FALSE(forms::App.TaskVisible());
    EXPECT_EQ(GetFocus(), form.Picture1.hWnd());
    EXPECT_EQ(GetActiveWindow(), form.hWnd());
    // The rendering context is current with the start state.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_FLAT);
    // The label under the drawing surface is there, and never seen.
    EXPECT_EQ(form.Label1.Caption(), "F1 = Yardım - F10 Çıkış");
}

// Each way out must end the process with status 0, which the fixture's hook throws as
// ProcessEnded, show the cursor once more and unhook the surface.
TEST(ViewerLifecycle, EveryWayOutRestoresTheCursorAndTheWindowProcedure) {
    in_process_display();
    viewer::Form1& form = shown_viewer();
    HWND surface = form.Picture1.hWnd();
    LONG_PTR original = viewer::wheel_old_proc;
    int hidden = cursor_count();

    struct Way {
        const char* name;
        std::function<void()> trigger;
    };
    const Way ways[] = {
        {"close message", [&] { SendMessageA(form.hWnd(), WM_CLOSE, 0, 0); }},
        {"Unload", [&] { form.Unload(); }},
        {"Terminate", [&] { form.Form_Terminate(); }},
        {"Deactivate, another window of ours becomes active",
         [&] {
             forms::FormSettings s;
             s.caption = "another window of ours";
             // Static so the form outlives the lambda; showing it activates it and deactivates the
             // viewer.
             static forms::Form other(s);
             other.Show();
         }},
    };
    for (const Way& way : ways) {
        // Back to the running state: hooked, cursor hidden.
        if (window_proc_of(surface) == original) viewer::hook_wheel_messages(surface);
        if (cursor_count() != hidden) ShowCursor(FALSE);
        ASSERT_EQ(cursor_count(), hidden);
        try {
            way.trigger();
            // Reached only if the trigger returned without the end-of-process hook throwing.
            ADD_FAILURE() << way.name << " did not end the process";
        } catch (const ProcessEnded& end) {
            EXPECT_EQ(end.status, 0) << way.name;
        }
        // The teardown shows the cursor once, so the count is one above the hidden running state.
        EXPECT_EQ(cursor_count(), hidden + 1) << way.name;
        EXPECT_EQ(window_proc_of(surface), original) << way.name;
    }
}

} // namespace
