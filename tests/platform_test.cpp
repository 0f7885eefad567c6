// The platform layer's promises that the program relies on: timers, focus, the cursor,
// and X errors that never end the process.
#include "tests/support/x_client.h"
#include "tests/viewer_fixture.h"

#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/timer.h"
#include "platform/gl/gdi.h"
#include "platform/win/message_loop.h"
#include "platform/win/user32.h"
#include "platform/win/x11.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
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
    std::vector<Clock::time_point> ticks;
    auto pump = [](std::chrono::milliseconds duration) {
        const auto until = Clock::now() + duration;
        while (Clock::now() < until) platform::win::pump_messages(std::chrono::milliseconds(5));
    };
    auto micros = [](Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    };
    bool stall = false;
    Clock::time_point stall_ended;
    const auto created = Clock::now();
    forms::Timer timer(form, 1, true, [&] {
        ticks.push_back(Clock::now());
        if (stall) {
            stall = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            stall_ended = Clock::now();
        }
    });
    ASSERT_TRUE(pump_until([&] { return ticks.size() > 5; })) << "no ticks before the form loads";
    EXPECT_EQ(form.loads, 0);
    // Never faster than every 10 ms, although 1 ms was asked for: the ticks keep a 10 ms
    // beat from the timer's creation, which a busy machine can only make them miss.
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_GE(micros(ticks[i] - created), 10000 * static_cast<long>(i + 1)) << i;

    // A tick that takes 200 ms is not followed by a burst of the ticks it held up: within
    // 100 ms of its end come at most the 11 ticks of a 10 ms timer that starts at once.
    stall = true;
    ASSERT_TRUE(pump_until([&] { return !stall; })) << "no tick came";
    pump(std::chrono::milliseconds(150));
    EXPECT_LE(std::count_if(ticks.begin(), ticks.end(),
                            [&](Clock::time_point t) {
                                return t >= stall_ended && t <= stall_ended + 100ms;
                            }),
              11);
}

TEST(Timers, StoppedTimerAndUnloadedFormTickNoMore) {
    in_process_display();
    TestForm form;
    int count = 0;
    forms::Timer timer(form, 20, true, [&] { ++count; });
    form.Load();
    pump_until([&] { return count > 0; });
    EXPECT_GT(count, 0);
    form.Unload();
    int after_unload = count;
    pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(count, after_unload);
    EXPECT_FALSE(timer.Enabled());
}

struct FormatCase {
    const char* name;
    DWORD flags;
    BYTE colour_bits, depth_bits;

    PIXELFORMATDESCRIPTOR request() const {
        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof pfd;
        pfd.nVersion = 1;
        pfd.dwFlags = flags;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = colour_bits;
        pfd.cDepthBits = depth_bits;
        return pfd;
    }
};

