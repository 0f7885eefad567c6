// The platform layer's promises that the program relies on: timers, focus, the cursor,
// and X errors that never end the process.
#include "tests/support/x_client.h"
#include "tests/viewer_fixture.h"

#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/timer.h"
#include "platform/win/message_loop.h"
#include "platform/win/user32.h"
#include "platform/win/x11.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

using namespace testsupport;
using Clock = std::chrono::steady_clock;

namespace {

struct TestForm : forms::Form {
    TestForm() : forms::Form(settings()) {}
    static forms::FormSettings settings() {
        forms::FormSettings s;
        s.caption = "platform test form";
        s.border = forms::BorderStyle::NoBorder;
        s.scale = forms::ScaleMode::Pixels;
        s.width = 300 * 15;
        s.height = 200 * 15;
        return s;
    }
    void Form_Load() override { ++loads; }
    int loads = 0;
};

forms::PictureBoxSettings pixel_box(int width, int height, bool border) {
    forms::PictureBoxSettings ps;
    ps.scale = forms::ScaleMode::Pixels;
    ps.border = border;
    ps.width = static_cast<float>(width);
    ps.height = static_cast<float>(height);
    return ps;
}

TEST(Timers, TickFromCreationAtTheMinimumIntervalWithoutCatchingUp) {
    in_process_display();
    TestForm form;
    // Each tick's clock reading, and the reading taken just before the pump call it came in.
    // The platform takes a tick's time within that call, before the tick runs; a gap measured
    // from the earlier tick's pump call can therefore only come out longer than the true one,
    // however late a busy machine lets a tick read the clock.
    struct Tick {
        Clock::time_point at, pump_began;
    };
    std::vector<Tick> ticks;
    Clock::time_point pump_began;
    auto pump = [&](std::chrono::milliseconds duration) {
        const auto until = Clock::now() + duration;
        while ((pump_began = Clock::now()) < until)
            platform::win::pump_messages(std::chrono::milliseconds(5));
    };
    auto micros = [](Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    };
    bool stall = false;
    Clock::time_point stall_ended;
    const auto created = Clock::now();
    forms::Timer timer(form, 1, true, [&] {
        ticks.push_back({Clock::now(), pump_began});
        if (stall) {
            stall = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            stall_ended = Clock::now();
        }
    });
    pump(std::chrono::milliseconds(300));
    EXPECT_EQ(form.loads, 0);
    ASSERT_GT(ticks.size(), 5u) << "ticks before the form is loaded";
    // Never faster than every 10 ms, although 1 ms was asked for.
    EXPECT_GE(micros(ticks[0].at - created), 10000);
    for (std::size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GE(micros(ticks[i].at - ticks[i - 1].pump_began), 10000) << i;
    EXPECT_LE(std::count_if(ticks.begin(), ticks.end(),
                            [&](const Tick& t) { return t.at <= created + 300ms; }),
              30);

    // A tick that takes 200 ms is not followed by a burst of the ticks it held up: within
    // 100 ms of its end come at most the 11 ticks of a 10 ms timer that starts at once.
    stall = true;
    for (auto give_up = Clock::now() + 5s; stall && Clock::now() < give_up;)
        pump(std::chrono::milliseconds(10));
    ASSERT_FALSE(stall) << "no tick came";
    pump(std::chrono::milliseconds(150));
    EXPECT_LE(std::count_if(ticks.begin(), ticks.end(),
                            [&](const Tick& t) {
                                return t.at >= stall_ended && t.at <= stall_ended + 100ms;
                            }),
              11);
}

TEST(Timers, StoppedTimerAndUnloadedFormTickNoMore) {
    in_process_display();
    TestForm form;
    int count = 0;
    forms::Timer timer(form, 20, true, [&] { ++count; });
    form.Load();
    pump_for(std::chrono::milliseconds(100));
    EXPECT_GT(count, 0);
    form.Unload();
    int after_unload = count;
    pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(count, after_unload);
    EXPECT_FALSE(timer.Enabled());
}

TEST(Forms, ShowingAfterLoadResizedRaisesExactlyOneMoreResize) {
    in_process_display();
    struct Sizing : TestForm {
        void Form_Load() override {
            SetHeight(0);
            SetWidth(0);
            Move(0, 0, 320 * 15, 200 * 15);
        }
        void Form_Resize() override { sizes.emplace_back(ScaleWidth(), ScaleHeight()); }
        std::vector<std::pair<float, float>> sizes;
    } form;
    form.Show();
    // The three sizes that Load set, then the one of the first display; the window
    // system's late notices of the sizes Load passed through add nothing.
    pump_until([&] { return form.sizes.size() >= 4; });
    pump_for(std::chrono::milliseconds(300));
    using Sizes = std::vector<std::pair<float, float>>;
    EXPECT_EQ(form.sizes, (Sizes{{300, 0}, {0, 0}, {320, 200}, {320, 200}}));
    form.Unload();
}

TEST(Messages, ABurstOfMouseMovesBecomesItsLatestAndTimersStillTick) {
    XvfbServer& server = in_process_display();
    TestForm form;
    forms::PictureBox box(form, pixel_box(300, 200, false));
    std::vector<std::pair<float, float>> moves;
    box.MouseMove = [&](std::int16_t, std::int16_t, float x, float y) {
        moves.emplace_back(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // a frame's work
    };
    int ticks = 0;
    forms::Timer timer(form, 10, true, [&] { ++ticks; });
    form.Show();
    pump_for(std::chrono::milliseconds(100));
    XClient client(server);
    for (int i = 0; i < 300; ++i) client.move_pointer(10 + i % 250, 50);
    client.move_pointer(123, 45);
    client.sync();
    moves.clear();
    ticks = 0;
    pump_until([&] {
        return !moves.empty() && moves.back() == std::pair{123.0f, 45.0f} && ticks > 2;
    });
    ASSERT_FALSE(moves.empty());
    EXPECT_LT(moves.size(), 30u);
    EXPECT_EQ(moves.back(), std::make_pair(123.0f, 45.0f));
    EXPECT_GT(ticks, 2);
    form.Unload();
}

TEST(Focus, NeverTakenFromAnotherProgram) {
    XvfbServer& server = in_process_display();
    TestForm form;
    forms::PictureBox box(form, pixel_box(100, 100, true));
    form.Show();
    pump_for(std::chrono::milliseconds(100));
    // Shown, our window took the focus once; moving it among our own windows works.
    box.SetFocus();
    pump_until([&] { return GetFocus() == box.hWnd(); });
    EXPECT_EQ(GetFocus(), box.hWnd());
    EXPECT_EQ(GetActiveWindow(), form.hWnd());

    XClient other(server);
    Window theirs = other.create_window(0, 0, 50, 50, "another program");
    other.set_focus(theirs);
    pump_until([] { return GetActiveWindow() == 0; });
    EXPECT_EQ(GetActiveWindow(), 0);
    for (int i = 0; i < 20; ++i) {
        box.SetFocus();
        pump_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(other.focused_window(), theirs);
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(GetFocus(), 0);
    form.Unload();
    pump_for(std::chrono::milliseconds(20));
}

TEST(Cursor, DisplayCountHidesBelowZero) {
    XvfbServer& server = in_process_display();
    TestForm form;
    form.Show();
    pump_for(std::chrono::milliseconds(50));
    XClient client(server);
    client.move_pointer(150, 100);
    int start = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    EXPECT_EQ(ShowCursor(FALSE), start - 1);
    pump_for(std::chrono::milliseconds(20));
    EXPECT_EQ(start - 1 < 0, client.cursor_is_blank());
    EXPECT_EQ(ShowCursor(FALSE), start - 2);
    EXPECT_EQ(ShowCursor(TRUE), start - 1);
    EXPECT_EQ(ShowCursor(TRUE), start);
    pump_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(client.cursor_is_blank());
    form.Unload();
    pump_for(std::chrono::milliseconds(20));
}

TEST(XErrors, NeverEndTheProcess) {
    in_process_display();
    constexpr HWND kNoWindow = 0x1FFFFFF;
    RECT rect{1, 2, 3, 4};
    EXPECT_EQ(IsWindow(kNoWindow), FALSE);
    EXPECT_EQ(IsWindow(0), FALSE);
    EXPECT_EQ(GetClientRect(kNoWindow, &rect), FALSE);
    EXPECT_EQ(rect.right, 3) << "a failed call leaves the rectangle alone";
    TestForm form;
    forms::PictureBoxSettings ps;
    forms::PictureBox box(form, ps);
    EXPECT_EQ(SetParent(box.hWnd(), kNoWindow), 0);
    // A request that fails outside any check is recorded and passed over.
    Display* d = platform::x::display();
    XMapWindow(d, static_cast<Window>(kNoWindow));
    XSync(d, False);
    EXPECT_EQ(IsWindow(box.hWnd()), TRUE);
    EXPECT_EQ(FindWindowA(nullptr, "no window has this caption"), 0);
    EXPECT_EQ(FindWindowA(nullptr, "platform test form"), form.hWnd());
}

} // namespace
