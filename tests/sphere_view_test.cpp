// What the viewer puts on the screen: a probe image whose every texel tells its own column
// and row is wrapped on the sphere, and the screen is read back to see which part of the
// image lies where for a given rotation, field of view and size.
#include "tests/support/x_client.h"
#include "tests/viewer_fixture.h"

#include "platform/win/x11.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <ostream>

namespace testsupport {
namespace {

constexpr int kW = 1280, kH = 1024;
constexpr int kProbe = 256;

// Red is the texel's column, green its row counted from the image's bottom.
void upload_probe_image() {
    std::vector<std::uint8_t> px(kProbe * kProbe * 3);
    for (int row = 0; row < kProbe; ++row)
        for (int col = 0; col < kProbe; ++col) {
            std::uint8_t* p = &px[(row * kProbe + col) * 3];
            p[0] = static_cast<std::uint8_t>(col);
            p[1] = static_cast<std::uint8_t>(row);
            p[2] = 128;
        }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kProbe, kProbe, 0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
}

// The place in the image (across and up, 0 to 1) that a screen pixel shows.
struct ImagePoint {
    double s, t;
};

class SphereView : public testing::Test {
  protected:
    void SetUp() override {
        form_ = &shown_viewer();
        form_->Foto_Orta_Mesaj.SetVisible(false);
        form_->Foto_Dusuk_Mesaj.SetVisible(false);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(form_->texture_names.at(0)));
        upload_probe_image();
        form_->rot_x = form_->rot_y = form_->rot_z = 0;
        form_->view_scale = 0.6f;
        form_->view_fov = 100;
        form_->full_redraw();
    }

    Image screen() {
        glFinish();
        XSync(platform::x::display(), False);
        return client_.grab(0, 0, kW, kH);
    }

    static ImagePoint point(const Image& img, int x, int y) {
        RGB c = img.pixel(x, y);
        return {(c.r + 0.5) / kProbe, (c.g + 0.5) / kProbe};
    }

