// The full-screen viewer window: the drawing surface, the help panel, the quality banners,
// the stored panorama images, the two timers and the view state.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/timer.h"

#include <cstdint>
#include <vector>

namespace viewer {

inline constexpr const char* kWindowCaption = "Tobrenza Ekran Koruyucusu";

class Form1 : public forms::Form {
  public:
    // The one viewer window of the process, created on first use.
    static Form1& instance();
    static bool exists();

    // Stored pictures, decoded when first used.
    forms::StdPicture panorama_large;
    forms::StdPicture panorama_small;
    forms::StdPicture banner_medium;
    forms::StdPicture banner_low;
    forms::StdPicture help_image;

    // Controls, made from the bottom of the stacking order to the top.
    forms::Label Label1;
    forms::PictureBox Picture1; // the OpenGL drawing surface
    forms::PictureBox Foto_Buyuk;
    forms::PictureBox Foto_Kucuk;
    forms::PictureBox Foto_Dusuk_Mesaj;
    forms::PictureBox Foto_Orta_Mesaj;
    forms::PictureBox Picture2; // the help panel, above the drawing surface
    forms::Timer Timer1;
    forms::Timer Timer2;

    // The view state.
    float last_mouse_x = 0;
    float last_mouse_y = 0;
    std::int32_t idle_ticks = 0;
    std::int32_t view_fov = 0;
    std::vector<std::int32_t> texture_names;
    float view_scale = 0;
    float rot_x = 0;
    float rot_y = 0;
    float rot_z = 0;
    float eye_x = 0;
    float eye_y = 0;
    float eye_z = 0;
    float centre_x = 0;
    float centre_y = 0;
    float centre_z = 0;

    // Routines.
    void key_isle(std::int16_t& key_code);
    void Objekt();
    void opengl_hareket(std::int32_t& x, std::int32_t& y);
    void opengl_ayarlar1();
    bool LoadGLTextures();
    void otoc();
    void Pohled();
    void kamera();
    void scroll_move(std::int32_t wparam);
    // The redraw after a change of rotation or scale: replays display list 1.
    void short_redraw();
    // The redraw after a change of the field of view or of the size.
    void full_redraw();
    // Ends the program: puts the drawing surface's window procedure back, shows the cursor
    // and ends the process.
    [[noreturn]] void teardown();
    // Copies the program file into the system directory as an installed screen saver.
    // A failed copy raises std::runtime_error to the caller.
    void ekran_koruyucu_yap();

    // Events.
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Form_Terminate() override;
    void Picture1_Paint();
    void Timer1_Timer();
    void Timer2_Timer();

    // Where the quality banners go in a window of the given inner size, in pixels.
    struct BannerPlace {
        float left;
        float top;
    };
    static BannerPlace banner_place(float width, float height);

  private:
    Form1();
    void wire_control(forms::PictureBox& box);
};

} // namespace viewer
