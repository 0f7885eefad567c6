#include "platform/win/types.h"
#include "viewer/form1.h"
#include "viewer/view_arithmetic.h"

#include <GL/gl.h>

namespace viewer {
namespace {

// The scale's bounds, as single-precision numbers.
constexpr float kMaxScale = 9.99999f;
constexpr float kMinScale = 0.00321f;

using Colour = GLfloat[4];

// Colours of light 0 for one lighting preset, red, green, blue, alpha.
struct Lighting {
    Colour ambient;
    Colour diffuse;
    Colour specular;
};

// F4 lights green only, F5 red only, F6 blue only.
constexpr Lighting kF4 = {{0, 11, 0, 0}, {0, 100, 0, 0}, {0, 0, 0, 0}};
constexpr Lighting kF5 = {{11, 0, 0, 0}, {100, 0, 0, 0}, {0, 0, 0, 0}};
constexpr Lighting kF6 = {{0, 0, 25, 5}, {0, 0, 100, 5}, {0, 0, 0, 5}};
// A bright warm light.
constexpr Lighting kF7 = {{55, 255, 0, 1}, {1000, 1000, 0, 1}, {1000, 1000, 0, 1}};
// No ambient or diffuse light; a faint red highlight.
constexpr Lighting kF8 = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0.8f, 0, 0, 1}};

void switch_lights_on(const Lighting& l) {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glLightfv(GL_LIGHT0, GL_AMBIENT, l.ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, l.diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, l.specular);
}

// F8's further state, which lasts for the rest of the run.
void set_material_and_blending() {
    const GLfloat shininess[] = {128};
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glMaterialfv(GL_FRONT, GL_SHININESS, shininess);
    glEnable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT, GL_FILL);
    glShadeModel(GL_FLAT);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
    glLineWidth(0.5f);
}

void switch_lights_off() {
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHT1);
}

float times(float value, double factor) {
    return static_cast<float>(static_cast<double>(value) * factor);
}

// A turn of one degree: neither wrapped nor limited.
void turn(Form1& f, float& angle, double step) {
    angle = add_single(angle, step);
    f.short_redraw();
}

// The help panel, centred on the window; nothing is redrawn.
void show_help_panel(Form1& f) {
    f.Picture2.SetLeft(static_cast<float>(static_cast<double>(f.ScaleWidth()) / 2 - 325));
    f.Picture2.SetTop(static_cast<float>(static_cast<double>(f.ScaleHeight()) / 2 - 145));
    f.Picture2.SetWidth(650);
    f.Picture2.SetHeight(290);
    f.Picture2.SetVisible(true);
}

} // namespace

// The keyboard commands. Every keystroke restarts the tour's count first.
void Form1::key_isle(std::int16_t& key_code) {
    idle_ticks = 0;
    const int key = key_code;
    switch (key) {
    case VK_F1:
        show_help_panel(*this);
        return;
    case VK_ESCAPE:
        if (Picture2.Visible()) teardown();
        show_help_panel(*this);
        return;
    case VK_F2:
        view_fov = kMaxFov;
        view_scale = kMinScale;
        full_redraw();
        return;
    case VK_F9:
        Picture2.SetVisible(false);
        return;
    case VK_F10:
        teardown();
    case VK_HOME:
        view_scale = times(view_scale, 1 + 0.1);
        if (view_scale > kMaxScale) view_scale = kMaxScale;
        short_redraw();
        return;
    case VK_END:
        view_scale = times(view_scale, 1 - 0.1);
        if (view_scale < kMinScale) view_scale = kMinScale;
        short_redraw();
        return;
    case VK_NEXT:
        view_fov = step_fov(view_fov, 3);
        full_redraw();
        return;
    case VK_PRIOR:
        view_fov = step_fov(view_fov, -3);
        full_redraw();
        return;
    case VK_DOWN:
        return turn(*this, rot_x, 1);
    case VK_UP:
        return turn(*this, rot_x, -1);
    case VK_RIGHT:
        return turn(*this, rot_y, 1);
    case VK_LEFT:
        return turn(*this, rot_y, -1);
    case VK_F4:
    case VK_F5:
    case VK_F6:
    case VK_F7:
    case VK_F8:
        switch_lights_on(key == VK_F4   ? kF4
                         : key == VK_F5 ? kF5
                         : key == VK_F6 ? kF6
                         : key == VK_F7 ? kF7
                                        : kF8);
        if (key == VK_F8) set_material_and_blending();
        otoc();
        Pohled();
        return;
    case VK_F3:
        switch_lights_off();
        otoc();
        Pohled();
        return;
    default:
        return;
    }
}

} // namespace viewer
