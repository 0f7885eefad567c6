/*
 * Turns the command line into one of four modes: /C shows the settings form, /S the full-screen
 * saver, /P lends a preview panel to the host window whose handle follows the switch, and /A
 * changes the saver password; any other switch starts nothing. Main first stores the screen's
 * twips per pixel in the shared state, which the preview form reads later. The handle is read by
 * numeric_value, which takes decimal, exponent, &H and &O forms.
 */
#include "shell/entry.h"

#include "platform/forms/screen.h"
#include "platform/win/user32.h"
#include "shell/preview_form.h"
#include "shell/saver_password.h"
#include "shell/settings_form.h"
#include "shell/shell_state.h"
#include "viewer/form1.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace shell {

// Shared by the shell's forms and hooks; the preview code reads its host handle, rectangle and
// twips scale from here.
ShellState state;

namespace {

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // 99 is not below 8 or 16, so any other character ends the &H and &O digit loops.
    return 99;
}

bool is_digit(const std::string& s, std::size_t i) {
    return i < s.size() && s[i] >= '0' && s[i] <= '9';
}

} // namespace

double numeric_value(std::string_view text) {
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') s += c;

    // Blanks are already gone, so " &h 1f" reads here as "&h1f": 1 * 16 + 15 = 31. A prefix other
    // than H or O reads as 0.
    if (s.size() >= 2 && s[0] == '&') {
        char prefix = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
        int base = prefix == 'H' ? 16 : prefix == 'O' ? 8 : 0;
        if (!base) return 0;
        double value = 0;
        for (std::size_t i = 2; i < s.size() && digit_value(s[i]) < base; ++i)
            value = value * base + digit_value(s[i]);
        return value;
    }

    std::string number;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
    bool digits = false;
    while (is_digit(s, i)) {
        number += s[i++];
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        number += s[i++];
        while (is_digit(s, i)) {
            number += s[i++];
            digits = true;
        }
    }
    if (!digits) return 0;
    // strtod does not take D as an exponent mark, so it is rewritten as e, and only when digits
    // follow: "1.5D2" gives 150, while "2E" stays 2.
    if (i < s.size() && std::string_view("EeDd").find(s[i]) != std::string_view::npos) {
        std::size_t k = i + 1;
        std::string exponent = "e";
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) exponent += s[k++];
        if (is_digit(s, k)) {
            while (is_digit(s, k)) exponent += s[k++];
            number += exponent;
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

std::int32_t window_handle_rule(std::string_view argument_text) {
    // Drops the two switch characters: "/P 1234" leaves " 1234", which reads as 1234.
    std::string_view tail = argument_text.size() > 2 ? argument_text.substr(2) : "";
    double value = std::nearbyint(numeric_value(tail));
    // A number outside the handle's range names no window.
    if (!(value >= std::numeric_limits<std::int32_t>::min() &&
          value <= std::numeric_limits<std::int32_t>::max()))
        return 0;
    return static_cast<std::int32_t>(value);
}

std::string command_switch(std::string_view argument_text) {
    if (argument_text.empty()) return "/S";
    std::string sw(argument_text.substr(0, 2));
    for (char& c : sw) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return sw;
}

std::int16_t saver_window_absent(const std::string& caption) {
    return FindWindowA(nullptr, caption.c_str()) == 0 ? -1 : 0;
}

void Main() {
    state.pixel_twips_x = static_cast<std::int16_t>(std::nearbyint(forms::Screen.TwipsPerPixelX()));
    state.pixel_twips_y = static_cast<std::int16_t>(std::nearbyint(forms::Screen.TwipsPerPixelY()));
    std::string argument_text = forms::Command();
    std::string sw = command_switch(argument_text);
    if (sw == "/C") {
        FrmAyarlar::instance().Show();
    } else if (sw == "/S") {
        // A window that already bears the saver's caption means another copy is running, so no
        // second one starts.
        if (saver_window_absent(viewer::kWindowCaption) == 0) return;
        viewer::Form1::instance().Show();
    } else if (sw == "/P") {
        state.preview_parent = window_handle_rule(argument_text);
        FrmÖnizleme::instance().Load();
    } else if (sw == "/A") {
        change_saver_password();
    }
}

} // namespace shell
