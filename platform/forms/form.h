// Forms: top-level windows whose behaviour is a set of event handlers.
#pragma once

#include "platform/forms/container.h"
#include "platform/forms/picture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace forms {

class Timer;

enum class BorderStyle { NoBorder = 0, FixedSingle = 1 };
enum class WindowState { Normal = 0, Maximized = 2 };
enum class StartUpPosition { Manual = 0, CenterScreen = 2 };

struct FormSettings {
    std::string caption;
    BorderStyle border = BorderStyle::FixedSingle;
    ScaleMode scale = ScaleMode::Twips;
    WindowState state = WindowState::Normal;
    std::uint32_t back_color = 0xFFFFFF;
    bool show_in_taskbar = true;
    bool min_button = true;
    bool max_button = true;
    StartUpPosition start_up = StartUpPosition::Manual;
    const StdPicture* icon = nullptr;
    // Place and size of the inner area, in twips.
    float left = 0;
    float top = 0;
    float width = 4800;
    float height = 3600;
};

// A form's window exists from the form's creation, hidden; its timers tick from then on.
// Showing it for the first time raises Load, then Resize, then Activate. Deactivate comes
// only when another form of the program becomes active.
class Form : public Container {
  public:
    explicit Form(const FormSettings& settings);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    HWND hWnd() const override { return hwnd_; }
    ScaleMode scale_mode() const override { return s_.scale; }

    void Load();   // loads without showing
    void Show();   // modeless, without an owner
    void Unload(); // from code; the Unload event may cancel it
    bool loaded() const { return loaded_; }

    // Place and size in twips.
    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    void SetWidth(float twips);
    void SetHeight(float twips);
    void Move(float left, float top, float width, float height);
    // The inner area in the form's scale units.
    float ScaleWidth() const;
    float ScaleHeight() const;

    // Events.
    virtual void Form_Load() {}
    virtual void Form_Resize() {}
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_Unload(std::int16_t& /*cancel*/) {}
    virtual void Form_Terminate() {}

    // For the toolkit.
    void add_timer(Timer* timer) { timers_.push_back(timer); }
    void remove_timer(Timer* timer);
    void apply_taskbar_hint();
    void became_active();

  private:
    static LRESULT window_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    void set_pixel_rect(int x, int y, int width, int height);

    FormSettings s_;
    HWND hwnd_ = 0;
    bool loaded_ = false;
    bool shown_once_ = false;
    int px_ = 0, py_ = 0, pw_ = 0, ph_ = 0; // place and size in pixels
    std::vector<Timer*> timers_;
};

void for_each_loaded_form(const std::function<void(Form&)>& f);
bool any_form_loaded();
// Runs the message loop until no form is loaded, then raises Terminate on every form.
void run_forms();

} // namespace forms
