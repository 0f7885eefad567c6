// The settings window (/C), end to end: where it opens, what it shows, that nothing inside it
// reacts, and the ways to close it.
#include "tests/saver_e2e.h"

#include <X11/Xutil.h>

#include <filesystem>

using namespace testsupport;

namespace {

constexpr int kW = 1280, kH = 1024;
// 9750 × 3615 twips at 15 twips per pixel.
constexpr int kClientW = 650, kClientH = 241;

class SettingsWindow : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        server_.emplace(XvfbOptions{.width = kW,
                                    .height = kH,
                                    .window_manager =
                                        GetParam() ? WindowManager::openbox : WindowManager::none});
        x_.emplace(*server_);
        env_ = server_->env();
        env_["HOME"] = home_.path();
        env_["XDG_CONFIG_HOME"] = home_.file("config");
        run_.emplace(std::vector<std::string>{"/C"}, env_);
        auto found = x_->wait_for_window(kSaverCaption, kPatience);
        ASSERT_EQ(found.size(), 1u) << run_->stderr_text();
        window_ = found[0];
        ASSERT_TRUE(x_->wait_viewable(window_, kPatience)) << run_->stderr_text();
    }

    // Whether the picture box shows the key map from its top-left corner inside its 2-pixel
    // border, once it has painted; `g` is the window's place.
    bool shows_key_map(const Rect& g) {
        const Rect inner{g.x + 2, g.y + 2, 645, 237};
        Image expected = key_map_corner(inner.w, inner.h);
        return wait_until(
            [&] {
                return differing_pixels(x_->grab(inner), expected, 16) < inner.w * inner.h / 100;
            },
            kPatience);
    }

    // The window manager's frame around the window, or the window itself without one.
    Window outermost(Window w) {
        for (auto p = x_->parent(w); p && *p != x_->root(); p = x_->parent(w)) w = *p;
        return w;
    }

    // A top-level window on the screen, its X border included.
    Rect outer_rect(Window w) {
        Window root = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (!XGetGeometry(x_->display(), w, &root, &x, &y, &width, &height, &border, &depth))
            return {};
        return {x, y, static_cast<int>(width + 2 * border), static_cast<int>(height + 2 * border)};
    }

    void expect_clean_exit() {
        auto status = run_->wait_exit(kPatience);
        ASSERT_TRUE(status) << "the settings window did not end the process";
        EXPECT_EQ(*status, 0) << run_->stderr_text();
        EXPECT_TRUE(x_->find_window_by_caption(kSaverCaption).empty());
        // Nothing was written: neither settings nor temporary files.
        EXPECT_FALSE(std::filesystem::exists(home_.file("config")));
        EXPECT_TRUE(std::filesystem::is_empty(server_->runtime_dir()));
    }

    TempDir home_;
    std::optional<XvfbServer> server_;
    std::optional<XClient> x_;
    Env env_;
    std::optional<ProgramRun> run_;
    Window window_ = 0;
};

