// Checks that the end-to-end test support does what the tests rely on.
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {
namespace {

// Signal 0 only checks for the process. Any failure other than ESRCH (for example EPERM) still
// counts as existing, and so does an unreaped zombie.
bool process_exists(pid_t pid) {
    return kill(pid, 0) == 0 || errno != ESRCH;
}
// Alive and not a zombie (an orphaned zombie waits for init to reap it).
bool process_alive(pid_t pid) {
    // The stat line reads "pid (comm) state ...". comm may itself contain spaces or parentheses,
    // so the state letter is taken two characters after the last ')'. For "1234 (sh) S", the ')'
    // is at index 8, so the letter read is 'S' at index 10.
    std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    // No stat file means the process is gone entirely.
    if (!std::getline(stat_file, stat)) return false;
    char state = stat.at(stat.rfind(')') + 2);
    return state != 'Z' && state != 'X';
}

std::string unique_caption(const std::string& base) {
    // Appends this process's id, so captions differ between test processes.
    return base + " " + std::to_string(getpid());
}

// --- XvfbServer ---

struct ServerCase {
    // Becomes the instance's name through the lambda given to INSTANTIATE_TEST_SUITE_P.
    const char* name;
    bool glx;
    WindowManager window_manager;
};

class XvfbServerTest : public testing::TestWithParam<ServerCase> {};

TEST_P(XvfbServerTest, StartsWithRequestedSetupAndLeavesNothingBehind) {
    const ServerCase& c = GetParam();
    pid_t xvfb_pid, wm_pid;
    std::string lock_file;
    {
        // Designated initializers must follow the member order of XvfbOptions: width, height, glx,
        // window_manager.
        XvfbServer server(
            {.width = 640, .height = 480, .glx = c.glx, .window_manager = c.window_manager});
        ASSERT_EQ(server.display_name(), ":" + std::to_string(server.display_number()));
        // Xvfb keeps a lock file /tmp/.X<N>-lock while display N is in use. It is checked after
        // the server ends, because SIGTERM is what lets Xvfb remove it.
        lock_file = "/tmp/.X" + std::to_string(server.display_number()) + "-lock";
        xvfb_pid = server.xvfb_pid();
        wm_pid = server.window_manager_pid();
        // window_manager_pid() is -1 when no window manager was started.
        EXPECT_EQ(wm_pid > 0, c.window_manager != WindowManager::none);

        XClient client(server);
        EXPECT_EQ(client.screen_width(), 640);
        EXPECT_EQ(client.screen_height(), 480);
        EXPECT_EQ(client.has_extension("GLX"), c.glx);
        EXPECT_TRUE(client.has_extension("XTEST"));
        // The root only carries _NET_SUPPORTING_WM_CHECK when a window manager took over.
        EXPECT_EQ(client.property_cardinals(client.root(), "_NET_SUPPORTING_WM_CHECK").has_value(),
                  c.window_manager != WindowManager::none);
    }
    // By here the destructor has terminated both processes. Checking that the pids no longer exist
    // shows they were also reaped.
    EXPECT_FALSE(process_exists(xvfb_pid));
    if (wm_pid > 0) {
        EXPECT_FALSE(process_exists(wm_pid));
    }
    struct stat st {};
    // stat() fails when the lock file is absent, which is what this expects.
    EXPECT_NE(stat(lock_file.c_str(), &st), 0) << lock_file << " left behind";
}

INSTANTIATE_TEST_SUITE_P(Setups, XvfbServerTest,
                         testing::Values(ServerCase{"plain", false, WindowManager::none},
                                         ServerCase{"glx", true, WindowManager::none},
                                         ServerCase{"openbox", false, WindowManager::openbox},
                                         ServerCase{"icewm", false, WindowManager::icewm}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each server picks its own number through -displayfd, so two servers alive at once must not share
// a display.
TEST(XvfbServer, ParallelServersGetDistinctDisplays) {
    XvfbServer a({.glx = false});
    XvfbServer b({.glx = false});
    EXPECT_NE(a.display_number(), b.display_number());
}

// --- finding windows ---

class CaptionLookupTest : public testing::TestWithParam<bool> {};

TEST_P(CaptionLookupTest, WindowOfOneClientIsFoundFromAnother) {
    const bool window_manager = GetParam();
    XvfbServer server(
        {.glx = false,
         .window_manager = window_manager ? WindowManager::openbox : WindowManager::none});
    XClient owner(server);
    XClient observer(server);

    // The second caption carries escaped multi-byte characters, so lookup is checked on more than
    // plain ASCII.
    for (const std::string& caption :
         {unique_caption("Tobrenza"), unique_caption("Panorama \xc3\xa9t\xc3\xa9 \xe2\x80\x94")}) {
        SCOPED_TRACE(caption);
        // Without a window manager the window stays unmapped (hidden windows count); with one
        // it is mapped so that openbox reparents it into a frame.
        Window w = owner.create_window(20, 30, 120, 90, caption, window_manager);

        // Expects exactly the client window, so a frame of the window manager must not match the
        // caption as well.
        EXPECT_EQ(observer.wait_for_window(caption, 2000ms), std::vector<Window>{w});
        EXPECT_EQ(observer.caption(w), caption);
        // Matching is by equality: a caption one character longer finds nothing.
        EXPECT_TRUE(observer.find_window_by_caption(caption + "x").empty());
        auto tops = observer.top_level_windows();
        // top_level_windows() descends through frames until it meets a named window, so w is
        // listed even when openbox has reparented it.
        EXPECT_NE(std::find(tops.begin(), tops.end(), w), tops.end());

        if (window_manager) {
            EXPECT_NE(observer.parent(w), observer.root()) << "not reparented by openbox";
            EXPECT_TRUE(observer.is_viewable(w));
        } else {
            EXPECT_EQ(observer.parent(w), observer.root());
            EXPECT_EQ(observer.map_state(w), IsUnmapped);
        }
        auto wm_class = observer.wm_class(w);
        ASSERT_TRUE(wm_class.has_value());
        // The test expects create_window to set this WM_CLASS class name.
        EXPECT_EQ(wm_class->class_name, "TobrenzaTest");

        owner.destroy_window(w);
        // wait_until_gone() polls by caption; window_exists() then checks the id itself.
        EXPECT_TRUE(observer.wait_until_gone(caption, 2000ms));
        EXPECT_FALSE(observer.window_exists(w));
    }
    // Both loop rounds together must leave no protocol error on the observer connection.
    EXPECT_TRUE(observer.errors().empty());
}

// testing::Values(false, true) is used because Xlib's Bool macro breaks testing::Bool().
INSTANTIATE_TEST_SUITE_P(WindowManager, CaptionLookupTest, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "openbox" : "bare"; });

TEST(XClient, QueriesOnMissingWindowsFailSoftlyAndRecordNothing) {
    XvfbServer server({.glx = false});
    XClient client(server);
    // An id the test assumes no window on a fresh server has.
    const Window bogus = 0x7ffff0;
    EXPECT_FALSE(client.window_exists(bogus));
    EXPECT_FALSE(client.geometry(bogus).has_value());
    EXPECT_FALSE(client.property_string(bogus, "WM_NAME").has_value());
    EXPECT_TRUE(client.children(bogus).empty());
    EXPECT_TRUE(client.errors().empty());

    // An error from a plain request is recorded instead of ending the process.
    XMapWindow(client.display(), bogus);
    auto errors = client.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].error_code, BadWindow);
}

// --- screen reads ---

TEST(XClient, GrabReadsBackAFilledWindow) {
    XvfbServer server({.width = 320, .height = 240, .glx = false});
    XClient client(server);
    const RGB colour{0x12, 0x9a, 0xf0};
    Window w = client.create_window(40, 30, 100, 60, "fill");
    client.fill_window(w, colour);

    // With no window manager, the window stays exactly where create_window put it.
    Rect area = *client.geometry(w);
    EXPECT_EQ(area, (Rect{40, 30, 100, 60}));
    // Grab a margin around the window: inside is exactly the colour, the margin is not.
    Image image = client.grab(area.x - 5, area.y - 5, area.w + 10, area.h + 10);
    const Rect inside{5, 5, area.w, area.h};
    EXPECT_TRUE(image.is_uniform(inside));
    EXPECT_EQ(image.mean(inside), colour) << to_string(image.mean(inside));
    EXPECT_EQ(image.count_unlike(inside, colour), 0);
    // Pixel (0,0) lies in the margin and must differ by more than 100 on some channel.
    EXPECT_GT(colour_distance(image.pixel(0, 0), colour), 100);
    EXPECT_FALSE(image.is_uniform());

    // x 300 plus width 40 reaches 340, past the 320-pixel screen, so the grab throws.
    EXPECT_THROW(client.grab(300, 200, 40, 10), std::out_of_range);
}

TEST(XClient, CursorBlanknessFollowsTheWindowCursor) {
    XvfbServer server({.width = 320, .height = 240, .glx = false});
    XClient client(server);
    Display* d = client.display();
    Window w = client.create_window(100, 100, 50, 50, "cursor");

    // A 1x1 cursor with an empty mask: what a program defines to hide the pointer.
    Pixmap empty = XCreatePixmap(d, w, 1, 1, 1);
    XColor black{};
    // The same 1-bit pixmap serves as both source and mask; the hotspot is at (0,0).
    Cursor invisible = XCreatePixmapCursor(d, empty, empty, &black, &black, 0, 0);
    XDefineCursor(d, w, invisible);
    // Sync so the server has the cursor definition before the pointer moves.
    client.sync();

    // (10,10) is outside the window at 100..150, so the root's visible cursor applies.
    client.move_pointer(10, 10);
    EXPECT_FALSE(client.cursor_is_blank());
    client.move_pointer(120, 120);
    EXPECT_EQ(client.pointer_position(), std::pair(120, 120));
    EXPECT_TRUE(client.cursor_is_blank());
    // 120 - 60 puts the pointer at (60,120), outside the window again.
    client.move_pointer_relative(-60, 0);
    EXPECT_EQ(client.pointer_position(), std::pair(60, 120));
    EXPECT_FALSE(client.cursor_is_blank());

    XFreeCursor(d, invisible);
    XFreePixmap(d, empty);
}

// --- input ---

TEST(XClient, XTestInputReachesTheFocusedWindow) {
    XvfbServer server({.width = 320, .height = 240, .glx = false});
    XClient client(server);
    Window w = client.create_window(10, 10, 100, 100, "input");
    client.set_focus(w);
    EXPECT_EQ(client.focused_window(), w);
    // Drops the events queued by creation and focus, so the waits below see only input.
    client.drain_events();

    struct KeyCase {
        KeySym sym;
        bool shifted;
    };
    // XK_A sits on a shifted level, so press_key holds Shift around it.
    for (KeyCase k : {KeyCase{XK_a, false}, KeyCase{XK_A, true}, KeyCase{XK_Escape, false}}) {
        SCOPED_TRACE(XKeysymToString(k.sym));
        client.press_key(k.sym);
        // Shift's own press, if any, comes first.
        auto press = client.wait_for_event([&](const XEvent& e) {
            if (e.type != KeyPress || e.xkey.window != w) return false;
            XKeyEvent key = e.xkey;
            // XLookupKeysym takes a non-const pointer, hence the copy. Modifier keysyms are
            // skipped so Shift's own press is not taken.
            return !IsModifierKey(XLookupKeysym(&key, 0));
        });
        ASSERT_TRUE(press.has_value());
        XKeyEvent key = press->xkey;
        // Index 1 of the keysym list is the shifted column.
        EXPECT_EQ(XLookupKeysym(&key, k.shifted ? 1 : 0), k.sym);
        EXPECT_EQ((key.state & ShiftMask) != 0, k.shifted);
        auto release = client.wait_for_event_type(w, KeyRelease);
        ASSERT_TRUE(release.has_value());
        EXPECT_EQ(release->xkey.keycode, key.keycode);
    }

    // Root (30,40) minus the window origin (10,10) gives event coordinates (20,30), checked below.
    client.move_pointer(30, 40);
    client.click(Button1);
    auto button = client.wait_for_event_type(w, ButtonPress);
    ASSERT_TRUE(button.has_value());
    EXPECT_EQ(button->xbutton.button, static_cast<unsigned>(Button1));
    EXPECT_EQ(button->xbutton.x, 20);
    EXPECT_EQ(button->xbutton.y, 30);

    // Each wheel-down step arrives as a press of Button5, so two presses are awaited.
    client.wheel(Wheel::down, 2);
    for (int i = 0; i < 2; ++i) {
        auto scroll = client.wait_for_event_type(w, ButtonPress);
        ASSERT_TRUE(scroll.has_value());
        EXPECT_EQ(scroll->xbutton.button, static_cast<unsigned>(Button5));
    }

    client.send_wm_delete(w);
    auto message = client.wait_for_event_type(w, ClientMessage);
    ASSERT_TRUE(message.has_value());
    // For a WM_PROTOCOLS message, data.l[0] holds the protocol atom.
    EXPECT_EQ(static_cast<Atom>(message->xclient.data.l[0]), client.atom("WM_DELETE_WINDOW"));
}

// --- processes ---

struct RunCase {
    const char* name;
    std::string script;
    Env env;
    // nullopt means the script did not exit within the timeout.
    std::optional<int> status;
    std::string out;
    std::string err;
    // Cases that expect no exit set a short timeout; the others keep this default.
    std::chrono::milliseconds timeout = 5000ms;
};

class RunAndWaitTest : public testing::TestWithParam<RunCase> {};

TEST_P(RunAndWaitTest, ReportsStatusAndOutput) {
    const RunCase& c = GetParam();
    RunResult result = run_and_wait("/bin/sh", {"-c", c.script}, c.env, c.timeout);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, RunAndWaitTest,
    testing::Values(
        RunCase{"exit_code", "exit 3", {}, 3, "", ""},
        RunCase{"signal", "kill -KILL $$", {}, 128 + SIGKILL, "", ""},
        RunCase{"output", "echo out; echo err >&2", {}, 0, "out\n", "err\n"},
        RunCase{"environment",
                "echo \"$TS_SET ${TS_GONE-unset}\"",
                {{"TS_SET", "yes"}, {"TS_GONE", std::nullopt}},
                0,
                "yes unset\n",
                ""},
        RunCase{
            "timeout", "echo started; exec sleep 30", {}, std::nullopt, "started\n", "", 300ms}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramRun, DestructionEndsTheWholeProcessGroup) {
    pid_t shell, sleeper = -1;
    {
        // The shell waits on a background sleep: both must be gone afterwards.
        ProgramRun run("/bin/sh", {"-c", "sleep 30 & echo $!; wait"}, {});
        shell = run.pid();
        ASSERT_TRUE(wait_until([&] { return !run.stdout_text().empty(); }, 2000ms));
        // stoi stops at the trailing newline.
        sleeper = std::stoi(run.stdout_text());
        EXPECT_TRUE(run.running());
        // A 50 ms wait returns nullopt while the shell still runs.
        EXPECT_EQ(run.wait_exit(50ms), std::nullopt);
    }
    EXPECT_FALSE(process_exists(shell));
    // The orphaned sleep may linger as a zombie until init reaps it, so it is checked with
    // process_alive rather than process_exists.
    EXPECT_FALSE(process_alive(sleeper));
}

TEST(ProgramRun, SignalDeathIsDistinguishedFromExit) {
    ProgramRun run("/bin/sh", {"-c", "exec sleep 30"}, {});
    // 128 + SIGTERM is 143, the same number that "exit 143" gives below; only killed_by_signal()
    // tells the two apart.
    EXPECT_EQ(run.terminate(), 128 + SIGTERM);
    EXPECT_TRUE(run.killed_by_signal());
    ProgramRun exited("/bin/sh", {"-c", "exit 143"}, {});
    EXPECT_EQ(exited.wait_exit(2000ms), 143);
    EXPECT_FALSE(exited.killed_by_signal());
}

TEST(ProgramRun, MissingProgramThrows) {
    EXPECT_THROW(ProgramRun("tobrenza-no-such-program", {}, {}), std::runtime_error);
    // Both a name looked up on PATH and an absolute path must fail in the constructor, not later.
    EXPECT_THROW(ProgramRun("/nonexistent/program", {}, {}), std::runtime_error);
    EXPECT_THROW(ProgramRun(SpawnOptions{.program = "/bin/true", .cwd = "/nonexistent"}),
                 std::runtime_error);
}

TEST(ProgramRun, RunsInTheGivenDirectoryAndTempDirCleansUp) {
    std::string path;
    {
        TempDir dir;
        path = dir.path();
        ProgramRun run(
            SpawnOptions{.program = "/bin/sh",
                         .args = {"-c", "pwd; mkdir sub; touch sub/made; echo ready >&2"},
                         .cwd = dir.path()});
        // Waiting for "ready" on stderr, which the script writes last, means the file has been
        // made before the checks below run.
        EXPECT_TRUE(run.wait_for_stderr("ready"));
        EXPECT_EQ(run.wait_exit(2000ms), 0);
        EXPECT_EQ(run.stdout_text(), path + "\n");
        EXPECT_TRUE(std::filesystem::exists(dir.file("sub/made")));
    }
    // TempDir removes the directory with its contents, including sub/made.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Wait, WaitUntilHonoursTheDeadline) {
    int calls = 0;
    auto start = std::chrono::steady_clock::now();
    // The predicate never holds, so the wait times out after 50 ms, with at least two calls at 10
    // ms spacing.
    EXPECT_FALSE(wait_until([&] { return ++calls < 0; }, 50ms, 10ms));
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 50ms);
    EXPECT_LT(elapsed, 500ms);
    EXPECT_GE(calls, 2);
    // calls carries over from the first wait, so this one only needs the count to pass 10.
    EXPECT_TRUE(wait_until([&] { return ++calls > 10; }, 1000ms, 1ms));
}

} // namespace
} // namespace testsupport
