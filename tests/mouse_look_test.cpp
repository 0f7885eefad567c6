// Mouse look on a 1365×768 screen, whose middle (682.5, 384) rounds to (682, 384).
#include "tests/input_fixture.h"

#include <gtest/gtest.h>

#include <optional>

using namespace testsupport;

namespace {

// The odd width puts the true middle at 682.5; kCx and kCy are the point the step recentres to,
// and every margin case below is reckoned from kW and kH.
constexpr int kW = 1365, kH = 768;
constexpr int kCx = 682, kCy = 384;

// Each test gets a fresh viewer on a display of this size; the margin cases assume the form's
// scale equals the screen size, so that is checked before any case relies on it.
viewer::Form1& mouse_viewer() {
    in_process_display({kW, kH});
    viewer::Form1& f = fresh_viewer();
    EXPECT_EQ(f.ScaleWidth(), kW);
    EXPECT_EQ(f.ScaleHeight(), kH);
    return f;
}

POINT pointer() {
    POINT p;
    GetCursorPos(&p);
    return p;
}

struct StepCase {
    const char* name;
    int x, y;             // the sampled position handed to the step
    // Travel divided by 8: horizontal travel turns rot_y and vertical travel turns rot_x, so 8
    // pixels to the right gives turn_y 1.0.
    float turn_x, turn_y; // expected change of rot_x and rot_y
    // Whether the step should put the sample, the last position and the pointer at the middle: a
    // sample 4 or fewer pixels from an edge, or past it, does; one 5 pixels away does not.
    bool recentred;
};

std::ostream& operator<<(std::ostream& os, const StepCase& c) {
    return os << c.name;
}

class MouseLookStep : public testing::TestWithParam<StepCase> {};

// From a previous step that ended at (600, 400), with the pointer parked at (100, 200).
TEST_P(MouseLookStep, TurnsByTheTravelAndRecentresNearTheEdges) {
    const StepCase& c = GetParam();
    viewer::Form1& f = mouse_viewer();
    f.last_mouse_x = 600;
    f.last_mouse_y = 400;
    f.rot_x = 10;
    f.rot_y = 20;
    // Parked away from every sample, so the test can tell that the step moves the pointer only
    // when it recentres.
    SetCursorPos(100, 200);
    // Passed by reference because the step may rewrite the sample, and the rewritten values are
    // checked below.
    std::int32_t x = c.x, y = c.y;
    f.opengl_hareket(x, y);

    // Exact float equality holds because every turn is a multiple of 0.125; for example,
    // LeftMarginInside gives (4 - 600) / 8 = -74.5.
    EXPECT_EQ(f.rot_x, 10 + c.turn_x);
    EXPECT_EQ(f.rot_y, 20 + c.turn_y);
    const int ex = c.recentred ? kCx : c.x, ey = c.recentred ? kCy : c.y;
    EXPECT_EQ(x, ex);
    EXPECT_EQ(y, ey);
    EXPECT_EQ(f.last_mouse_x, ex);
    EXPECT_EQ(f.last_mouse_y, ey);
    POINT now = pointer();
    EXPECT_EQ(now.x, c.recentred ? kCx : 100);
    EXPECT_EQ(now.y, c.recentred ? kCy : 200);
    // The closing sample is where the pointer is now.
    EXPECT_EQ(fare::cursor_point.x, now.x);
    EXPECT_EQ(fare::cursor_point.y, now.y);
}

// BothMargins turns by (2 - 600) / 8 = -74.75 on rot_y and (3 - 400) / 8 = -49.625 on rot_x;
// Negative, at (-10 - 600) / 8, and BeyondTheWidth, at (1665 - 600) / 8, show that travel past the
// screen is used as it is.
INSTANTIATE_TEST_SUITE_P(
    Samples, MouseLookStep,
    testing::Values(StepCase{"Right8", 608, 400, 0, 1.0f, false},
                    StepCase{"Right1", 601, 400, 0, 0.125f, false},
                    StepCase{"Left8", 592, 400, 0, -1.0f, false},
                    StepCase{"Down8", 600, 408, 1.0f, 0, false},
                    StepCase{"Up3", 600, 397, -0.375f, 0, false},
                    StepCase{"NoTravel", 600, 400, 0, 0, false},
                    StepCase{"LeftMarginOutside", 5, 400, 0, -74.375f, false},
                    StepCase{"LeftMarginInside", 4, 400, 0, -74.5f, true},
                    StepCase{"RightMarginOutside", kW - 5, 400, 0, 95.0f, false},
                    StepCase{"RightMarginInside", kW - 4, 400, 0, 95.125f, true},
                    StepCase{"TopMarginOutside", 600, 5, -49.375f, 0, false},
                    StepCase{"TopMarginInside", 600, 4, -49.5f, 0, true},
                    StepCase{"BottomMarginOutside", 600, kH - 5, 45.375f, 0, false},
                    StepCase{"BottomMarginInside", 600, kH - 4, 45.5f, 0, true},
                    StepCase{"BothMargins", 2, 3, -49.625f, -74.75f, true},
                    StepCase{"Negative", -10, 400, 0, -76.25f, true},
                    StepCase{"BeyondTheWidth", kW + 300, 400, 0, 133.125f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MouseLook, FirstStepTurnsNothingAndCentresThePointer) {
    viewer::Form1& f = mouse_viewer();
    SetCursorPos(300, 300);
    // The pointer starts 382 pixels left of the middle and 84 above it, yet the first event of a
    // fresh viewer turns nothing.
    mouse_move(f.Picture1.hWnd());
    EXPECT_EQ(f.rot_x, 0);
    EXPECT_EQ(f.rot_y, 0);
    EXPECT_EQ(f.last_mouse_x, kCx);
    EXPECT_EQ(f.last_mouse_y, kCy);
    EXPECT_EQ(pointer().x, kCx);
    EXPECT_EQ(pointer().y, kCy);
}

// The position that raises an event turns the view only at the next event.
TEST(MouseLook, LagsOneEventBehind) {
    viewer::Form1& f = mouse_viewer();
    HWND surface = f.Picture1.hWnd();
    mouse_move(surface); // centres the pointer
    SetCursorPos(kCx + 16, kCy - 8);
    // This event only samples (698, 376); its turn, 16 / 8 = 2 on rot_y and -8 / 8 = -1 on rot_x,
    // shows at the next event.
    mouse_move(surface);
    EXPECT_EQ(f.rot_y, 0);
    EXPECT_EQ(f.rot_x, 0);
    mouse_move(surface);
    EXPECT_EQ(f.rot_y, 2.0f);
    EXPECT_EQ(f.rot_x, -1.0f);
    // At rest, a further event turns nothing more.
    mouse_move(surface);
    EXPECT_EQ(f.rot_y, 2.0f);
    EXPECT_EQ(f.rot_x, -1.0f);
}

// Every control of the viewer runs the same step and starts the tour's count again.
TEST(MouseLook, EveryControlTurnsTheViewAndRestartsTheCount) {
    viewer::Form1& f = mouse_viewer();
    forms::PictureBox* boxes[] = {&f.Picture1,         &f.Picture2,   &f.Foto_Orta_Mesaj,
                                  &f.Foto_Dusuk_Mesaj, &f.Foto_Kucuk, &f.Foto_Buyuk};
    mouse_move(f.Picture1.hWnd());
    float expected = 0;
    for (forms::PictureBox* b : boxes) {
        // Each round moves the pointer 8 pixels right along the middle row, which is one degree of
        // rot_y; after six rounds it is at 730, far from the right margin, so no recentring
        // interferes.
        SetCursorPos(pointer().x + 8, kCy);
        mouse_move(b->hWnd()); // samples the move
        // Set between sampling and applying, so the zero checked below must come from the applying
        // event.
        f.idle_ticks = 42;
        mouse_move(b->hWnd()); // applies it
        expected += 1;
        EXPECT_EQ(f.rot_y, expected);
        EXPECT_EQ(f.idle_ticks, 0);
    }
}

TEST(MouseLook, LongTravelIsNeitherLimitedNorWrapped) {
    viewer::Form1& f = mouse_viewer();
    f.last_mouse_x = kCx;
    f.last_mouse_y = 10;
    // Each step sees travel 758 - 10 = 748, which turns rot_x by 93.5; y 758 is 6 pixels short of
    // the bottom margin, so nothing recentres, and resetting last_mouse_y repeats the same travel.
    for (int i = 0; i < 8; ++i) {
        std::int32_t x = kCx, y = kH - 10;
        f.opengl_hareket(x, y);
        f.last_mouse_y = 10;
    }
    // Eight steps add 748 degrees, which is past 360, so the angle is kept without wrapping.
    EXPECT_EQ(f.rot_x, 8 * (kH - 20) / 8.0f);
    EXPECT_GT(f.rot_x, 360);
}

} // namespace
