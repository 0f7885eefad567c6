/*
 * Builds dialog parts: shown child windows on the dialog face colour, lengths scaled from 96 dpi
 * to the screen's logical dpi, and push buttons sized to fit their longest caption, painted with
 * it centred in a one-pixel sunken frame.
 */
#include "platform/forms/dialog_parts.h"

#include "platform/forms/screen.h"
#include "platform/win/user32.h"
#include "platform/win/window.h"

#include <algorithm>
#include <cmath>

namespace forms {

HWND dialog_part(HWND parent, int x, int y, int width, int height, const std::string& caption,
                 const char* kind, WNDPROC proc, void* owner) {
    platform::win::WindowSpec spec;
    spec.parent = parent;
    spec.x = x;
    spec.y = y;
    spec.width = width;
    spec.height = height;
    spec.background = kDialogFace;
    spec.proc = proc;
    spec.owner = owner;
    HWND part = platform::win::create_window(spec);
    platform::win::set_caption(part, caption);
    platform::win::set_class(part, kind);
    platform::win::show_window(part, true);
    return part;
}

// At 144 dpi, 88 becomes 132.
int dialog_length(int pixels_at_96_dpi) {
    return static_cast<int>(std::lround(pixels_at_96_dpi * Screen.logical_dpi() / 96.0));
}

TextSize push_button_size(std::initializer_list<std::string> captions, const Font& font) {
    // Starts at 88 by 26 at 96 dpi; each caption with its margins of 24 across and 8 down can only
    // enlarge it.
    TextSize size{dialog_length(88), dialog_length(26)};
    for (const std::string& caption : captions) {
        TextSize text = Canvas::measure(caption, font);
        size.width = std::max(size.width, text.width + dialog_length(24));
        size.height = std::max(size.height, text.height + dialog_length(8));
    }
    return size;
}

void paint_push_button(HWND button, const std::string& caption, const Font& font) {
    Canvas canvas(button);
    RECT r{};
    GetClientRect(button, &r);
    canvas.fill(0, 0, r.right, r.bottom, 0xE1E1E1);
    canvas.sunken_border(0, 0, r.right, r.bottom, 1);
    TextSize t = Canvas::measure(caption, font);
    // Centred by halving the leftover space; a caption wider than the button gets a negative x.
    canvas.text(caption, font, (r.right - t.width) / 2, (r.bottom - t.height) / 2, 0x000000);
}

} // namespace forms
