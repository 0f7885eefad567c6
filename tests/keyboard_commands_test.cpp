// The keyboard commands of the viewer, sent as key messages to its controls.
#include "tests/input_fixture.h"
#include "viewer/wheel_hook.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

using namespace testsupport;

namespace {

// Exact double values of the single-precision view_scale at its upper and lower stops. The tests
// widen the float and compare with EXPECT_EQ, so only that exact float passes.
constexpr double kMaxScale = 9.999990463256836;
constexpr double kMinScale = 0.0032099999953061342;

// Every press goes to Picture1's window handle, fetched again from the single Form1 each time.
HWND surface() {
    return viewer::Form1::instance().Picture1.hWnd();
}

void press_n(int key, int times) {
    for (int i = 0; i < times; ++i) press(surface(), key);
}

struct FovCase {
    const char* name;
    std::int32_t from;
    int key;
    int presses;
    std::int32_t expected;
};

std::ostream& operator<<(std::ostream& os, const FovCase& c) {
    return os << c.name;
}

class FieldOfViewKeys : public testing::TestWithParam<FovCase> {};

// From 100, 13 Page Ups give 100 - 39 = 61, and a 14th would give 58, which is held at 60. Six
// Page Downs give 118, and a seventh would give 121, which is held at 120. Each press also brings
// idle_ticks from 77 back to 0.
TEST_P(FieldOfViewKeys, StepByThreeWithinSixtyToHundredTwenty) {
    const FovCase& c = GetParam();
    viewer::Form1& f = fresh_viewer();
    f.view_fov = c.from;
    f.idle_ticks = 77;
    press_n(c.key, c.presses);
    EXPECT_EQ(f.view_fov, c.expected);
    EXPECT_EQ(f.idle_ticks, 0);
}

INSTANTIATE_TEST_SUITE_P(Presses, FieldOfViewKeys,
                         testing::Values(FovCase{"PageUp13From100", 100, VK_PRIOR, 13, 61},
                                         FovCase{"PageUp14From100", 100, VK_PRIOR, 14, 60},
                                         FovCase{"PageUp20From100", 100, VK_PRIOR, 20, 60},
                                         FovCase{"PageDown6From100", 100, VK_NEXT, 6, 118},
                                         FovCase{"PageDown7From100", 100, VK_NEXT, 7, 120},
                                         FovCase{"PageDown9From100", 100, VK_NEXT, 9, 120},
                                         FovCase{"PageUpFrom61", 61, VK_PRIOR, 1, 60},
                                         FovCase{"PageUpFrom62", 62, VK_PRIOR, 1, 60},
                                         FovCase{"PageUpFrom63", 63, VK_PRIOR, 1, 60},
                                         FovCase{"PageDownFrom118", 118, VK_NEXT, 1, 120},
                                         FovCase{"PageDownFrom119", 119, VK_NEXT, 1, 120},
                                         FovCase{"PageDownFrom117", 117, VK_NEXT, 1, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScaleKeys, HomeAndEndStopAtTheSinglePrecisionBounds) {
    viewer::Form1& f = fresh_viewer();
    // From 0.6, 29 Home presses stay just below the top. The 30th lands exactly on the upper stop,
    // and five more leave it there.
    press_n(VK_HOME, 29);
    EXPECT_NEAR(f.view_scale, 9.517857, 5e-7);
    press(surface(), VK_HOME);
    EXPECT_EQ(static_cast<double>(f.view_scale), kMaxScale);
    press_n(VK_HOME, 5);
    EXPECT_EQ(static_cast<double>(f.view_scale), kMaxScale);

    // From 0.6, 49 End presses stay above the lower stop. The 50th reaches it exactly, and one
    // more keeps it.
    f.view_scale = 0.6f;
    press_n(VK_END, 49);
    EXPECT_GT(static_cast<double>(f.view_scale), kMinScale);
    press(surface(), VK_END);
    EXPECT_EQ(static_cast<double>(f.view_scale), kMinScale);
    press(surface(), VK_END);
    EXPECT_EQ(static_cast<double>(f.view_scale), kMinScale);
}

// F2 sets the field of view to 120 and the scale to its lower stop, whatever the field of view
// was. One Home then gives the float shown.
TEST(ScaleKeys, WidestViewThenHome) {
    viewer::Form1& f = fresh_viewer();
    f.view_fov = 70;
    press(surface(), VK_F2);
    EXPECT_EQ(f.view_fov, 120);
    EXPECT_EQ(static_cast<double>(f.view_scale), kMinScale);
    press(surface(), VK_HOME);
    EXPECT_EQ(f.view_scale, 0.0035310001f);
}

// 400 Right presses from -7.25 give 392.75, past 360 with no wrap. The field of view and scale are
// untouched.
TEST(ArrowKeys, TurnOneDegreePerPressWithoutWrapping) {
    viewer::Form1& f = fresh_viewer();
    f.rot_x = 2.5f;
    f.rot_y = -7.25f;
    press_n(VK_RIGHT, 400);
    EXPECT_EQ(f.rot_y, 392.75f);
    press_n(VK_LEFT, 3);
    EXPECT_EQ(f.rot_y, 389.75f);
    press_n(VK_DOWN, 100);
    EXPECT_EQ(f.rot_x, 102.5f);
    press_n(VK_UP, 4);
    EXPECT_EQ(f.rot_x, 98.5f);
    EXPECT_EQ(f.view_fov, 100);
    EXPECT_EQ(f.view_scale, 0.6f);
}

TEST(ArrowKeys, SumIsRoundedOnceToSinglePrecision) {
    viewer::Form1& f = fresh_viewer();
    // 16777216 + 1 is not a single-precision number: the sum rounds back.
    f.rot_y = 16777216.0f;
    press(surface(), VK_RIGHT);
    EXPECT_EQ(f.rot_y, 16777216.0f);
    f.rot_x = 0.1f;
    press(surface(), VK_DOWN);
    // The expected value adds in double and narrows to float once. Rounding 0.1f + 1 in float at
    // each step could give a different float.
    EXPECT_EQ(f.rot_x, static_cast<float>(static_cast<double>(0.1f) + 1));
}

// Keys with no command: the count is set to 1234 before each press and must read 0 after, with no
// other view state changed and the panel still hidden.
TEST(OtherKeys, OnlyRestartTheTourCount) {
    viewer::Form1& f = fresh_viewer();
    f.rot_x = 3;
    f.rot_y = 4;
    f.view_fov = 90;
    for (int key : {int('A'), int('Z'), int('0'), int('9'), VK_RETURN, VK_SPACE, VK_TAB, VK_F11,
                    VK_F12, VK_SHIFT, VK_CONTROL, VK_MENU, VK_INSERT, VK_DELETE}) {
        f.idle_ticks = 1234;
        ViewState before = view_state(f);
        press(surface(), key);
        ViewState after = view_state(f);
        EXPECT_EQ(after.idle_ticks, 0) << key;
        // Copies the old count into the after-state, so the whole-struct comparison checks every
        // field except the count.
        after.idle_ticks = before.idle_ticks;
        EXPECT_EQ(after, before) << key;
        EXPECT_FALSE(f.Picture2.Visible()) << key;
    }
}

TEST(HelpPanel, ShownCentredAtItsFixedSizeAndHiddenByF9) {
    viewer::Form1& f = fresh_viewer();
    // On a 1280 by 1024 form, the 650 by 290 panel is centred at (1280 - 650) / 2 = 315 and (1024
    // - 290) / 2 = 367.
    ASSERT_EQ(f.ScaleWidth(), 1280);
    ASSERT_EQ(f.ScaleHeight(), 1024);
    auto expect_centred = [&] {
        EXPECT_TRUE(f.Picture2.Visible());
        EXPECT_EQ(f.Picture2.Left(), 315);
        EXPECT_EQ(f.Picture2.Top(), 367);
        EXPECT_EQ(f.Picture2.Width(), 650);
        EXPECT_EQ(f.Picture2.Height(), 290);
    };
    // F9 on a hidden panel only restarts the count.
    f.idle_ticks = 5;
    ViewState before = view_state(f);
    press(surface(), VK_F9);
    before.idle_ticks = 0;
    EXPECT_EQ(view_state(f), before);
    EXPECT_FALSE(f.Picture2.Visible());

    press(surface(), VK_F1);
    expect_centred();
    // F1 again is no toggle.
    press(f.Picture2.hWnd(), VK_F1);
    expect_centred();
    press(f.Picture2.hWnd(), VK_F9);
    EXPECT_FALSE(f.Picture2.Visible());
    // Esc on a hidden panel shows it.
    press(surface(), VK_ESCAPE);
    expect_centred();
    // None of the panel keys since the F9 press changed the view state, which still holds a count
    // of 0.
    EXPECT_EQ(view_state(f), before);
}

TEST(HelpPanel, EscWithThePanelShownAndF10EndTheProgram) {
    for (int key : {VK_ESCAPE, VK_F10}) {
        fresh_viewer();
        press(surface(), VK_F1);
        // status starts at -1, so a press that does not end the program fails the check below.
        int status = -1;
        try {
            press(surface(), key);
        } catch (const ProcessEnded& e) {
            status = e.status;
        }
        EXPECT_EQ(status, 0) << key;
        // Put back what the teardown took, for the next key.
        viewer::hook_wheel_messages(surface());
        ShowCursor(FALSE);
    }
}

// Every control of the viewer hands its keys to the same commands.
TEST(KeyHandlers, EveryControlTurnsTheView) {
    // fresh_viewer zeroes rot_y, so each of the six controls adds one degree: expected runs 1
    // through 6.
    viewer::Form1& f = fresh_viewer();
    forms::PictureBox* boxes[] = {&f.Picture1,         &f.Picture2,   &f.Foto_Orta_Mesaj,
                                  &f.Foto_Dusuk_Mesaj, &f.Foto_Kucuk, &f.Foto_Buyuk};
    float expected = 0;
    for (forms::PictureBox* b : boxes) {
        f.idle_ticks = 10;
        press(b->hWnd(), VK_RIGHT);
        expected += 1;
        EXPECT_EQ(f.rot_y, expected);
        EXPECT_EQ(f.idle_ticks, 0);
    }
}

// F3 turns off lighting and lights 0 and 1, F8 turns all three on, and F3 turns them off again.
// The four states listed below stay enabled through both keys.
TEST(Lighting, F8StateOutlastsF3) {
    viewer::Form1& f = fresh_viewer();
    press(surface(), VK_F3);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    press(surface(), VK_F8);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    press(surface(), VK_F3);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    for (GLenum still_on : {GL_COLOR_MATERIAL, GL_NORMALIZE, GL_LINE_SMOOTH, GL_BLEND})
        EXPECT_TRUE(glIsEnabled(still_on)) << still_on;
    // The lighting keys change no view state but the count.
    ViewState before = view_state(f);
    press(surface(), VK_F4);
    EXPECT_EQ(view_state(f), before);
    // Leaves lighting as F3 sets it, undoing F4.
    press(surface(), VK_F3);
}

} // namespace