    viewer::Form1* form_ = nullptr;
    XClient client_{in_process_display()};
};

constexpr double kTolerance = 3.0 / kProbe;

struct TurnCase {
    const char* name;
    float rot_x, rot_y;
    ImagePoint centre;
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

// A view turned right by rot_y degrees moves across the image to the right by rot_y/360;
// a positive rot_x tilts it down by rot_x/180 of the image's height.
const TurnCase kTurns[] = {
    {"start_values", 0, 0, {0.75, 0.5}},
    {"turn_right_30", 0, 30, {0.75 + 30.0 / 360, 0.5}},
    {"turn_left_30", 0, -30, {0.75 - 30.0 / 360, 0.5}},
    {"turn_right_60", 0, 60, {0.75 + 60.0 / 360, 0.5}},
    {"tilt_down_30", 30, 0, {0.75, 0.5 - 30.0 / 180}},
    {"tilt_up_45", -45, 0, {0.75, 0.5 + 45.0 / 180}},
    {"tilt_down_and_turn_left", 20, -90, {0.5, 0.5 - 20.0 / 180}},
};

class SphereTurn : public SphereView, public testing::WithParamInterface<TurnCase> {};

TEST_P(SphereTurn, ScreenCentreShowsTheExpectedPlaceOfTheImage) {
    const TurnCase& c = GetParam();
    form_->rot_x = c.rot_x;
    form_->rot_y = c.rot_y;
    form_->short_redraw();
    Image img = screen();
    ImagePoint p = point(img, kW / 2, kH / 2);
    EXPECT_NEAR(p.s, c.centre.s, kTolerance);
    EXPECT_NEAR(p.t, c.centre.t, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Cases, SphereTurn, testing::ValuesIn(kTurns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SphereView, ImageIsUprightAndNotMirrored) {
    Image img = screen();
    ImagePoint centre = point(img, kW / 2, kH / 2);
    EXPECT_GT(point(img, kW / 2 + 200, kH / 2).s, centre.s + 0.05) << "right of the centre";
    EXPECT_LT(point(img, kW / 2 - 200, kH / 2).s, centre.s - 0.05) << "left of the centre";
    EXPECT_GT(point(img, kW / 2, kH / 2 - 200).t, centre.t + 0.05) << "above the centre";
    EXPECT_LT(point(img, kW / 2, kH / 2 + 200).t, centre.t - 0.05) << "below the centre";
}

// Straight down (rot_x +90) the screen centre is the bottom pole: the ring around it shows
// the image's bottom rows; straight up, its top rows.
TEST_F(SphereView, LookingStraightDownOrUpShowsTheBottomOrTopRow) {
    for (float rot_x : {90.0f, -90.0f}) {
        SCOPED_TRACE(rot_x);
        form_->rot_x = rot_x;
        form_->short_redraw();
        Image img = screen();
        const double expected = rot_x > 0 ? 0.0 : 1.0;
        for (auto [dx, dy] : {std::pair{20, 0}, {-20, 0}, {0, 20}, {0, -20}})
            EXPECT_NEAR(point(img, kW / 2 + dx, kH / 2 + dy).t, expected, 0.03)
                << "at offset " << dx << "," << dy;
    }
}

// The field of view is vertical: the top edge of the screen lies fov/2 above the centre,
// and the side edges follow from the screen's aspect ratio.
TEST_F(SphereView, FieldOfViewIsVerticalAndTheWidthFollowsTheAspectRatio) {
    for (int fov : {60, 100, 120}) {
        SCOPED_TRACE(fov);
        form_->view_fov = fov;
        form_->full_redraw();
        Image img = screen();
        const double half = fov * M_PI / 360;
        const double across = std::atan(double(kW) / kH * std::tan(half)) * 180 / M_PI;
        EXPECT_NEAR(point(img, kW / 2, 0).t, 0.5 + fov / 360.0, kTolerance);
        EXPECT_NEAR(point(img, kW - 1, kH / 2).s, 0.75 + across / 360, kTolerance);
    }
}

// Display list 1 begins with a clear: replaying it over a frame whose depth buffer would
// hide everything still gives the whole panorama.
TEST_F(SphereView, ReplayingTheDisplayListDrawsAFullFrameOverAnything) {
    glClearColor(1, 0, 1, 1);
    glClearDepth(0.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    form_->short_redraw();
    Image img = screen();
    EXPECT_EQ(img.count_unlike(img.bounds(), RGB{255, 0, 255}, 40), long(kW) * kH)
        << "magenta left over from before the replay";
    ImagePoint p = point(img, kW / 2, kH / 2);
    EXPECT_NEAR(p.s, 0.75, kTolerance);
}

// A drawing surface without width or height leaves no broken projection behind: the next
// proper size gives the same picture as before.
TEST_F(SphereView, ASizeWithoutWidthOrHeightDoesNoHarm) {
    std::array<double, 16> before{};
    glGetDoublev(GL_PROJECTION_MATRIX, before.data());
    Image reference = screen();
    for (auto [w, h] : {std::pair{0.0f, float(kH)}, {float(kW), 0.0f}, {0.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        form_->Picture1.SetWidth(w);
        form_->Picture1.SetHeight(h);
        form_->full_redraw();
        std::array<double, 16> during{};
        glGetDoublev(GL_PROJECTION_MATRIX, during.data());
        for (double v : during) EXPECT_TRUE(std::isfinite(v));

        form_->Picture1.SetWidth(kW);
        form_->Picture1.SetHeight(kH);
        form_->full_redraw();
        std::array<double, 16> after{};
        glGetDoublev(GL_PROJECTION_MATRIX, after.data());
        EXPECT_EQ(after, before);
        Image img = screen();
        EXPECT_EQ(img.pixel(kW / 2, kH / 2), reference.pixel(kW / 2, kH / 2));
        EXPECT_EQ(img.pixel(10, 10), reference.pixel(10, 10));
    }
}

// The matrix each sequence leaves current, which the next caller relies on.
TEST_F(SphereView, SequencesLeaveTheirMatrixModeCurrent) {
    auto mode = [] {
        GLint m = 0;
        glGetIntegerv(GL_MATRIX_MODE, &m);
        return m;
    };
    form_->full_redraw();
    EXPECT_EQ(mode(), GL_PROJECTION);
    form_->short_redraw();
    EXPECT_EQ(mode(), GL_MODELVIEW);
    form_->Pohled();
    EXPECT_EQ(mode(), GL_PROJECTION);
    form_->otoc();
    EXPECT_EQ(mode(), GL_MODELVIEW);
}

} // namespace
} // namespace testsupport
