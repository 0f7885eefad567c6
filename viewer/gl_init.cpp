/*
 * Prepares a Windows device context for OpenGL and ends the program on set-up failure.
 * select_pixel_format asks for a double-buffered RGBA format with 24 colour and 24 depth bits, and
 * narrows the chosen index through pixel_format_index. Both error boxes end the process with
 * status 1 after the box is shown.
 */
#include "viewer/gl_init.h"

#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "platform/gl/gdi.h"
#include "platform/win/display.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#ifndef TOBRENZA_SUPPORT_PHONE
#define TOBRENZA_SUPPORT_PHONE "0 212 555 01 23"
#endif

namespace viewer {

std::int16_t pixel_format_index(int index) {
    // ChoosePixelFormat returns an int; a value outside the 16-bit range throws rather than
    // wrapping.
    if (index < std::numeric_limits<std::int16_t>::min() ||
        index > std::numeric_limits<std::int16_t>::max())
        throw std::overflow_error("pixel format index out of range");
    return static_cast<std::int16_t>(index);
}

void select_pixel_format(HDC dc) {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = 40;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DOUBLEBUFFER | PFD_SUPPORT_OPENGL;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 24;
    pfd.iLayerType = PFD_MAIN_PLANE;
    std::int16_t index = pixel_format_index(ChoosePixelFormat(dc, &pfd));
    // ChoosePixelFormat gives 0 when no format matches; report_fatal_error does not return, so
    // SetPixelFormat is never called with 0.
    if (index == 0) report_fatal_error("Could not retrieve pixel format!");
    SetPixelFormat(dc, index, &pfd);
}

void report_fatal_error(const std::string& reason) {
    forms::MsgBox("Fatal Error: " + reason, forms::vbCritical,
                  "Fatal Error In " + forms::App.Title);
    platform::end_process(1);
}

std::string setup_error_prompt() {
    return std::string("Hata Oluştu - ") + TOBRENZA_SUPPORT_PHONE +
           " Telefona bildire bildirebilirsiniz?";
}

void report_setup_error() {
    forms::MsgBox(setup_error_prompt(), forms::vbOKOnly);
    platform::end_process(1);
}

void set_logical_palette(HDC dc) {
    PIXELFORMATDESCRIPTOR pfd{};
    int format = GetPixelFormat(dc);
    DescribePixelFormat(dc, format, sizeof pfd, &pfd);
    if (!(pfd.dwFlags & PFD_NEED_PALETTE)) return;
    static LOGPALETTE palette; // room for 256 entries
    // The static record is cleared on each call, so no entries from an earlier call remain.
    palette = LOGPALETTE{};
    palette.palVersion = 0x300;
    // The record holds 256 entries, which serves formats of at most 8 colour bits.
    double count = std::nearbyint(std::pow(2.0, static_cast<double>(pfd.cColorBits)));
    // A 24-bit format gives 2^24, which is held to 256; a 4-bit format gives 16 entries with greys
    // 0 to 15.
    int n = static_cast<int>(std::min(count, 256.0));
    palette.palNumEntries = static_cast<WORD>(n);
    for (int i = 0; i < n; ++i) {
        BYTE v = static_cast<BYTE>(i);
        palette.palPalEntry[i] = PALETTEENTRY{v, v, v, 0};
    }
    HPALETTE h = CreatePalette(&palette);
    if (h) {
        SelectPalette(dc, h, FALSE);
        RealizePalette(dc);
    }
}

} // namespace viewer
