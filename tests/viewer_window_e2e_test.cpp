// The full-screen viewer window as a user sees it, with and without a window manager.
#include "tests/saver_e2e.h"
#include "tests/support/process.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <X11/keysym.h>

#include <algorithm>

using namespace testsupport;

namespace {

// Title the saver's window carries; every test finds the window by it, and a count of exactly one
// shows that a single saver window exists.
const std::string kCaption = "Tobrenza Ekran Koruyucusu";

// One run of the parameterised test: the window manager started with the Xvfb server, and the
// command line handed to the saver.
struct WindowCase {
    WindowManager window_manager;
    std::vector<std::string> args;
};

class ViewerWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(ViewerWindow, CoversTheScreenBorderlessAboveOthersWithBlankCursor) {
    XvfbServer server(XvfbOptions{1280, 1024, true, GetParam().window_manager});
    XClient client(server);
    // Another program's window, shown before the screen saver starts.
    Window other = client.create_window(100, 100, 400, 300, "Another program");
    client.fill_window(other, RGB{0, 200, 0});
    // The bottom rows of the screen, where a window manager's taskbar may sit.
    const Rect bottom{0, 1024 - 30, 1280, 30};
    // Taken before the saver starts, so that a later grab of the same 1280×30 strip (rows 994 to
    // 1023) can tell whether anything there changed.
    const Image desktop_bottom = client.grab(bottom);

