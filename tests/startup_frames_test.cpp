// The frames that the viewer draws while it starts: the full redraw of the Resize that comes
// with the first display shows two frames, and nothing else is drawn at the window's size,
// neither while the window is not shown yet nor again for its first exposure.
#include <gtest/gtest.h>

#include "tests/viewer_fixture.h"

#include "platform/win/message_loop.h"
#include "platform/win/x11.h"

#include <dlfcn.h>
#include <vector>

namespace {

struct Frame {
    int width, height;
    bool viewable;
};
std::vector<Frame> g_frames;

} // namespace

// Every buffer swap of the process comes through here (this definition takes the place of
// the library's for the test program), which notes the window's size and state first.
extern "C" void glXSwapBuffers(Display* display, unsigned long drawable) {
    using Swap = void (*)(Display*, unsigned long);
    static const auto real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    XWindowAttributes attrs{};
    XGetWindowAttributes(display, drawable, &attrs);
    g_frames.push_back({attrs.width, attrs.height, attrs.map_state == IsViewable});
    real(display, drawable);
}

namespace testsupport {
namespace {

TEST(StartUpFrames, OnlyTheFirstDisplaysFullRedrawDrawsAtTheWindowsSize) {
    in_process_display();
    viewer::Form1& form = viewer::Form1::instance();
    // The timers' own redraws (the banner going, the tour) are not start-up's: on a busy
    // machine the banner's five seconds may run out before the counting ends.
    form.Timer1.SetEnabled(false);
    form.Timer2.SetEnabled(false);
    form.Show();
    // Everything the server has to say about the showing, the first exposure included, is
    // handled before the frames are counted.
    Display* d = platform::x::display();
    do {
        XSync(d, False);
        platform::win::pump_messages(std::chrono::milliseconds(0));
    } while (XPending(d) > 0);

    std::vector<Frame> full_size;
    for (const Frame& f : g_frames)
        if (f.width == 1280 && f.height == 1024) full_size.push_back(f);
    ASSERT_EQ(full_size.size(), 2u) << g_frames.size() << " frames in all";
    for (const Frame& f : full_size) EXPECT_TRUE(f.viewable);
}

} // namespace
} // namespace testsupport
