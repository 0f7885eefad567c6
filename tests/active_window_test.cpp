// The active-window watch of the tour timer: the screen saver ends as soon as another
// program's window takes the focus, and never takes the focus back.
#include "tests/input_fixture.h"
#include "tests/saver_e2e.h"
#include "viewer/gl_declarations.h"

#include "platform/win/x11.h"

#include <X11/keysym.h>

#include <functional>
#include <tuple>

using namespace testsupport;

namespace {

// In-process: the watch arms at the first tick that finds our window active, and once
// armed, a tick that finds any other answer ends the program before the tour moves.
TEST(ActiveWindowWatch, ArmsAtTheFirstActiveTickAndEndsOnAnyOtherAnswer) {
    viewer::Form1& f = fresh_viewer();
    XClient client(in_process_display());
    Window other = client.create_window(50, 50, 300, 200, "Another program");

    gl_deklarace::first_active_window = 0;
    client.set_focus(other);
    for (int i = 0; i < 3; ++i) f.Timer1_Timer();
    EXPECT_EQ(gl_deklarace::first_active_window, 0) << "nothing is recorded while none is ours";
    EXPECT_EQ(client.focused_window(), other) << "the tick's focus request took the focus";

    client.set_focus(static_cast<Window>(f.Picture1.hWnd()));
    f.Timer1_Timer();
    EXPECT_EQ(gl_deklarace::first_active_window, f.hWnd());
    for (int i = 0; i < 3; ++i) f.Timer1_Timer();
    EXPECT_EQ(gl_deklarace::first_active_window, f.hWnd());

    // At the tick that would start the zoom, the focus has gone elsewhere.
    f.idle_ticks = 249;
    client.set_focus(other);
    std::optional<int> status;
    try {
        f.Timer1_Timer();
    } catch (const ProcessEnded& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(f.idle_ticks, 250) << "the tick counts before the watch";
    EXPECT_EQ(f.view_fov, 100) << "no tour step after the watch has fired";
    EXPECT_EQ(client.focused_window(), other);

    // With the focus nowhere the answer is 0, which also differs from the recorded window.
    client.set_focus(None);
    EXPECT_THROW(f.Timer1_Timer(), ProcessEnded);
    client.set_focus(static_cast<Window>(f.Picture1.hWnd()));
}

// While the focus stays where it is, a tick of the tour sends the X server no request beyond
// those of its drawing: neither the focus request nor the watch asks where the focus is.
// A move of the focus is still seen at the next tick.
TEST(ActiveWindowWatch, ATickAsksTheServerNothingWhileTheFocusStays) {
    viewer::Form1& f = fresh_viewer();
    XClient client(in_process_display());
    Display* d = platform::x::display();
    auto requests = [d](const std::function<void()>& work) {
        unsigned long before = XNextRequest(d);
        work();
        return XNextRequest(d) - before;
    };
    client.set_focus(static_cast<Window>(f.Picture1.hWnd()));
    gl_deklarace::first_active_window = 0;
    f.Timer1_Timer(); // arms the watch
    ASSERT_EQ(gl_deklarace::first_active_window, f.hWnd());
    for (int i = 0; i < 3; ++i) {
        f.idle_ticks = 449; // the next tick turns the view, with one short redraw
        unsigned long tick = requests([&] { f.Timer1_Timer(); });
        EXPECT_EQ(tick, requests([&] { f.short_redraw(); })) << "tick " << i;
    }

    Window other = client.create_window(50, 50, 300, 200, "Another program");
    client.set_focus(other);
    EXPECT_THROW(f.Timer1_Timer(), ProcessEnded);
    EXPECT_EQ(client.focused_window(), other);
    client.set_focus(static_cast<Window>(f.Picture1.hWnd()));
}

// End to end, with and without a window manager.

bool saver_holds_focus(SaverSession& s) {
    for (std::optional<Window> w = s.client.focused_window(); w && *w != s.client.root();
         w = s.client.parent(*w))
        if (*w == s.window) return true;
    return false;
}

// Waits until the screen saver holds the focus and a tick of its tour has run since: that
// tick's watch has recorded the screen saver's window. The tour first changes the picture at
// its 250th tick.
bool watch_armed(SaverSession& s) {
    if (!wait_until([&] { return saver_holds_focus(s); }, kPatience)) return false;
    const Rect corner{0, 0, 200, 200}; // away from the quality banner
    // The first frame has been drawn: before it the window shows its background alone, and
    // the frame's own arrival would pass for the tour's first step.
    Image before;
    if (!wait_until(
            [&] {
                before = s.client.grab(corner);
                return !before.is_uniform();
            },
            kPatience))
        return false;
    return wait_until([&] { return differing_pixels(s.client.grab(corner), before) > 100; },
                      kPatience);
}

class FocusToAnotherProgram : public testing::TestWithParam<WindowManager> {};

TEST_P(FocusToAnotherProgram, EndsTheScreenSaverWhichLeavesTheFocusAlone) {
    SaverSession s(XvfbOptions{1280, 1024, true, GetParam()});
    ASSERT_TRUE(s.window);
    XClient& client = s.client;
    ASSERT_TRUE(watch_armed(s)) << "the screen saver never took the focus and ticked";
    ASSERT_TRUE(s.saver.running()) << s.saver.stderr_text();

    Window other = client.create_window(100, 100, 400, 300, "Another program");
    client.set_focus(other);
    // Until it ends, the screen saver's ticks never pull the focus back.
    bool kept = true;
    wait_until(
        [&] {
            kept = kept && client.focused_window() == other;
            return !s.saver.running();
        },
        kPatience, 2ms);
    EXPECT_TRUE(kept);
    EXPECT_EQ(s.saver.wait_exit(0ms), 0) << "the screen saver kept running without the focus";
    EXPECT_FALSE(s.saver.killed_by_signal());
    EXPECT_TRUE(client.wait_until_gone(kSaverCaption));

    // What the user types goes to the other program.
    client.drain_events();
    client.press_key(XK_x);
    EXPECT_TRUE(client.wait_for_event(
        [&](const XEvent& e) { return e.type == KeyPress && e.xkey.window == other; }));
}

const auto kWindowManagers =
    testing::Values(WindowManager::none, WindowManager::openbox, WindowManager::icewm);

INSTANTIATE_TEST_SUITE_P(Setups, FocusToAnotherProgram, kWindowManagers,
                         [](const auto& info) { return to_string(info.param); });

// Another program leaves the focus on the root: a window of its own that took the focus is
// destroyed at once, so that the focus reverts to the root, or it puts the focus on
// PointerRoot. The screen saver does not take the focus back, and ends, also where a window
// manager hands the focus straight back to it.
enum class LeftOn { root, pointer_root };

class FocusLeftOnTheRoot : public testing::TestWithParam<std::tuple<WindowManager, LeftOn>> {};

TEST_P(FocusLeftOnTheRoot, EndsTheScreenSaver) {
    const auto [window_manager, left_on] = GetParam();
    SaverSession s(XvfbOptions{1280, 1024, true, window_manager});
    ASSERT_TRUE(s.window);
    ASSERT_TRUE(watch_armed(s)) << "the screen saver never took the focus and ticked";
    Display* d = s.client.display();
    if (left_on == LeftOn::root) {
        // Out of the window manager's hands, so that it takes the focus at once.
        XSetWindowAttributes attrs{};
        attrs.override_redirect = True;
        Window own = XCreateWindow(d, s.client.root(), 0, 0, 20, 20, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect, &attrs);
        XMapWindow(d, own);
        ASSERT_TRUE(s.client.wait_viewable(own));
        XSetInputFocus(d, own, RevertToParent, CurrentTime);
        XDestroyWindow(d, own);
        XSync(d, False);
    } else {
        s.client.set_focus(PointerRoot);
    }
    EXPECT_EQ(s.saver.wait_exit(kPatience), 0)
        << "the screen saver kept running" << s.saver.stderr_text();
    EXPECT_FALSE(s.saver.killed_by_signal());
}

INSTANTIATE_TEST_SUITE_P(Setups, FocusLeftOnTheRoot,
                         testing::Combine(kWindowManagers,
                                          testing::Values(LeftOn::root, LeftOn::pointer_root)),
                         [](const auto& info) {
                             return to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == LeftOn::root ? "_RevertedToRoot"
                                                                             : "_PointerRoot");
                         });

} // namespace