TEST_P(SettingsWindow, OpensCentredAndFixedShowingTheTopOfTheKeyMap) {
    // The window is centred as a whole: with a window manager's frame around it, the frame;
    // without one, its own area.
    Rect whole;
    auto centred = [&] {
        whole = outer_rect(outermost(window_));
        return std::abs(whole.x - (kW - whole.w) / 2) <= 1 &&
               std::abs(whole.y - (kH - whole.h) / 2) <= 1;
    };
    wait_until(centred, kPatience);
    EXPECT_NEAR(whole.x, (kW - whole.w) / 2, 1);
    EXPECT_NEAR(whole.y, (kH - whole.h) / 2, 1);
    auto g = x_->geometry(window_);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->w, kClientW);
    EXPECT_EQ(g->h, kClientH);
    if (!GetParam()) {
        EXPECT_EQ(whole, *g);
    } else {
        EXPECT_NE(outermost(window_), window_) << "openbox did not frame the window";
        EXPECT_GT(whole.h, g->h + 10) << "openbox gave the window no title bar";
        auto actions = x_->property_atoms(window_, "_NET_WM_ALLOWED_ACTIONS");
        ASSERT_TRUE(actions);
        auto allowed = [&](const std::string& a) {
            return std::find(actions->begin(), actions->end(), a) != actions->end();
        };
        EXPECT_TRUE(allowed("_NET_WM_ACTION_CLOSE"));
        EXPECT_TRUE(allowed("_NET_WM_ACTION_MOVE"));
        for (const char* a : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                              "_NET_WM_ACTION_MAXIMIZE_VERT"})
            EXPECT_FALSE(allowed(a)) << a;
    }
    // No resizing, no minimise and no maximise, as the window asks of any window manager.
    auto motif = x_->property_cardinals(window_, "_MOTIF_WM_HINTS");
    ASSERT_TRUE(motif && motif->size() >= 3);
    constexpr long kResize = 2, kMinimize = 8, kMaximize = 16, kClose = 32;
    EXPECT_EQ((*motif)[1] & (kResize | kMinimize | kMaximize | kClose), kClose);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(x_->display(), window_, &hints, &supplied));
    ASSERT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ(std::make_pair(hints.min_width, hints.min_height),
              std::make_pair(kClientW, kClientH));
    EXPECT_EQ(std::make_pair(hints.max_width, hints.max_height),
              std::make_pair(kClientW, kClientH));
    // It has a task-bar entry, unlike the viewer.
    EXPECT_FALSE(x_->has_net_wm_state(window_, "_NET_WM_STATE_SKIP_TASKBAR"));

    // The picture box fills the window but for one column at the right; inside its 2-pixel
    // border it shows the key map from its top-left corner, cut off at the box's edges.
    auto boxes = x_->children(window_);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(x_->geometry(boxes[0]), (Rect{g->x, g->y, 649, 241}));
    EXPECT_TRUE(shows_key_map(*g)) << "the settings window does not show the key map";
    // The form's white shows in the column right of the box.
    EXPECT_EQ(x_->grab(Rect{g->x + 649, g->y, 1, 241})
                  .count_unlike(Rect{0, 0, 1, 241}, RGB{255, 255, 255}),
              0);
}

TEST_P(SettingsWindow, KeysClicksAndMovesInsideChangeNothing) {
    auto g = x_->geometry(window_);
    ASSERT_TRUE(g);
    ASSERT_TRUE(wait_until(
        [&] {
            return x_->focused_window() == window_ || x_->parent(x_->focused_window()) == window_;
        },
        kPatience))
        << "the settings window did not take the focus";
    ASSERT_TRUE(shows_key_map(*g)) << "the settings window never painted";
    Image before;
    ASSERT_TRUE(wait_until(
        [&] {
            Image a = x_->grab(*g);
            std::this_thread::sleep_for(200ms);
            before = x_->grab(*g);
            return differing_pixels(a, before, 0) == 0;
        },
        kPatience));

    for (KeySym k : {XK_F1, XK_Escape, XK_Up, XK_Prior, XK_Home, XK_F3, XK_F10, XK_a, XK_Return,
                     XK_space, XK_Tab})
        x_->press_key(k);
    x_->move_pointer(g->x + 100, g->y + 100);
    x_->move_pointer(g->x + 300, g->y + 150);
    x_->click(Button1);
    x_->click(Button3);
    x_->wheel(Wheel::up, 3);
    std::this_thread::sleep_for(500ms);

    EXPECT_TRUE(run_->running());
    EXPECT_EQ(x_->find_window_by_caption(kSaverCaption), std::vector<Window>{window_});
    EXPECT_EQ(x_->geometry(window_), g);
    EXPECT_EQ(differing_pixels(before, x_->grab(*g), 0), 0);
}

TEST_P(SettingsWindow, CloseMessageEndsTheProcess) {
    x_->send_wm_delete(window_);
    expect_clean_exit();
}

TEST_P(SettingsWindow, AltF4EndsTheProcess) {
    ASSERT_TRUE(wait_until(
        [&] {
            return x_->focused_window() == window_ || x_->parent(x_->focused_window()) == window_;
        },
        kPatience));
    x_->key_down(XK_Alt_L);
    x_->press_key(XK_F4);
    x_->key_up(XK_Alt_L);
    expect_clean_exit();
}

TEST_P(SettingsWindow, SaverModeShowsNothingWhileASecondSettingsWindowOpens) {
    ProgramRun saver({"/S"}, env_);
    auto status = saver.wait_exit(kPatience);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(x_->find_window_by_caption(kSaverCaption), std::vector<Window>{window_});

    ProgramRun second({"/c:123"}, env_);
    EXPECT_TRUE(wait_until(
        [&] {
            auto found = x_->find_window_by_caption(kSaverCaption);
            return found.size() == 2 && x_->is_viewable(found[0]) && x_->is_viewable(found[1]);
        },
        kPatience))
        << second.stderr_text();
    EXPECT_TRUE(run_->running());
}

INSTANTIATE_TEST_SUITE_P(WindowManager, SettingsWindow, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "openbox" : "bare"; });

} // namespace
