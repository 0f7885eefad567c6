/*
 * A child window set inside a container shows an optional stored picture within a sunken border,
 * draws its labels, and hands paint, key and mouse-move messages to the KeyDown, MouseMove and
 * Paint callbacks. Place and size stay in the container's scale units in the settings and are
 * turned into pixels, offset by the container's border, whenever the window is made or moved. The
 * window procedure finds the box through the window's owner pointer.
 */
#include "platform/forms/picture_box.h"

#include "platform/forms/canvas.h"
#include "platform/win/user32.h"
#include "platform/win/window.h"

#include <algorithm>

namespace forms {
namespace {

// Shift sets bit 1 and Control bit 2, so both held give 3.
std::int16_t shift_of(WPARAM state) {
    std::int16_t shift = 0;
    if (state & MK_SHIFT) shift |= 1;
    if (state & MK_CONTROL) shift |= 2;
    return shift;
}

// Left sets 1, right 2 and middle 4, so left and middle held give 5.
std::int16_t button_of(WPARAM state) {
    std::int16_t button = 0;
    if (state & MK_LBUTTON) button |= 1;
    if (state & MK_RBUTTON) button |= 2;
    if (state & MK_MBUTTON) button |= 4;
    return button;
}

} // namespace

PictureBox::PictureBox(Container& container, const PictureBoxSettings& settings)
    : container_(container), s_(settings) {
    platform::win::WindowSpec spec;
    spec.parent = container_.hWnd();
    spec.x = container_.border_pixels() + container_.to_pixels(s_.left, true);
    spec.y = container_.border_pixels() + container_.to_pixels(s_.top, false);
    spec.width = container_.to_pixels(s_.width, true);
    spec.height = container_.to_pixels(s_.height, false);
    spec.background = s_.back_color;
    spec.gl_capable = s_.opengl_surface;
    spec.proc = &PictureBox::window_proc;
    spec.owner = this;
    hwnd_ = platform::win::create_window(spec);
    platform::win::show_window(hwnd_, s_.visible);
}

PictureBox::~PictureBox() {
    if (hwnd_) DestroyWindow(hwnd_);
}

void PictureBox::place() {
    platform::win::move_window(
        hwnd_, container_.border_pixels() + container_.to_pixels(s_.left, true),
        container_.border_pixels() + container_.to_pixels(s_.top, false),
        container_.to_pixels(s_.width, true), container_.to_pixels(s_.height, false));
}

void PictureBox::Move(float left, float top, float width, float height) {
    s_.left = left;
    s_.top = top;
    // Sizes below zero become zero; the position is kept as given.
    s_.width = std::max(0.0f, width);
    s_.height = std::max(0.0f, height);
    place();
}

void PictureBox::SetVisible(bool visible) {
    s_.visible = visible;
    platform::win::show_window(hwnd_, visible);
}

float PictureBox::ScaleWidth() const {
    // The outer width in pixels less the border on both sides, never below zero: 100 pixels with
    // the 2-pixel border leave 96.
    int inner = container_.to_pixels(s_.width, true) - 2 * border_pixels();
    return to_scale(std::max(0, inner), true);
}

float PictureBox::ScaleHeight() const {
    int inner = container_.to_pixels(s_.height, false) - 2 * border_pixels();
    return to_scale(std::max(0, inner), false);
}

void PictureBox::SetFocus() {
    ::SetFocus(hwnd_);
}

void PictureBox::paint() {
    // With no picture, border or labels nothing is drawn here, yet the Paint callback below still
    // runs.
    if (s_.picture || s_.border || has_labels()) {
        Canvas canvas(hwnd_);
        int w = container_.to_pixels(s_.width, true), h = container_.to_pixels(s_.height, false);
        int b = border_pixels();
        if (s_.picture) canvas.picture(*s_.picture, b, b, w - 2 * b, h - 2 * b);
        // The border is drawn after the picture so that it lies on top of the picture's edge.
        if (b) canvas.sunken_border(0, 0, w, h, b);
        paint_labels(canvas);
    }
    if (Paint) Paint();
}

LRESULT PictureBox::window_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* box = static_cast<PictureBox*>(platform::win::window_owner(h));
    if (!box) return 0;
    switch (msg) {
    case WM_PAINT:
        box->paint();
        return 0;
    case WM_KEYDOWN:
        if (box->KeyDown) {
            std::int16_t code = static_cast<std::int16_t>(wp);
            box->KeyDown(code, 0);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (box->MouseMove) {
            // The halves of `lp` are signed, so points left of or above the window come out
            // negative; taking off the border puts 0 at the inner corner.
            int x = static_cast<std::int16_t>(LOWORD(static_cast<std::uint32_t>(lp)));
            int y = static_cast<std::int16_t>(HIWORD(static_cast<std::uint32_t>(lp)));
            box->MouseMove(button_of(wp), shift_of(wp),
                           box->to_scale(x - box->border_pixels(), true),
                           box->to_scale(y - box->border_pixels(), false));
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    case WM_DESTROY:
        // With the handle cleared the destructor destroys nothing twice, and with the owner
        // cleared later messages stop at the null check.
        box->hwnd_ = 0;
        platform::win::clear_window_owner(h);
        return 0;
    default:
        return 0;
    }
}

} // namespace forms
