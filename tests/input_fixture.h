// In-process helpers for the input and tour tests: the viewer with a known view state, and
// keys, mouse moves and wheel turns sent to its controls as the window system sends them.
#pragma once

#include "platform/win/user32.h"
#include "tests/viewer_fixture.h"
#include "viewer/cursor_modules.h"
#include "viewer/form1.h"

#include <cstdint>
#include <ostream>

namespace testsupport {

// The parts of the view state that input and the tour change.
struct ViewState {
    std::int32_t idle_ticks;
    std::int32_t view_fov;
    float view_scale;
    float rot_x;
    float rot_y;
    float rot_z;
    float last_mouse_x;
    float last_mouse_y;
    friend bool operator==(const ViewState&, const ViewState&) = default;
    friend std::ostream& operator<<(std::ostream& os, const ViewState& s) {
        return os << "{idle " << s.idle_ticks << ", fov " << s.view_fov << ", scale "
                  << s.view_scale << ", rot " << s.rot_x << "/" << s.rot_y << "/" << s.rot_z
                  << ", last mouse " << s.last_mouse_x << "," << s.last_mouse_y << "}";
    }
};

inline ViewState view_state(const viewer::Form1& f) {
    return {f.idle_ticks, f.view_fov, f.view_scale,   f.rot_x,
            f.rot_y,      f.rot_z,    f.last_mouse_x, f.last_mouse_y};
}

// The viewer as it stands after loading: field of view 100, scale 0.6, no rotation, no
// mouse step yet, the help panel hidden, the tour's count at 0.
inline viewer::Form1& fresh_viewer() {
    viewer::Form1& f = shown_viewer();
    f.idle_ticks = 0;
    f.view_fov = 100;
    f.view_scale = 0.6f;
    f.rot_x = f.rot_y = f.rot_z = 0;
    f.last_mouse_x = f.last_mouse_y = 0;
    fare::cursor_point = {};
    f.Picture2.SetVisible(false);
    return f;
}

// A key press as the window system delivers it to a control.
inline void press(HWND control, int virtual_key) {
    SendMessageA(control, WM_KEYDOWN, virtual_key, 1);
}

// A wheel message whose high word is `distance` and low word `state`.
inline LRESULT wheel(HWND control, int distance, WORD state = 0) {
    auto wp = static_cast<WPARAM>((static_cast<std::uint32_t>(distance) << 16) | state);
    return SendMessageA(control, WM_MOUSEWHEEL, wp, 0);
}

inline void mouse_move(HWND control) {
    SendMessageA(control, WM_MOUSEMOVE, 0, 0);
}

} // namespace testsupport
