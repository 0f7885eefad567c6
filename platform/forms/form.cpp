/*
 * Keeps a registry of all constructed forms and the one that is active, and turns each form's
 * settings into a window whose place and size are held in pixels but given in twips. The window
 * procedure turns size, paint, close and destroy messages into the form's events. Focus changes
 * reported by the platform layer and calls to Show both pass through became_active, which orders
 * Deactivate before Activate. run_forms pumps messages until no form is loaded and then raises
 * Terminate on the forms still registered.
 */
#include "platform/forms/form.h"

#include "platform/forms/canvas.h"
#include "platform/forms/screen.h"
#include "platform/forms/timer.h"
#include "platform/win/message_loop.h"
#include "platform/win/user32.h"
#include "platform/win/window.h"

#include <algorithm>

namespace forms {
namespace {

// Filled by the constructor and emptied by the destructor, so it also holds forms that are
// unloaded.
std::vector<Form*> g_forms;
// Cleared when its form unloads or is destroyed, so it never points at a destroyed form.
Form* g_active = nullptr;

// An unloaded form has a null window, and the hWnd() test keeps a null top_level from matching it.
Form* form_of(HWND top_level) {
    for (Form* f : g_forms)
        if (f->hWnd() && f->hWnd() == top_level) return f;
    return nullptr;
}

// Focus on any child window counts for its top-level form, and only a loaded form is made active.
void on_focus(HWND h) {
    Form* f = form_of(platform::win::top_level_of(h));
    if (f && f->loaded()) f->became_active();
}

} // namespace

Form::Form(const FormSettings& settings) : s_(settings) {
    // The listener is installed when a form is created while none is registered.
    if (g_forms.empty()) platform::win::set_focus_listener(on_focus);
    g_forms.push_back(this);
    // Settings are in twips; at 15 twips per pixel, a width of 4800 becomes 320 pixels.
    px_ = round_to_pixels(s_.left / Screen.TwipsPerPixelX());
    py_ = round_to_pixels(s_.top / Screen.TwipsPerPixelY());
    pw_ = round_to_pixels(s_.width / Screen.TwipsPerPixelX());
    ph_ = round_to_pixels(s_.height / Screen.TwipsPerPixelY());
    platform::win::WindowSpec spec;
    spec.x = px_;
    spec.y = py_;
    spec.width = pw_;
    spec.height = ph_;
    spec.caption = s_.caption;
    spec.background = s_.back_color;
    spec.proc = &Form::window_proc;
    spec.owner = this;
    hwnd_ = platform::win::create_window(spec);
    platform::win::FrameStyle frame;
    frame.decorated = s_.border != BorderStyle::NoBorder;
    frame.resizable = false; // neither border style lets the user resize the window
    frame.minimize = s_.min_button;
    frame.maximize = s_.max_button;
    platform::win::set_frame(hwnd_, frame);
    if (s_.border == BorderStyle::FixedSingle) platform::win::set_fixed_size(hwnd_);
    if (s_.icon && s_.icon->width() > 0)
        platform::win::set_icon(hwnd_, s_.icon->width(), s_.icon->height(), s_.icon->rgb().data());
    apply_taskbar_hint();
}

Form::~Form() {
    if (hwnd_) DestroyWindow(hwnd_);
    g_forms.erase(std::remove(g_forms.begin(), g_forms.end(), this), g_forms.end());
    if (g_active == this) g_active = nullptr;
}

void Form::remove_timer(Timer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void Form::apply_taskbar_hint() {
    platform::win::set_skip_taskbar(hwnd_, !s_.show_in_taskbar || !App.TaskVisible());
}

void Form::Load() {
    // The flag is set before the event, so a Load or Show called from Form_Load returns at once.
    if (loaded_) return;
    loaded_ = true;
    Form_Load();
}

void Form::Show() {
    Load();
    if (!loaded_ || !hwnd_) return; // the Load event may have unloaded the form
    // Placement from the settings happens on the first show only; later shows keep where the form
    // was moved.
    if (!shown_once_) {
        shown_once_ = true;
        if (s_.state == WindowState::Maximized) {
            if (s_.border == BorderStyle::NoBorder) platform::win::set_fullscreen(hwnd_, true);
            // A borderless maximized form also goes fullscreen.
            set_pixel_rect(0, 0, Screen.pixel_width(), Screen.pixel_height());
        } else if (s_.start_up == StartUpPosition::CenterScreen) {
            // The window is centred as a whole, with the frame that a window manager puts
            // around it; the window manager leaves the inner area where it is placed.
            platform::win::keep_exact_place(hwnd_);
            auto frame = platform::win::frame_extents(hwnd_);
            int outer_width = frame.left + pw_ + frame.right;
            int outer_height = frame.top + ph_ + frame.bottom;
            // With a 1920-pixel screen, pw_ 320 and frames of 1 pixel at each side, the outer
            // width is 322 and the inner left is (1920 − 322) / 2 + 1 = 800.
            set_pixel_rect((Screen.pixel_width() - outer_width) / 2 + frame.left,
                           (Screen.pixel_height() - outer_height) / 2 + frame.top, pw_, ph_);
        }
    }
    platform::win::show_window(hwnd_, true);
    platform::win::raise_window(hwnd_);
    Form_Resize();
    became_active();
}

void Form::became_active() {
    if (g_active == this) return;
    Form* previous = g_active;
    g_active = this;
    // Deactivate's handler may activate another form, so Activate is raised only if this form is
    // still g_active.
    if (previous && previous->loaded_) previous->Form_Deactivate();
    if (g_active == this && loaded_) Form_Activate();
}

void Form::Unload() {
    if (!loaded_) return;
    std::int16_t cancel = 0;
    Form_Unload(cancel);
    // The handler may cancel, or may already have unloaded the form through a nested Unload.
    if (cancel || !loaded_) return;
    loaded_ = false;
    // The loop runs over a copy, so changes to timers_ during it do not disturb it.
    for (Timer* t : std::vector<Timer*>(timers_)) t->SetEnabled(false);
    if (g_active == this) g_active = nullptr;
    HWND h = hwnd_;
    // Cleared first so that the destructor does not destroy the window a second time.
    hwnd_ = 0;
    DestroyWindow(h);
}

float Form::Left() const {
    return px_ * Screen.TwipsPerPixelX();
}
float Form::Top() const {
    return py_ * Screen.TwipsPerPixelY();
}
float Form::Width() const {
    return pw_ * Screen.TwipsPerPixelX();
}
float Form::Height() const {
    return ph_ * Screen.TwipsPerPixelY();
}

void Form::SetWidth(float twips) {
    set_pixel_rect(px_, py_, round_to_pixels(twips / Screen.TwipsPerPixelX()), ph_);
}

void Form::SetHeight(float twips) {
    set_pixel_rect(px_, py_, pw_, round_to_pixels(twips / Screen.TwipsPerPixelY()));
}

void Form::Move(float left, float top, float width, float height) {
    set_pixel_rect(round_to_pixels(left / Screen.TwipsPerPixelX()),
                   round_to_pixels(top / Screen.TwipsPerPixelY()),
                   round_to_pixels(width / Screen.TwipsPerPixelX()),
                   round_to_pixels(height / Screen.TwipsPerPixelY()));
}

float Form::ScaleWidth() const {
    return to_scale(pw_, true);
}
float Form::ScaleHeight() const {
    return to_scale(ph_, false);
}

// A change of size raises Resize at once, as a change made from code does.
void Form::set_pixel_rect(int x, int y, int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    // Resize is raised only for a real change of size; a move alone raises nothing.
    bool resized = width != pw_ || height != ph_;
    px_ = x;
    py_ = y;
    pw_ = width;
    ph_ = height;
    platform::win::move_window(hwnd_, x, y, width, height);
    if (resized) Form_Resize();
}

LRESULT Form::window_proc(HWND h, UINT msg, WPARAM, LPARAM lp) {
    auto* form = static_cast<Form*>(platform::win::window_owner(h));
    if (!form) return 0;
    switch (msg) {
    case WM_SIZE: {
        int w = LOWORD(static_cast<std::uint32_t>(lp)), hh = HIWORD(static_cast<std::uint32_t>(lp));
        // A size that set_pixel_rect has already stored raises no second Resize.
        if (w != form->pw_ || hh != form->ph_) {
            form->pw_ = w;
            form->ph_ = hh;
            form->Form_Resize();
        }
        return 0;
    }
    case WM_PAINT: {
        Canvas canvas(h);
        form->paint_labels(canvas);
        return 0;
    }
    case WM_CLOSE:
        // Closing goes through Unload, so Form_Unload can cancel it.
        form->Unload();
        return 0;
    case WM_DESTROY:
        // Later messages then find no owner and are ignored by the check above.
        platform::win::clear_window_owner(h);
        return 0;
    default:
        return 0;
    }
}

void for_each_loaded_form(const std::function<void(Form&)>& f) {
    // A copy, since a handler may create or destroy forms.
    for (Form* form : std::vector<Form*>(g_forms))
        if (form->loaded()) f(*form);
}

bool any_form_loaded() {
    return std::any_of(g_forms.begin(), g_forms.end(), [](Form* f) { return f->loaded(); });
}

void run_forms() {
    platform::win::run_message_loop([] { return !any_form_loaded(); });
    for (Form* form : std::vector<Form*>(g_forms)) form->Form_Terminate();
}

} // namespace forms
