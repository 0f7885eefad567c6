/*
 * Builds the settings window: a fixed-size, centred, white form measured in twips, with the
 * viewer's caption and icon, holding a single picture box that shows the help image made from the
 * built-in asset bytes. instance() creates the window on its first call and returns that same
 * object afterwards. The constructor builds help_image before Picture1, which keeps a pointer to
 * it.
 */
#include "shell/settings_form.h"

#include "assets/assets.h"
#include "viewer/form1.h"
#include "viewer/program_icon.h"

namespace shell {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kSystemWindowColour = 0xFFFFFF;

forms::FormSettings window_settings() {
    forms::FormSettings s;
    s.caption = viewer::kWindowCaption;
    s.border = forms::BorderStyle::FixedSingle;
    s.min_button = false;
    s.max_button = false;
    s.show_in_taskbar = true;
    s.start_up = forms::StartUpPosition::CenterScreen;
    s.back_color = kWhite;
    s.scale = forms::ScaleMode::Twips;
    s.icon = &viewer::program_icon();
    s.left = 4545;
    s.top = 2355;
    s.width = 9750;
    s.height = 3615;
    return s;
}

forms::PictureBoxSettings picture(const forms::StdPicture& image) {
    forms::PictureBoxSettings s;
    s.left = 0;
    s.top = 0;
    s.width = 9735;
    s.height = 3615;
    s.border = true;
    s.back_color = kSystemWindowColour;
    s.scale = forms::ScaleMode::Twips;
    s.picture = &image;
    return s;
}

FrmAyarlar* g_instance = nullptr;

} // namespace

FrmAyarlar& FrmAyarlar::instance() {
    if (!g_instance) g_instance = new FrmAyarlar(); // lives until the process ends
    return *g_instance;
}

// Members are built in declaration order, so help_image is fully constructed before Picture1 takes
// its address through picture(); swapping their declarations would hand Picture1 an unbuilt image.
FrmAyarlar::FrmAyarlar()
    : forms::Form(window_settings()),
      help_image(assets::help_panel().data, assets::help_panel().size),
      Picture1(*this, picture(help_image)) {}

} // namespace shell
