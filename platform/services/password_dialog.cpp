#include "platform/services/password_dialog.h"

#include "platform/forms/canvas.h"
#include "platform/forms/dialog_parts.h"
#include "platform/forms/screen.h"
#include "platform/win/message_loop.h"
#include "platform/win/user32.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

#include <algorithm>

namespace platform::services {
namespace {

const forms::Font kFont{"Sans", 9.0f, false, false, forms::kTurkishCharset};
// The layout's lengths in pixels at 96 dpi; the dialog grows with its texts at other
// resolutions.
constexpr int kMargin = 16;
constexpr int kEditWidth = 200;
constexpr int kEditHeight = 24;
constexpr int kRowGap = 10;
constexpr int kTextIndent = 6;

// Like the message box, the dialog's parts are child windows that bear their texts as
// captions and their kinds as classes, so that each can be told apart from outside. The
// fields' windows bear no text at all.
struct Dialog {
    HWND frame = 0;
    std::vector<PasswordField> fields;
    std::vector<HWND> labels;
    std::vector<HWND> edits;
    HWND ok = 0;
    HWND cancel = 0;
    std::size_t current = 0; // the field that takes what is typed
    bool checking = false;   // `accept` runs, and may show a message box: input waits
    enum class End { open, ok, cancel } end = End::open;
    const std::function<bool()>* accept = nullptr;
};

void paint_edit(HWND h, const Dialog& d, std::size_t i) {
    forms::Canvas canvas(h);
    RECT r{};
    GetClientRect(h, &r);
    canvas.fill(0, 0, r.right, r.bottom, 0xFFFFFF);
    canvas.sunken_border(0, 0, r.right, r.bottom, 2);
    // An asterisk for each character, as many as fit.
    forms::TextSize star = forms::Canvas::measure("*", kFont);
    const int indent = forms::dialog_length(kTextIndent);
    int fit = std::max(0, (r.right - 2 * indent) / std::max(1, star.width));
    std::string mask(std::min(d.fields[i].text->length(), static_cast<std::size_t>(fit)), '*');
    int top = (r.bottom - star.height) / 2;
    canvas.text(mask, kFont, indent, top, 0x000000);
    if (i == d.current) // the caret
        canvas.fill(indent + static_cast<int>(mask.size()) * star.width + 1, top, 1, star.height,
                    0x000000);
}

void paint(HWND h, const Dialog& d) {
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        if (h == d.labels[i]) forms::Canvas(h).text(d.fields[i].label, kFont, 0, 0, 0x000000);
        if (h == d.edits[i]) paint_edit(h, d, i);
    }
    if (h == d.ok) forms::paint_push_button(h, "Tamam", kFont);
    if (h == d.cancel) forms::paint_push_button(h, "İptal", kFont);
}

void repaint_edits(const Dialog& d) {
    for (std::size_t i = 0; i < d.edits.size(); ++i) paint_edit(d.edits[i], d, i);
}

void focus_field(Dialog& d, std::size_t i) {
    d.current = i;
    SetFocus(d.edits[i]);
    repaint_edits(d);
}

void confirm(Dialog& d) {
    d.checking = true;
    bool done = (*d.accept)();
    d.checking = false;
    if (done) {
        d.end = Dialog::End::ok;
        return;
    }
    auto empty = std::find_if(d.fields.begin(), d.fields.end(),
                              [](const PasswordField& f) { return f.text->empty(); });
    focus_field(d,
                empty == d.fields.end() ? 0 : static_cast<std::size_t>(empty - d.fields.begin()));
}

void key_down(Dialog& d, int key) {
    std::size_t n = d.fields.size();
    switch (key) {
    case VK_TAB:
        // Shift may have gone down or up while a message box held the focus.
        focus_field(d, (d.current + (win::shift_held() ? n - 1 : 1)) % n);
        return;
    case VK_BACK:
        d.fields[d.current].text->erase_last();
        paint_edit(d.edits[d.current], d, d.current);
        return;
    case VK_RETURN:
        confirm(d);
        return;
    case VK_ESCAPE:
        d.end = Dialog::End::cancel;
        return;
    default:
        return;
    }
}

// Input waits while `accept` runs, and goes nowhere once the dialog has ended: keys typed
// after Enter may come in the same batch of events, before the loop sees the end.
bool takes_input(const Dialog& d) {
    return !d.checking && d.end == Dialog::End::open;
}

LRESULT dialog_proc(HWND h, UINT msg, WPARAM wp, LPARAM) {
    Dialog* d = static_cast<Dialog*>(win::window_owner(h));
    if (!d) return 0;
    switch (msg) {
    case WM_PAINT:
        paint(h, *d);
        return 0;
    case WM_KEYDOWN:
        if (takes_input(*d)) key_down(*d, wp);
        return 0;
    case WM_CHAR:
        if (takes_input(*d) && d->fields[d->current].text->append(static_cast<char32_t>(wp)))
            paint_edit(d->edits[d->current], *d, d->current);
        return 0;
    case WM_LBUTTONDOWN:
        for (std::size_t i = 0; i < d->edits.size(); ++i)
            if (h == d->edits[i] && takes_input(*d)) focus_field(*d, i);
        return 0;
    case WM_LBUTTONUP:
        if (!takes_input(*d)) return 0;
        if (h == d->ok) confirm(*d);
        if (h == d->cancel) d->end = Dialog::End::cancel;
        return 0;
    case WM_CLOSE:
        if (takes_input(*d)) d->end = Dialog::End::cancel;
        return 0;
    case WM_DESTROY:
        // The dialog's window gone from under it (another program may destroy it) cancels.
        if (h == d->frame && d->end == Dialog::End::open) d->end = Dialog::End::cancel;
        win::clear_window_owner(h);
        return 0;
    default:
        return 0;
    }
}

// The dialog's top-level window.
HWND dialog_frame(Dialog& d, int x, int y, int w, int h, const std::string& caption) {
    return win::create_window({.x = x,
                               .y = y,
                               .width = w,
                               .height = h,
                               .caption = caption,
                               .background = forms::kDialogFace,
                               .proc = dialog_proc,
                               .owner = &d});
}

HWND child(Dialog& d, int x, int y, int w, int h, const std::string& caption, const char* kind) {
    return forms::dialog_part(d.frame, x, y, w, h, caption, kind, dialog_proc, &d);
}

// Keeps the dialog above its owner and tells the window manager whose it is. The owner may
// be a window of another program; one that does not exist is passed over.
void set_owner(HWND frame, HWND owner) {
    if (!owner || !IsWindow(owner)) return;
    XSetTransientForHint(x::display(), win::to_xid(frame), win::to_xid(owner));
}

void lay_out(Dialog& d, const std::string& caption, HWND owner) {
    using forms::dialog_length;
    const int margin = dialog_length(kMargin), gap = dialog_length(12);
    const int text_height = forms::Canvas::measure("Ay", kFont).height;
    const int edit_width = dialog_length(kEditWidth);
    const int edit_height = std::max(dialog_length(kEditHeight), text_height + dialog_length(8));
    const int row_height = edit_height + dialog_length(kRowGap);
    const forms::TextSize button = forms::push_button_size({"Tamam", "İptal"}, kFont);
    int label_width = 0;
    for (const PasswordField& f : d.fields)
        label_width = std::max(label_width, forms::Canvas::measure(f.label, kFont).width);
    int rows = static_cast<int>(d.fields.size());
    int width = 2 * margin + label_width + gap + edit_width;
    int height = margin + rows * row_height + dialog_length(6) + button.height + margin;

    d.frame = dialog_frame(d, (forms::Screen.pixel_width() - width) / 2,
                           (forms::Screen.pixel_height() - height) / 2, width, height, caption);
    win::set_frame(d.frame, {true, false, false, false});
    win::set_fixed_size(d.frame);
    win::keep_exact_place(d.frame);
    set_owner(d.frame, owner);

    for (int i = 0; i < rows; ++i) {
        int top = margin + i * row_height;
        const std::string& label = d.fields[static_cast<std::size_t>(i)].label;
        d.labels.push_back(child(d, margin, top + (edit_height - text_height) / 2,
                                 label_width + dialog_length(4), text_height, label, "Static"));
        d.edits.push_back(
            child(d, margin + label_width + gap, top, edit_width, edit_height, "", "Edit"));
    }
    int button_top = height - margin - button.height;
    int cancel_left = width - margin - button.width;
    d.ok = child(d, cancel_left - dialog_length(8) - button.width, button_top, button.width,
                 button.height, "Tamam", "Button");
    d.cancel = child(d, cancel_left, button_top, button.width, button.height, "İptal", "Button");
}

} // namespace

bool ask_passwords(const std::string& caption, HWND owner, const std::vector<PasswordField>& fields,
                   const std::function<bool()>& accept) {
    if (fields.empty()) return false;
    Dialog d;
    d.fields = fields;
    d.accept = &accept;
    lay_out(d, caption, owner);
    SetFocus(d.edits[0]); // taken when the dialog shows
    win::show_window(d.frame, true);
    win::raise_window(d.frame);

    // The dialog goes however the loop ends, so that no window is left pointing at it, and
    // leaves the screen before the caller goes on.
    struct CloseDialog {
        HWND frame;
        ~CloseDialog() {
            DestroyWindow(frame);
            XFlush(x::display());
        }
    } close_dialog{d.frame};
    win::run_message_loop([&d] { return d.end != Dialog::End::open; });
    return d.end == Dialog::End::ok;
}

} // namespace platform::services
