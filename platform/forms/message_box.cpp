#include "platform/forms/message_box.h"

#include "platform/forms/canvas.h"
#include "platform/forms/dialog_parts.h"
#include "platform/forms/screen.h"
#include "platform/forms/text_wrap.h"
#include "platform/win/message_loop.h"
#include "platform/win/user32.h"
#include "platform/win/window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace forms {
namespace {

// The box's parts are child windows that bear their texts as captions, like the controls
// of a dialog, so that each can be told apart from outside.
struct Box {
    HWND frame = 0;
    HWND icon = 0;
    HWND text = 0;
    HWND button = 0;
    std::vector<std::string> lines; // the prompt as drawn
    bool done = false;
};

const Font kFont{"Sans", 9.0f, false, false, 0};

// One line's size; an empty line is as tall as any other.
TextSize line_size(const std::string& line) {
    return Canvas::measure(line.empty() ? " " : line, kFont);
}

// The size of the prompt's lines set one below the other.
TextSize measure_lines(const std::vector<std::string>& lines) {
    TextSize all{0, 0};
    for (const std::string& line : lines) {
        TextSize one = line_size(line);
        all.width = std::max(all.width, one.width);
        all.height += one.height;
    }
    return all;
}

void paint(HWND h, Box& box) {
    if (h == box.button) {
        paint_push_button(h, "OK", kFont);
        return;
    }
    Canvas canvas(h);
    if (h == box.icon) {
        // A white cross on a red disc, drawn for a 32-pixel icon and scaled to the icon's size.
        RECT r{};
        GetClientRect(h, &r);
        auto at = [&r](int pixels_of_32) { return (r.right * pixels_of_32 + 16) / 32; };
        canvas.ellipse(0, 0, r.right, r.bottom, 0xC42B1C);
        canvas.line(at(10), at(10), at(22), at(22), at(3), 0xFFFFFF);
        canvas.line(at(22), at(10), at(10), at(22), at(3), 0xFFFFFF);
    } else if (h == box.text) {
        int y = 0;
        for (const std::string& line : box.lines) {
            canvas.text(line, kFont, 0, y, 0x000000);
            y += line_size(line).height;
        }
    }
}

LRESULT box_proc(HWND h, UINT msg, WPARAM wp, LPARAM) {
    Box* box = static_cast<Box*>(platform::win::window_owner(h));
    if (!box) return 0;
    switch (msg) {
    case WM_PAINT:
        paint(h, *box);
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_RETURN || wp == VK_SPACE || wp == VK_ESCAPE) box->done = true;
        return 0;
    case WM_LBUTTONUP:
        if (h == box->button) box->done = true;
        return 0;
    case WM_CLOSE:
        box->done = true;
        return 0;
    default:
        return 0;
    }
}

HWND child(Box& box, int x, int y, int w, int h, const char* caption, const char* kind) {
    return dialog_part(box.frame, x, y, w, h, caption, kind, box_proc, &box);
}

} // namespace

int MsgBox(const std::string& prompt, int style, const std::string& title) {
    Box box;
    bool stop_icon = (style & 0x70) == vbCritical;
    TextSize button = push_button_size({"OK"}, kFont);
    const int margin = dialog_length(20), icon = dialog_length(32);
    int icon_space = stop_icon ? icon + dialog_length(20) : 0;
    // The box's room around its text: beside it, and from the text's foot to the box's.
    const int beside_text = margin + icon_space + dialog_length(24);
    const int below_text = dialog_length(20) + button.height + dialog_length(14);

    HWND had_focus = GetFocus();
    platform::win::WindowSpec spec;
    spec.caption = title.empty() ? App.Title : title;
    spec.background = kDialogFace;
    spec.proc = box_proc;
    spec.owner = &box;
    box.frame = platform::win::create_window(spec);

    // The box with the window manager's frame stays inside the work area: the prompt's lines
    // wrap to the width there is, and those that do not fit below each other are left out.
    platform::win::keep_exact_place(box.frame);
    const auto frame = platform::win::frame_extents(box.frame);
    const RECT area = Screen.work_area();
    const int room_width = area.right - area.left - frame.left - frame.right;
    const int room_height = area.bottom - area.top - frame.top - frame.bottom;
    const int line_height = std::max(1, line_size("").height);
    box.lines = keep_lines(wrap_text(prompt, kFont, room_width - beside_text),
                           (room_height - margin - below_text) / line_height);
    TextSize text = measure_lines(box.lines);
    int width = std::min(room_width, std::max({dialog_length(220), beside_text + text.width,
                                               2 * margin + button.width}));
    int height =
        std::min(room_height, margin + std::max(text.height, stop_icon ? icon : 0) + below_text);
    platform::win::move_window(
        box.frame, area.left + std::max(0, (room_width - width) / 2) + frame.left,
        area.top + std::max(0, (room_height - height) / 2) + frame.top, width, height);
    platform::win::set_fixed_size(box.frame);

    if (stop_icon) box.icon = child(box, margin, margin, icon, icon, "", "StopIcon");
    int text_top = margin + (stop_icon ? std::max(0, (icon - text.height) / 2) : 0);
    // The text part bears the whole prompt as its caption, whatever of it is drawn.
    box.text = child(box, margin + icon_space, text_top, text.width + dialog_length(4), text.height,
                     prompt.c_str(), "Static");
    box.button = child(box, (width - button.width) / 2, height - dialog_length(14) - button.height,
                       button.width, button.height, "OK", "Button");
    platform::win::show_window(box.frame, true);
    platform::win::raise_window(box.frame);

    // The box goes however the loop ends, so that no window is left pointing at it.
    struct CloseBox {
        HWND frame;
        HWND had_focus;
        ~CloseBox() {
            platform::win::return_focus(had_focus);
            DestroyWindow(frame);
        }
    } close_box{box.frame, had_focus};
    platform::win::run_message_loop([&box] { return box.done; });
    return vbOK;
}

} // namespace forms
