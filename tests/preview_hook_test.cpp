// The close hook on the preview panel and the preview window's life, in process under a
// private X server.
#include "tests/viewer_fixture.h"

#include "platform/win/user32.h"
#include "platform/win/window.h"
#include "shell/preview_form.h"
#include "shell/preview_hook.h"
#include "shell/shell_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace testsupport {
namespace {

// One call to a window procedure as recorded; the defaulted == lets whole logs be compared.
struct Received {
    HWND h;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    friend bool operator==(const Received&, const Received&) = default;
};

// Globals, because the procedures are plain function pointers that cannot capture a log.
std::vector<Received> g_received;
std::vector<Received> g_received_by_other;

LRESULT recording_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    g_received.push_back({h, msg, wp, lp});
    // Answers 1000 plus the message, so a test can see that the hook passed the previous
    // procedure's answer back unchanged.
    return 1000 + static_cast<LRESULT>(msg);
}

LRESULT other_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    g_received_by_other.push_back({h, msg, wp, lp});
    return 0;
}

// WM_CLOSE is left out, since the hook takes it. The handles are zero and each test fills in its
// window.
const Received kMessages[] = {
    {0, WM_PAINT, 0, 0},
    {0, WM_DESTROY, 0, 0},
    {0, WM_SIZE, 0, 0x00700098},
    {0, WM_KEYDOWN, VK_F1, 1},
    {0, WM_MOUSEMOVE, MK_LBUTTON, static_cast<LPARAM>(0xFFF00010)},
};

class PreviewHook : public testing::Test {
  protected:
    // Each test gets a fresh window whose procedure records. shell::state is reset so that no hook
    // fields from an earlier test remain.
    void SetUp() override {
        in_process_display();
        platform::win::WindowSpec spec;
        spec.width = 40;
        spec.height = 30;
        spec.proc = &recording_proc;
        window_ = platform::win::create_window(spec);
        shell::state = {};
        g_received.clear();
        g_received_by_other.clear();
    }
    // Unhooking before destroying the window; test 913 shows that a restore with nothing hooked
    // leaves the procedure alone.
    void TearDown() override {
        shell::unhook_preview_close(window_);
        DestroyWindow(window_);
    }

    HWND window_ = 0;
};

TEST_F(PreviewHook, EveryMessageButCloseReachesThePreviousProcedureUnchanged) {
    shell::hook_preview_close(window_);
    // Hooking keeps the replaced procedure in preview_old_proc.
    ASSERT_EQ(shell::state.preview_old_proc, reinterpret_cast<LONG_PTR>(&recording_proc));
    for (Received m : kMessages) {
        m.h = window_;
        g_received.clear();
        EXPECT_EQ(SendMessageA(m.h, m.msg, m.wp, m.lp), 1000 + static_cast<LRESULT>(m.msg));
        EXPECT_EQ(g_received, std::vector<Received>{m}) << "message " << m.msg;
    }
}

TEST_F(PreviewHook, WithNoPreviousProcedureEveryMessageAnswersZeroAndGoesNowhere) {
    shell::hook_preview_close(window_);
    // With no previous procedure, preview_attached is set to −1 so that the test can see a close
    // message leave it unchanged.
    shell::state.preview_old_proc = 0;
    shell::state.preview_attached = -1;
    for (Received m : kMessages) EXPECT_EQ(SendMessageA(window_, m.msg, m.wp, m.lp), 0);
    EXPECT_EQ(SendMessageA(window_, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(g_received.empty());
    EXPECT_EQ(shell::state.preview_attached, -1);
}

TEST_F(PreviewHook, UnhookPutsThePreviousProcedureBackOnce) {
    shell::hook_preview_close(window_);
    shell::unhook_preview_close(window_);
    // Unhooking puts the recorded procedure back and clears preview_old_proc to 0.
    EXPECT_EQ(shell::state.preview_old_proc, 0);
    // The close message now reaches the window's own procedure.
    SendMessageA(window_, WM_CLOSE, 0, 0);
    EXPECT_EQ(g_received, (std::vector<Received>{{window_, WM_CLOSE, 0, 0}}));

    // A second restore leaves whatever procedure the window has now.
    SetWindowLongA(window_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&other_proc));
    shell::unhook_preview_close(window_);
    SendMessageA(window_, WM_PAINT, 0, 0);
    EXPECT_EQ(g_received_by_other.size(), 1u);
    // other_proc heard the paint, and recording_proc heard nothing beyond the earlier close.
    EXPECT_EQ(g_received.size(), 1u);
}

// The whole life of the preview window with a host of the process's own: loaded into the
// host, taken back by two close messages, unloaded by the next tick.
TEST_F(PreviewHook, PreviewWindowLendsThePanelAndUnloadsAfterTheClose) {
    // The test window stands in as the host, at 15 twips per pixel. Its 40 × 30 pixels become a
    // 600 × 450 twip panel.
    shell::state.preview_parent = window_;
    shell::state.pixel_twips_x = 15;
    shell::state.pixel_twips_y = 15;
    shell::FrmÖnizleme& form = shell::FrmÖnizleme::instance();
    form.Load();
    HWND panel = form.Picture1.hWnd();

    EXPECT_EQ(shell::state.preview_attached, -1);
    EXPECT_EQ(shell::state.preview_rect.right, 40);
    EXPECT_EQ(shell::state.preview_rect.bottom, 30);
    EXPECT_EQ(form.Picture1.Width(), 600);
    EXPECT_EQ(form.Picture1.Height(), 450);
    // The panel has been moved into the host.
    EXPECT_EQ(platform::win::top_level_of(panel), window_);
    EXPECT_NE(shell::state.preview_old_proc, 0);

    for (int i = 0; i < 2; ++i) {
        // Each close answers 0, clears preview_attached, and moves the panel back under the form
        // without destroying it. The second close shows a repeat does the same.
        EXPECT_EQ(SendMessageA(panel, WM_CLOSE, 0, 0), 0);
        EXPECT_EQ(shell::state.preview_attached, 0);
        EXPECT_EQ(platform::win::top_level_of(panel), form.hWnd());
        EXPECT_TRUE(IsWindow(panel)) << "the close message destroyed the panel";
    }
    EXPECT_TRUE(form.loaded());

    // The 400 ms timer unloads it at its next tick.
    pump_until([&] { return !form.loaded(); });
    EXPECT_FALSE(form.loaded());
    // Unloading also removed the hook and destroyed the panel, but not the host.
    EXPECT_EQ(shell::state.preview_old_proc, 0);
    EXPECT_FALSE(IsWindow(panel));
    EXPECT_TRUE(IsWindow(window_));
}

} // namespace
} // namespace testsupport
