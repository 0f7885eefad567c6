/*
 * Builds the preview form, a black borderless window kept out of the taskbar, whose panel carries
 * the saver's name, "Önizleme" in red and a version line. On load the panel is sized to the host's
 * client area and reparented into it. The timer then checks that the host window still exists and
 * that the panel is still lent, and unloads the form when either stops holding. Unloading removes
 * the close hook that loading installed.
 */
#include "shell/preview_form.h"

#include "platform/win/user32.h"
#include "shell/preview_hook.h"
#include "shell/shell_state.h"
#include "viewer/form1.h"
#include "viewer/program_icon.h"

namespace shell {
namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000;

forms::FormSettings window_settings() {
    forms::FormSettings s;
    s.caption = viewer::kWindowCaption;
    s.back_color = kBlack;
    s.border = forms::BorderStyle::NoBorder;
    s.show_in_taskbar = false;
    s.scale = forms::ScaleMode::Twips;
    s.icon = &viewer::program_icon();
    return s;
}

forms::PictureBoxSettings panel() {
    forms::PictureBoxSettings s;
    s.left = 120;
    s.top = 0;
    s.width = 2055;
    s.height = 1680;
    s.back_color = kBlack;
    s.border = false;
    s.scale = forms::ScaleMode::Twips;
    return s;
}

enum Style { Regular, Bold, BoldItalic };

// Positions and sizes are in twips; auto_size lets each label fit its text, and transparency lets
// the black panel show beneath it.
forms::LabelSettings label(const char* caption, float left, float top, float width, float height,
                           float size_pt, Style style, std::uint32_t colour) {
    forms::LabelSettings s;
    s.caption = caption;
    s.left = left;
    s.top = top;
    s.width = width;
    s.height = height;
    s.font.name = "Times New Roman";
    s.font.size_pt = size_pt;
    s.font.bold = style != Regular;
    s.font.italic = style == BoldItalic;
    s.font.charset = forms::kTurkishCharset;
    s.fore_color = colour;
    s.transparent = true;
    s.auto_size = true;
    return s;
}

FrmÖnizleme* g_instance = nullptr;

} // namespace

FrmÖnizleme& FrmÖnizleme::instance() {
    if (!g_instance) g_instance = new FrmÖnizleme(); // lives until the process ends
    return *g_instance;
}

FrmÖnizleme::FrmÖnizleme()
    : forms::Form(window_settings()), Timer1(*this, 400, true, [this] { Timer1_Timer(); }),
      Picture1(*this, panel()),
      Label1{{
          {Picture1, label("Tobr", 480, 0, 1335, 315, 14.25f, Regular, kWhite)},
          {Picture1, label("enza", 480, 240, 1260, 315, 14.25f, Regular, kWhite)},
          {*this, label("", 0, 0, 75, 330, 14.25f, BoldItalic, kWhite)},
          {Picture1, label("Ekran Koruyucu", 480, 720, 1305, 225, 9.75f, Regular, kWhite)},
          {Picture1, label("Önizleme", 240, 1320, 1635, 330, 14.25f, Bold, kRed)},
          {Picture1, label("( Ver.1.0.0.3 )", 600, 960, 1020, 225, 9.75f, Regular, kWhite)},
      }} {}

void FrmÖnizleme::Form_Load() {
    hook_preview_close(Picture1.hWnd());
    state.last_api_result = GetClientRect(state.preview_parent, &state.preview_rect);
    // Pixels times twips per pixel, because the panel's scale is twips: a host 152 pixels wide at
    // 15 twips per pixel gives 2280.
    std::int32_t width = (state.preview_rect.right - state.preview_rect.left) *
                         static_cast<std::int32_t>(state.pixel_twips_x);
    std::int32_t height = (state.preview_rect.bottom - state.preview_rect.top) *
                          static_cast<std::int32_t>(state.pixel_twips_y);
    Picture1.Move(0, 0, static_cast<float>(width), static_cast<float>(height));
    state.last_api_result = SetParent(Picture1.hWnd(), state.preview_parent);
    // -1 marks the panel as lent; the close hook sets 0 when it takes the panel back.
    state.preview_attached = -1;
}

void FrmÖnizleme::Timer1_Timer() {
    bool host_exists = IsWindow(state.preview_parent) != 0;
    bool attached = state.preview_attached == -1;
    // Once the host is gone or the panel has come back, the form unloads on this tick.
    if (host_exists && attached) return;
    Unload();
}

void FrmÖnizleme::Form_Unload(std::int16_t&) {
    unhook_preview_close(Picture1.hWnd());
}

} // namespace shell