// The index that ChoosePixelFormat answers names the same format for DescribePixelFormat,
// SetPixelFormat and GetPixelFormat, fits the request where the display has such a format,
// and is the same when asked again.
TEST(PixelFormats, TheChosenIndexDescribesTheRequestAndIsTheOneSet) {
    in_process_display();
    const FormatCase cases[] = {
        {"double buffered, 24 colour and 24 depth bits", PFD_DOUBLEBUFFER | PFD_SUPPORT_OPENGL, 24,
         24},
        {"single buffered", PFD_SUPPORT_OPENGL, 24, 24},
        {"16 depth bits", PFD_DOUBLEBUFFER | PFD_SUPPORT_OPENGL, 24, 16},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PIXELFORMATDESCRIPTOR request = c.request();
        const int index = ChoosePixelFormat(0, &request);
        ASSERT_GT(index, 0);
        EXPECT_EQ(ChoosePixelFormat(0, &request), index);

        PIXELFORMATDESCRIPTOR got{};
        const int count = DescribePixelFormat(0, index, sizeof got, &got);
        EXPECT_GE(count, index);
        EXPECT_EQ(got.iPixelType, PFD_TYPE_RGBA);
        EXPECT_EQ(got.dwFlags & PFD_DOUBLEBUFFER, c.flags & PFD_DOUBLEBUFFER);
        EXPECT_EQ(got.cColorBits, c.colour_bits);
        EXPECT_EQ(got.cDepthBits, c.depth_bits);
        EXPECT_TRUE(got.dwFlags & PFD_DRAW_TO_WINDOW);

        TestForm form;
        forms::PictureBoxSettings ps = pixel_box(64, 64, false);
        ps.opengl_surface = true;
        forms::PictureBox box(form, ps);
        const HDC dc = box.hDC();
        ASSERT_TRUE(SetPixelFormat(dc, index, &request));
        EXPECT_EQ(GetPixelFormat(dc), index);
        const HGLRC context = wglCreateContext(dc);
        EXPECT_NE(context, 0);
    }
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

// A box that takes the focus, and what it hears of keys and moves, in order.
struct InputLog {
    InputLog() : box(form, pixel_box(300, 200, false)) {
        box.KeyDown = [this](std::int16_t code, std::int16_t) {
            heard.push_back("key " + std::to_string(code));
        };
        box.MouseMove = [this](std::int16_t, std::int16_t, float x, float y) {
            heard.push_back("move " + std::to_string(int(x)) + "," + std::to_string(int(y)));
        };
        form.Show();
        box.SetFocus();
        // Shown with the focus, and all that the server has said of it handled, before any
        // input is sent.
        Display* d = platform::x::display();
        EXPECT_TRUE(pump_until([&] {
            XSync(d, False);
            return XPending(d) == 0 && GetFocus() == box.hWnd();
        })) << "the box is not shown with the focus";
        heard.clear();
    }
    ~InputLog() {
        form.Unload();
        pump_for(std::chrono::milliseconds(20));
    }
    TestForm form;
    forms::PictureBox box;
    std::vector<std::string> heard;
};

TEST(Messages, MovesMergeOnlyWithMovesRightAfterThem) {
    XvfbServer& server = in_process_display();
    InputLog log;
    XClient client(server);
    client.move_pointer(10, 50);
    client.press_keycode(38); // A
    client.move_pointer(20, 50);
    client.move_pointer(30, 50);
    client.button_down(Button3); // neither a move nor a message: it parts the moves around it
    client.move_pointer(40, 50);
    client.button_up(Button3);
    // Everything is waiting before the first move is handled.
    Display* d = platform::x::display();
    ASSERT_TRUE(wait_until([&] { return XEventsQueued(d, QueuedAfterReading) >= 8; }, kPatience));
    ASSERT_TRUE(pump_until([&] { return XEventsQueued(d, QueuedAfterReading) == 0; }));
    EXPECT_EQ(log.heard,
              (std::vector<std::string>{"move 10,50", "key 65", "move 30,50", "move 40,50"}));
}

// Every key reaches the focused window with a virtual-key code, also keys that no command
// knows: those named by what they do take theirs, punctuation and national letters the code
// of their key's place on the US layout, and the rest a code of their own.
struct KeyCase {
    const char* name;
    unsigned keycode;                   // of the standard PC keyboard
    std::vector<unsigned long> symbols; // put on the key first; empty: the server's US layout
    int code;
};

std::ostream& operator<<(std::ostream& os, const KeyCase& c) {
    return os << c.name;
}

class KeyCodes : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyCodes, EveryKeyArrivesWithACode) {
    XvfbServer& server = in_process_display();
    const KeyCase& c = GetParam();
    XClient client(server);
    Display* d = client.display();
    int per_key = 0;
    KeySym* old = XGetKeyboardMapping(d, static_cast<KeyCode>(c.keycode), 1, &per_key);
    std::vector<KeySym> before(old, old + per_key);
    XFree(old);
    if (!c.symbols.empty()) client.set_key_symbols(c.keycode, c.symbols);
    {
        InputLog log;
        client.press_keycode(c.keycode);
        EXPECT_TRUE(pump_until([&] { return !log.heard.empty(); })) << "no key-down";
        EXPECT_EQ(log.heard, std::vector<std::string>{"key " + std::to_string(c.code)});
    }
    client.set_key_symbols(c.keycode, before);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCodes,
    testing::Values(
        KeyCase{"Letter", 38, {}, 'A'}, KeyCase{"Semicolon", 47, {}, VK_OEM_1},
        KeyCase{"Equal", 21, {}, VK_OEM_PLUS}, KeyCase{"Comma", 59, {}, VK_OEM_COMMA},
        KeyCase{"Minus", 20, {}, VK_OEM_MINUS}, KeyCase{"Period", 60, {}, VK_OEM_PERIOD},
        KeyCase{"Slash", 61, {}, VK_OEM_2}, KeyCase{"Grave", 49, {}, VK_OEM_3},
        KeyCase{"BracketLeft", 34, {}, VK_OEM_4}, KeyCase{"Backslash", 51, {}, VK_OEM_5},
        KeyCase{"BracketRight", 35, {}, VK_OEM_6}, KeyCase{"Apostrophe", 48, {}, VK_OEM_7},
        KeyCase{"LessGreater", 94, {}, VK_OEM_102}, KeyCase{"Menu", 135, {}, VK_APPS},
        KeyCase{"SuperLeft", 133, {}, VK_LWIN}, KeyCase{"SuperRight", 134, {}, VK_RWIN},
        KeyCase{"AltRight", 108, {}, VK_MENU}, KeyCase{"Print", 107, {}, VK_SNAPSHOT},
        KeyCase{"ScrollLock", 78, {}, VK_SCROLL},
        KeyCase{"KeypadFiveWithoutNumLock", 84, {}, VK_CLEAR},
        KeyCase{"NumLock", 77, {}, VK_NUMLOCK}, // on from here
        KeyCase{"VolumeMute", 121, {}, VK_VOLUME_MUTE}, KeyCase{"Eject", 169, {}, VK_NONE},
        KeyCase{"NoSymbol", 248, {NoSymbol}, VK_NONE},
        KeyCase{"SemicolonOffTheMainBlock", 248, {XK_semicolon}, VK_OEM_1},
        // The Turkish layout's letters, each on its key.
        KeyCase{"TurkishGBreve", 34, {XK_gbreve, XK_Gbreve}, VK_OEM_4},
        KeyCase{"TurkishUDiaeresis", 35, {XK_udiaeresis, XK_Udiaeresis}, VK_OEM_6},
        KeyCase{"TurkishSCedilla", 47, {XK_scedilla, XK_Scedilla}, VK_OEM_1},
        KeyCase{"TurkishDotlessI", 31, {XK_idotless, XK_I}, 'I'},
        KeyCase{"TurkishODiaeresis", 59, {XK_odiaeresis, XK_Odiaeresis}, VK_OEM_COMMA},
        KeyCase{"TurkishCCedilla", 60, {XK_ccedilla, XK_Ccedilla}, VK_OEM_PERIOD},
        KeyCase{"AltGr", 108, {XK_ISO_Level3_Shift}, VK_MENU}),
    [](const auto& info) { return std::string(info.param.name); });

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
