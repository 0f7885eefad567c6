/*
 * Builds the single full-screen viewer window and routes its events. The constructor makes the
 * stored pictures, then the controls over them, and sends keys and mouse moves from every picture
 * box to key_isle and opengl_hareket. Form_Load sets the view and OpenGL before hooking the wheel
 * and moving to full screen. Timer2 hides the quality banner after its first run and hands over to
 * Timer1. Deactivation, unload and termination all end the process through teardown.
 */
#include "viewer/form1.h"

#include "assets/assets.h"
#include "platform/forms/screen.h"
#include "platform/win/display.h"
#include "platform/win/user32.h"
#include "viewer/cursor_modules.h"
#include "viewer/gl_init.h"
#include "viewer/program_icon.h"
#include "viewer/wheel_hook.h"

#include <exception>

namespace viewer {
namespace {

// The window system's window background colour.
constexpr std::uint32_t kWindowBackground = 0xFFFFFF;

Form1* g_instance = nullptr;

forms::FormSettings window_settings() {
    forms::FormSettings s;
    s.caption = kWindowCaption;
    s.state = forms::WindowState::Maximized;
    s.border = forms::BorderStyle::NoBorder;
    s.scale = forms::ScaleMode::Pixels;
    s.back_color = kWindowBackground;
    s.show_in_taskbar = false;
    s.start_up = forms::StartUpPosition::CenterScreen;
    s.icon = &program_icon();
    return s;
}

forms::PictureBoxSettings box(bool visible, const forms::StdPicture* picture) {
    forms::PictureBoxSettings s;
    s.visible = visible;
    s.picture = picture;
    s.scale = forms::ScaleMode::Pixels;
    return s;
}

forms::PictureBoxSettings drawing_surface() {
    forms::PictureBoxSettings s = box(true, nullptr);
    s.border = false;
    s.back_color = kWindowBackground;
    s.opengl_surface = true;
    return s;
}

forms::LabelSettings hidden_label() {
    forms::LabelSettings s;
    s.caption = "F1 = Yardım - F10 Çıkış";
    s.left = 0;
    // With 15 twips per pixel this puts the label 8 pixels down.
    s.top = 120.0f / forms::Screen.TwipsPerPixelY(); // 120 twips, in the form's pixels
    s.fore_color = 0x000000;
    s.font.charset = forms::kTurkishCharset;
    return s;
}

} // namespace

Form1& Form1::instance() {
    if (!g_instance) g_instance = new Form1(); // lives until the process ends
    return *g_instance;
}

bool Form1::exists() {
    return g_instance != nullptr;
}

// Members are built in declaration order, so each picture exists before the box that points to it,
// and Picture1 exists before the boxes placed inside it.
Form1::Form1()
    : forms::Form(window_settings()),
      panorama_large(assets::panorama_large().data, assets::panorama_large().size),
      panorama_small(assets::panorama_small().data, assets::panorama_small().size),
      banner_medium(assets::banner_medium().data, assets::banner_medium().size),
      banner_low(assets::banner_low().data, assets::banner_low().size),
      help_image(assets::help_panel().data, assets::help_panel().size),
      Label1(*this, hidden_label()), Picture1(*this, drawing_surface()),
      Foto_Buyuk(Picture1, box(false, &panorama_large)),
      Foto_Kucuk(Picture1, box(false, &panorama_small)),
      Foto_Dusuk_Mesaj(Picture1, box(false, &banner_low)),
      Foto_Orta_Mesaj(Picture1, box(false, &banner_medium)),
      Picture2(*this, box(false, &help_image)), Timer1(*this, 1, true, [this] { Timer1_Timer(); }),
      Timer2(*this, 5000, true, [this] { Timer2_Timer(); }) {
    for (forms::PictureBox* b :
         {&Picture1, &Picture2, &Foto_Orta_Mesaj, &Foto_Dusuk_Mesaj, &Foto_Kucuk, &Foto_Buyuk})
        wire_control(*b);
    Picture1.Paint = [this] { Picture1_Paint(); };
}

void Form1::wire_control(forms::PictureBox& b) {
    b.KeyDown = [this](std::int16_t& key_code, std::int16_t) { key_isle(key_code); };
    // A failed mouse-look step is dropped; the tour's count restarts all the same.
    b.MouseMove = [this](std::int16_t, std::int16_t, float, float) {
        try {
            // The event's own coordinates are ignored; opengl_hareket works on the position
            // sampled at the end of the previous step and may write a recentred position back into
            // it.
            opengl_hareket(fare::cursor_point.x, fare::cursor_point.y);
        } catch (const std::exception&) {
        }
        idle_ticks = 0;
    };
}

void Form1::Form_Load() {
    // The window starts with no size and fills the screen only at the end, after the OpenGL set-up
    // and the wheel hook on Picture1's window.
    SetHeight(0.0f);
    SetWidth(0.0f);
    eye_x = 0;
    eye_y = 0;
    eye_z = 18;
    view_fov = 100;
    opengl_ayarlar1();
    hook_wheel_messages(Picture1.hWnd());
    forms::App.SetTaskVisible(false);
    // Hides the cursor; teardown's ShowCursor(TRUE) restores the display count.
    ShowCursor(FALSE);
    Move(0.0f, 0, forms::Screen.Width(), forms::Screen.Height());
}

void Form1::Form_Activate() {
    // Keeps the window above the others without moving, resizing or activating it, then gives the
    // drawing surface the keyboard.
    SetWindowPos(hWnd(), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Picture1.SetFocus();
}

Form1::BannerPlace Form1::banner_place(float width, float height) {
    // Centres a 610 by 80 banner: a 1920 by 1080 window gives left 655 and top 500.
    return {static_cast<float>(static_cast<double>(width) / 2 - 305),
            static_cast<float>(static_cast<double>(height) / 2 - 40)};
}

void Form1::Form_Resize() {
    float w = ScaleWidth(), h = ScaleHeight();
    Picture1.SetWidth(w);
    Picture1.SetHeight(h);
    full_redraw();
    BannerPlace place = banner_place(w, h);
    Foto_Dusuk_Mesaj.Move(place.left, place.top, 610, 80);
    Foto_Orta_Mesaj.Move(place.left, place.top, 610, 80);
}

void Form1::Timer2_Timer() {
    Foto_Orta_Mesaj.SetVisible(false);
    Foto_Dusuk_Mesaj.SetVisible(false);
    // Turning itself off makes this timer run once.
    Timer2.SetEnabled(false);
    Timer1.SetEnabled(true);
    Picture1.SetFocus();
}

void Form1::teardown() {
    unhook_wheel_messages(Picture1.hWnd());
    ShowCursor(TRUE);
    platform::end_process(0);
}

void Form1::Form_Deactivate() {
    teardown();
}
void Form1::Form_Unload(std::int16_t&) {
    teardown();
}
void Form1::Form_Terminate() {
    teardown();
}

} // namespace viewer
