// The active-window watch of the tour timer: the screen saver ends as soon as another
// program's window takes the focus, and never takes the focus back.
#include "tests/input_fixture.h"
#include "tests/saver_e2e.h"
#include "viewer/gl_declarations.h"

#include "platform/win/x11.h"

#include <X11/keysym.h>

#include <functional>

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
class FocusToAnotherProgram : public testing::TestWithParam<bool> {};

TEST_P(FocusToAnotherProgram, EndsTheScreenSaverWhichLeavesTheFocusAlone) {
    SaverSession s(XvfbOptions{1280, 1024, true, GetParam()});
    ASSERT_TRUE(s.window);
    XClient& client = s.client;
    // Holding the focus itself, the screen saver keeps running, tick after tick.
    ASSERT_TRUE(wait_until(
        [&] {
            for (std::optional<Window> w = client.focused_window(); w && *w != client.root();
                 w = client.parent(*w))
                if (*w == s.window) return true;
            return false;
        },
        kPatience))
        << "the screen saver never took the focus";
    std::this_thread::sleep_for(1500ms);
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

INSTANTIATE_TEST_SUITE_P(Setups, FocusToAnotherProgram, testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "WithWindowManager" : "Bare");
                         });

} // namespace