    ProgramRun saver(GetParam().args, server.env());
    std::vector<Window> found;
    // Polled because mapping is asynchronous; under a window manager the window can exist before
    // it becomes viewable.
    ASSERT_TRUE(wait_until(
        [&] {
            found = client.find_window_by_caption(kCaption);
            return found.size() == 1 && client.is_viewable(found[0]);
        },
        kPatience))
        << saver.stderr_text();
    Window w = found[0];
    ASSERT_TRUE(wait_until(
        [&] {
            return client.geometry(w) == Rect{0, 0, 1280, 1024};
        },
        kPatience))
        << "geometry";
    // The state atoms are polled too, as a window manager may set them after mapping; once ABOVE
    // is present, the other two are checked only once.
    EXPECT_TRUE(
        wait_until([&] { return client.has_net_wm_state(w, "_NET_WM_STATE_ABOVE"); }, kPatience));
    EXPECT_TRUE(client.has_net_wm_state(w, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(client.has_net_wm_state(w, "_NET_WM_STATE_FULLSCREEN"));
    // Zero decorations in the Motif hints is how the window asks for no frame or title bar.
    EXPECT_EQ(client.motif_decorations(w), 0L);

    // The drawing surface fills the window.
    EXPECT_TRUE(wait_until(
        [&] {
            // The drawing surface is a child window; at least one viewable child must cover
            // exactly the full screen.
            auto kids = client.children(w);
            return std::any_of(kids.begin(), kids.end(), [&](Window c) {
                return client.is_viewable(c) && client.geometry(c) == Rect{0, 0, 1280, 1024};
            });
        },
        kPatience));

    // The other program's window is covered once ours has painted, and the cursor over ours
    // is blank.
    client.move_pointer(640, 512);
    // With the pointer at the screen centre, the cursor read back is the saver's; polled because
    // the cursor may be set after mapping.
    EXPECT_TRUE(wait_until([&] { return client.cursor_is_blank(); }, kPatience));
    long covered = 0;
    EXPECT_TRUE(wait_until(
        [&] {
            // The green window's 400×300 area holds 120000 pixels; every one must differ from
            // green by more than the tolerance of 40, or the message reports how many still match.
            Image shot = client.grab(100, 100, 400, 300);
            covered = shot.count_unlike(shot.bounds(), RGB{0, 200, 0}, 40);
            return covered == 400L * 300;
        },
        kPatience))
        << "the other window shows through: " << 400L * 300 - covered << " pixels";
    // The screen saver's picture reaches the bottom edge: what was there before has gone.
    long kept = 0;
    EXPECT_TRUE(wait_until(
        [&] {
            // Counts pixels unchanged since the earlier grab; fewer than 1280×30/20 = 1920, or 5%
            // of the strip, may still match the desktop.
            kept = 1280L * 30 - differing_pixels(client.grab(bottom), desktop_bottom);
            return kept < 1280L * 30 / 20;
        },
        kPatience))
        << kept << " pixels of the bottom rows still show the desktop";
    EXPECT_TRUE(saver.running());
}

// Five cases, each named by its window manager followed by EmptyCommandLine or SwitchS; no pair
// repeats, so the names stay unique.
INSTANTIATE_TEST_SUITE_P(Modes, ViewerWindow,
                         testing::Values(WindowCase{WindowManager::none, {"/S"}},
                                         WindowCase{WindowManager::none, {}},
                                         WindowCase{WindowManager::openbox, {"/S"}},
                                         WindowCase{WindowManager::openbox, {}},
                                         WindowCase{WindowManager::icewm, {"/S"}}),
                         [](const testing::TestParamInfo<WindowCase>& info) {
                             return to_string(info.param.window_manager) +
                                    (info.param.args.empty() ? "EmptyCommandLine" : "SwitchS");
                         });

// A first saver with /S owns the captioned window; later starts with /S, lowercase /s or no
// arguments must each exit 0 without adding a window, and the first keeps running.
TEST(ViewerWindow, SecondStartShowsNothingAndEndsAtOnce) {
    XvfbServer server(XvfbOptions{1280, 1024});
    XClient client(server);
    ProgramRun first({"/S"}, server.env());
    ASSERT_TRUE(
        wait_until([&] { return client.find_window_by_caption(kCaption).size() == 1; }, kPatience));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/S"}, std::vector<std::string>{"/s"},
          std::vector<std::string>{}}) {
        RunResult second = run_and_wait(args, server.env(), kPatience);
        EXPECT_EQ(second.status, 0);
        EXPECT_EQ(client.find_window_by_caption(kCaption).size(), 1u);
    }
    EXPECT_TRUE(first.running());
}

TEST(ViewerWindow, AnyWindowWithTheCaptionKeepsTheSaverFromStarting) {
    // Another program's window bearing the caption: hidden, or shown and framed by a
    // reparenting window manager.
    for (WindowManager wm : {WindowManager::none, WindowManager::openbox, WindowManager::icewm}) {
        XvfbServer server(XvfbOptions{1280, 1024, true, wm});
        XClient client(server);
        const bool framed = wm != WindowManager::none;
        // Mapped only when a window manager runs, so the unmanaged case covers a hidden window.
        Window other = client.create_window(10, 10, 200, 100, kCaption, /*map=*/framed);
        if (framed) {
            // The frame must exist before the saver starts, otherwise the framed case would not
            // test a framed window.
            ASSERT_NE(client.parent(other), client.root()) << "not framed";
        }
        RunResult run = run_and_wait({"/S"}, server.env(), kPatience);
        EXPECT_EQ(run.status, 0) << "window manager: " << to_string(wm);
        EXPECT_EQ(client.find_window_by_caption(kCaption), std::vector<Window>{other});
    }
}

TEST(ViewerWindow, BannersCentredForEveryScreenSize) {
    struct Case {
        int width, height, left, top;
    };
    // Expected left and top are the screen size minus 610×80, halved with integer division:
    // 1024×768 gives (207, 344); on a 600-wide screen the banner is wider, so it starts at -5.
    for (Case c : {Case{1024, 768, 207, 344}, Case{800, 600, 95, 260}, Case{1280, 1024, 335, 472},
                   Case{1366, 768, 378, 344}, Case{600, 400, -5, 160}}) {
        XvfbServer server(XvfbOptions{c.width, c.height});
        XClient client(server);
        ProgramRun saver({"/S"}, server.env());
        std::vector<Window> found;
        ASSERT_TRUE(wait_until(
            [&] { return (found = client.find_window_by_caption(kCaption)).size() == 1; },
            kPatience));
        // The two banners are the 610×80 children of the drawing surface.
        auto banners = [&] {
            std::vector<Rect> places;
            // Looks two levels down, since banners are children of a surface that is a child of
            // the saver window; a child whose geometry cannot be read is skipped.
            for (Window surface : client.children(found[0]))
                for (Window child : client.children(surface))
                    if (auto g = client.geometry(child); g && g->w == 610 && g->h == 80)
                        places.push_back(*g);
            return places;
        };
        Rect expected{c.left, c.top, 610, 80};
        EXPECT_TRUE(wait_until(
            [&] {
                return banners() == std::vector<Rect>{expected, expected};
            },
            kPatience))
            << c.width << "x" << c.height;
    }
}

TEST(ViewerWindow, UnknownSwitchesShowNothing) {
    XvfbServer server(XvfbOptions{1280, 1024});
    XClient client(server);
    // None of these is the screen-saver switch: no slash, a bare slash, another letter, plain
    // text; each must exit 0 without a window, all on one shared server.
    for (const char* arg : {"S", "/", "/X", "xyz"}) {
        RunResult run = run_and_wait({arg}, server.env(), kPatience);
        EXPECT_EQ(run.status, 0) << arg;
        EXPECT_TRUE(client.find_window_by_caption(kCaption).empty()) << arg;
    }
}

TEST(ViewerWindow, ClosingTheWindowEndsTheProgramCleanly) {
    for (WindowManager wm : {WindowManager::none, WindowManager::openbox, WindowManager::icewm}) {
        XvfbServer server(XvfbOptions{1280, 1024, true, wm});
        XClient client(server);
        ProgramRun saver({"/S"}, server.env());
        // Start-up is over once the window shows a picture; only then does the close come.
        std::vector<Window> found;
        ASSERT_TRUE(wait_until(
            [&] {
                found = client.find_window_by_caption(kCaption);
                // A screen that is not uniform within tolerance 8 shows that the saver has drawn,
                // so the close request arrives after start-up.
                return found.size() == 1 && client.is_viewable(found[0]) &&
                       !client.grab(0, 0, 1280, 1024).is_uniform(8);
            },
            kPatience))
            << saver.stderr_text();
        // Asks the window to close through the WM_DELETE_WINDOW protocol; the saver must then exit
        // with status 0 within the patience time.
        client.send_wm_delete(found[0]);
        EXPECT_EQ(saver.wait_exit(kPatience), 0) << "window manager: " << to_string(wm);
    }
}

TEST(ViewerWindow, WithoutOpenGlOneFatalErrorBoxThenFailureStatus) {
    // The false third option gives a server without GLX, as the next line asserts.
    XvfbServer server(XvfbOptions{1280, 1024, false});
    XClient client(server);
    ASSERT_FALSE(client.has_extension("GLX"));
    ProgramRun saver({"/S"}, server.env());
    const std::string title = "Fatal Error In Tobrenza Sanal Tur";
    std::vector<Window> boxes;
    ASSERT_TRUE(wait_until([&] { return !(boxes = client.find_window_by_caption(title)).empty(); },
                           kPatience))
        << saver.stderr_text();
    EXPECT_EQ(boxes.size(), 1u);
    Window box = boxes[0];
    ASSERT_TRUE(client.wait_viewable(box));

    std::vector<std::string> texts, kinds;
    for (Window c : client.children(box)) {
        texts.push_back(client.caption(c).value_or(""));
        kinds.push_back(client.wm_class(c).value_or(WmClass{}).class_name);
    }
    EXPECT_NE(
        std::find(texts.begin(), texts.end(), "Fatal Error: Could not retrieve pixel format!"),
        texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "OK"), texts.end());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "StopIcon"), kinds.end());
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "Button"), 1);
    // The stop icon is drawn: red shows in the box once it has painted.
    auto g = client.geometry(box);
    ASSERT_TRUE(g);
    EXPECT_TRUE(wait_until(
        [&] {
            Image shot = client.grab(*g);
            // True when at least one pixel of the box lies within 30 of the stop icon's red, that
            // is, when not every pixel is unlike it.
            return shot.count_unlike(shot.bounds(), RGB{196, 43, 28}, 30) < long(g->w) * g->h;
        },
        kPatience))
        << "no red in the box";

    // No second box follows, and closing it ends the process with a failure status.
    client.press_key(XK_Return);
    // Return dismisses the box; the process must then exit on its own with a nonzero status, not
    // by a signal, and no window with the viewer's caption may appear.
    auto status = saver.wait_exit(kPatience);
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
    EXPECT_FALSE(saver.killed_by_signal());
    EXPECT_TRUE(client.find_window_by_caption("Tobrenza Sanal Tur").empty());
}

TEST(ViewerWindow, LosingTheServerEndsWithFailureAndOneLine) {
    // Held by pointer so the server can be destroyed while the saver is still connected.
    auto server = std::make_unique<XvfbServer>(XvfbOptions{1280, 1024});
    ProgramRun saver({"/S"}, server->env());
    {
        // The test's own client lives only in this block, so it is destroyed before the server is.
        XClient client(*server);
        ASSERT_TRUE(wait_until([&] { return client.find_window_by_caption(kCaption).size() == 1; },
                               kPatience));
    }
    // Destroying the server cuts the saver's connection; the saver must exit nonzero, not by a
    // signal, and write the message checked below to standard error.
    server.reset();
    auto status = saver.wait_exit(kPatience);
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
    EXPECT_FALSE(saver.killed_by_signal());
    EXPECT_NE(saver.stderr_text().find("lost the connection to the X server"), std::string::npos)
        << "status " << *status << " stderr: " << saver.stderr_text()
        << " stdout: " << saver.stdout_text();
}

} // namespace
